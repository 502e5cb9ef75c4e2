#!/usr/bin/env bash
# The zip of `make windows-package` holds the release build's program folder
# as it lies: every file at its place in the folder, with the same content,
# nothing else; among them the program, its module, Qt's DLLs, plug-ins and
# QML modules, the compiler's runtime and the video engine.
#   windows_zip_layout.sh WINDOWS_RELEASE_DIR
set -euo pipefail
release_dir=$(realpath -m "$1")
zip=$(find "$release_dir" -maxdepth 1 -name 'merdiva-academy-*-windows.zip' -print -quit 2>/dev/null || true)
if [[ -z $zip ]]; then
  echo "SKIP  : no zip of the program folder in $release_dir (make windows-package)"
  exit 0
fi
python3 - "$zip" "$release_dir/dist" <<'PY'
import os, sys, zipfile, zlib

zip_path, dist = sys.argv[1], sys.argv[2]
failures = []
with zipfile.ZipFile(zip_path) as archive:
    entries = {}
    for info in archive.infolist():
        name = info.filename
        if name.startswith('/') or '\\' in name or '..' in name.split('/'):
            failures.append(f'an entry outside the folder: {name}')
        if not info.is_dir():
            entries[name] = info
    bad = archive.testzip()
    if bad is not None:
        failures.append(f'a damaged entry: {bad}')

folder = {}
for root, _, files in os.walk(dist):
    for name in files:
        path = os.path.join(root, name)
        folder[os.path.relpath(path, dist).replace(os.sep, '/')] = path

for name in sorted(folder.keys() - entries.keys()):
    failures.append(f'the zip lacks {name}')
for name in sorted(entries.keys() - folder.keys()):
    failures.append(f'the zip holds {name}, which the program folder does not')
for name in sorted(folder.keys() & entries.keys()):
    with open(folder[name], 'rb') as file:
        data = file.read()
    if len(data) != entries[name].file_size or zlib.crc32(data) != entries[name].CRC:
        failures.append(f'{name} differs from the program folder\'s')

# What the program needs beside it, named: a folder laid out without one of
# these would be compared with a zip as incomplete as itself.
needed = ['merdiva_edu_app.exe', 'data/app.so', 'Qt6Core.dll', 'Qt6Gui.dll', 'Qt6Qml.dll', 'Qt6Quick.dll',
          'platforms/qwindows.dll', 'imageformats/qsvg.dll', 'tls/qschannelbackend.dll',
          'qml/QtQuick/qmldir', 'qml/QtQuick/Controls/qmldir', 'qml/QtQuick/Layouts/qmldir',
          'libstdc++-6.dll', 'libgcc_s_seh-1.dll', 'libwinpthread-1.dll', 'libmpv-2.dll']
for name in needed:
    if name not in entries:
        failures.append(f'the zip has no {name}')

if failures:
    print('FAIL: ' + os.path.basename(zip_path) + ' is not the program folder:', file=sys.stderr)
    for failure in failures[:40]:
        print('  ' + failure, file=sys.stderr)
    sys.exit(1)
print(f'windows_zip_layout: {os.path.basename(zip_path)} holds the {len(entries)} files of the program folder')
PY

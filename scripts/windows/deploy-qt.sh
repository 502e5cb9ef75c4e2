#!/usr/bin/env bash
# Lays out a Windows program's folder as Qt's windeployqt does, for a cross
# build whose Qt has no windeployqt (it is part of qttools):
#   deploy-qt.sh --qt QT_PREFIX [--dll-dir DIR]... [--qmldir DIR]... [--release]
#                [--no-translations] PROGRAM.exe
# Beside PROGRAM: the Qt plug-ins a Qt Quick program loads (platform,
# pictures, icons, TLS, network information, input), the QML modules that
# qmlimportscanner finds imported under each --qmldir, in qml/, and every DLL
# that the programs, libraries and plug-ins of the folder import, transitively,
# taken from QT_PREFIX/bin and the --dll-dir folders (the compiler's runtime,
# the other libraries). A DLL found in none of them is a system one.
set -euo pipefail
qt=
dll_dirs=()
qml_dirs=()
program=
while (($# > 0)); do
  case $1 in
    --qt) qt=$2; shift 2 ;;
    --dll-dir) dll_dirs+=("$2"); shift 2 ;;
    --qmldir) qml_dirs+=("$2"); shift 2 ;;
    --release | --no-translations) shift ;;
    -*) echo "deploy-qt: unknown option $1" >&2; exit 2 ;;
    *) program=$1; shift ;;
  esac
done
[[ -d $qt/bin ]] || { echo "deploy-qt: no Qt for Windows at '$qt' (--qt)" >&2; exit 2; }
[[ -f $program ]] || { echo "deploy-qt: no program '$program'" >&2; exit 2; }
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "deploy-qt: $objdump is missing (make deps)" >&2; exit 2; }
scanner=/usr/lib/qt6/libexec/qmlimportscanner
out=$(dirname "$program")
search=("$qt/bin" "${dll_dirs[@]}")

for kind in platforms imageformats iconengines tls networkinformation generic; do
  [[ -d $qt/plugins/$kind ]] || continue
  mkdir -p "$out/$kind"
  cp -u "$qt/plugins/$kind"/*.dll "$out/$kind/"
done
# Direct2D is an experimental platform; the program uses the ordinary one.
rm -f "$out/platforms/qdirect2d.dll"

if ((${#qml_dirs[@]} > 0)); then
  [[ -x $scanner ]] || { echo "deploy-qt: $scanner is missing (make deps)" >&2; exit 2; }
  arguments=()
  for dir in "${qml_dirs[@]}"; do arguments+=(-rootPath "$dir"); done
  "$scanner" "${arguments[@]}" -importPath "$qt/qml" >"$out/.qml-imports.json"
  python3 - "$out" "$qt/qml" <<'PY'
import json, os, shutil, sys
out, qml = sys.argv[1], os.path.realpath(sys.argv[2])
modules = set()
for entry in json.load(open(os.path.join(out, '.qml-imports.json'))):
    path = entry.get('path')
    if path and os.path.realpath(path).startswith(qml + os.sep):
        modules.add(os.path.realpath(path))
# Each imported module's own files; the private parts it loads with it
# (impl, private) unless imported themselves.
for path in sorted(modules):
    target = os.path.join(out, 'qml', os.path.relpath(path, qml))
    os.makedirs(target, exist_ok=True)
    for name in os.listdir(path):
        source = os.path.join(path, name)
        if os.path.isfile(source) and not name.endswith('.debug'):
            shutil.copy2(source, os.path.join(target, name))
        elif os.path.isdir(source) and name in ('impl', 'private') and os.path.realpath(source) not in modules:
            shutil.copytree(source, os.path.join(target, name), dirs_exist_ok=True)
PY
  rm -f "$out/.qml-imports.json"
fi

find_dll() {
  local dir found
  for dir in "${search[@]}"; do
    found=$(find "$dir" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    [[ -n $found ]] && { echo "$found"; return 0; }
  done
  return 1
}
declare -A seen=()
queue=()
while IFS= read -r -d '' file; do queue+=("$file"); done \
  < <(find "$out" \( -iname '*.exe' -o -iname '*.dll' -o -iname '*.so' \) -print0)
while ((${#queue[@]} > 0)); do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [[ -n ${seen[$key]:-} ]] && continue
    seen[$key]=1
    if source=$(find_dll "$dll"); then
      [[ -f $out/$(basename "$source") ]] || cp "$source" "$out/"
      queue+=("$out/$(basename "$source")")
    fi
  done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
echo "deploy-qt: laid out $out"

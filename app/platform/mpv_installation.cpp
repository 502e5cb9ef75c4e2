/*
 * Foretells from the disk whether the system's loader would find a usable video engine library.
 * videoEngineInstallProblem() picks the file name and the folders, and libraryFileProblem() goes
 * through the folders in order and judges the file it finds by its first bytes. Outside Windows
 * the folders come from the running program's own loader and then from ld.so.conf with its
 * includes. Nothing is kept between calls, so each call reads the disk again.
 */
#include "mpv_installation.h"

#include "mpv_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mpv/client.h>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <vector>
#endif

namespace merdiva {

namespace {

#ifdef Q_OS_WIN
// A Windows executable image starts with the DOS header's "MZ".
bool isLibraryOfThisSystem(const QByteArray &head)
{
    return head.startsWith("MZ");
}
#else
// An ELF file of this process's class (32 or 64 bit); the loader passes over
// one of the other class and looks further.
bool isOtherClassElf(const QByteArray &head)
{
    // The fifth byte of an ELF file gives its class, 1 for 32 bit and 2 for 64 bit. A file too
    // short to hold it is not of the other class, so it ends up reported as no library.
    constexpr char ownClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
    return head.size() > EI_CLASS && head.startsWith(ELFMAG) && head[EI_CLASS] != ownClass;
}

bool isLibraryOfThisSystem(const QByteArray &head)
{
    return head.size() > EI_CLASS && head.startsWith(ELFMAG) && !isOtherClassElf(head);
}

// The loader's own search path for this program (LD_LIBRARY_PATH, the
// program's run path, the system folders), then the folders of its cache.
QStringList loaderFolders()
{
    QStringList folders;
    if (void *self = dlopen(nullptr, RTLD_LAZY)) {
        Dl_serinfo size {};
        if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
            std::vector<char> buffer(size.dls_size);
            auto *info = reinterpret_cast<Dl_serinfo *>(buffer.data());
            *info = size;
            // The second query fills the block only when it begins with the sizes from the first,
            // hence the copy before it.
            if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
                for (unsigned int i = 0; i < info->dls_cnt; ++i)
                    folders << QString::fromLocal8Bit(info->dls_serpath[i].dls_name);
            }
        }
        dlclose(self);
    }
    // The cache is built from ld.so.conf and the files it includes.
    QStringList pending { QStringLiteral("/etc/ld.so.conf") };
    // The list grows while it is walked, so it is read by index. The limit of 64 files ends the
    // walk when files include each other.
    for (int i = 0; i < pending.size() && i < 64; ++i) {
        QFile conf(pending[i]);
        if (!conf.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QStringList lines = QString::fromLocal8Bit(conf.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            line = line.section(QLatin1Char('#'), 0, 0).trimmed();
            if (line.startsWith(QLatin1String("include "))) {
                const QFileInfo pattern(line.mid(8).trimmed());
                const QDir folder(pattern.isAbsolute() ? pattern.absolutePath()
                                                       : QFileInfo(pending[i]).dir().filePath(pattern.path()));
                for (const QString &name : folder.entryList({ pattern.fileName() }, QDir::Files, QDir::Name))
                    pending << folder.filePath(name);
            } else if (line.startsWith(QLatin1Char('/'))) {
                folders << line;
            }
        }
    }
    return folders;
}
#endif

} // namespace

QString libraryFileProblem(const QStringList &folders, const QString &fileName)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo(path).isFile())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return libraryLoadProblem(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        const QByteArray head = file.read(64);
#ifndef Q_OS_WIN
        // This must come before the next check: a 32-bit copy in an earlier folder would otherwise
        // be reported as the problem, though a 64-bit program's loader goes on to the right one.
        if (isOtherClassElf(head))
            continue;
#endif
        if (!isLibraryOfThisSystem(head))
            return libraryLoadProblem(
                QStringLiteral("%1 is not a library of this system").arg(QDir::toNativeSeparators(path)));
        return {};
    }
    return libraryLoadProblem(folders.isEmpty()
            ? QStringLiteral("no %1 was looked for").arg(fileName)
            : QStringLiteral("no %1 in %2").arg(fileName, QDir::toNativeSeparators(folders.join(QLatin1String(", ")))));
}

QString videoEngineInstallProblem()
{
#ifdef Q_OS_WIN
    return libraryFileProblem({ QCoreApplication::applicationDirPath() }, QStringLiteral("libmpv-2.dll"));
#else
    // The upper 16 bits hold the major version: 0x20003 shifted by 16 gives 2, hence
    // "libmpv.so.2".
    return libraryFileProblem(loaderFolders(), QStringLiteral("libmpv.so.%1").arg(int(MPV_CLIENT_API_VERSION >> 16U)));
#endif
}

} // namespace merdiva

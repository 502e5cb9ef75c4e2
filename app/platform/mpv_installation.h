#pragma once

#include <QString>
#include <QStringList>

namespace merdiva {

// Whether the video engine's library is where the system will look for it,
// found without loading it: loading brings some 230 libraries and their
// memory, which only a lesson needs. Windows: libmpv-2.dll beside the
// program; elsewhere libmpv.so.2 on the loader's search path. The problem, as
// libraryLoadProblem() words it, or an empty text.
[[nodiscard]] QString videoEngineInstallProblem();

// The same check over the given folders in the loader's order: the first file
// named `fileName` decides, as it would for the loader; one that is not a
// library of this system is the problem. Separate for tests.
[[nodiscard]] QString libraryFileProblem(const QStringList &folders, const QString &fileName);

} // namespace merdiva

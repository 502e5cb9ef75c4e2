#pragma once

#include "features/offline/sealed_lesson_file.h"

#include <filesystem>
#include <string>

namespace merdiva {

class TokenProtection;

// The folder of one student's downloads under `root`: named by a hash of the
// student's identity, so the folder names neither the student nor anything
// the server chose.
[[nodiscard]] std::filesystem::path studentFolder(const std::filesystem::path &root, const std::string &student);

// The student's lesson key in `folder`, made at the first download: random,
// and kept only in the form `protection` gives it (the session token's
// protection), so another account on the machine, or the files copied
// elsewhere, cannot unseal it. Throws SealedFileError when a key exists but
// cannot be unsealed, or none can be kept.
[[nodiscard]] LessonKey loadOrCreateStudentKey(const std::filesystem::path &folder, TokenProtection &protection);

} // namespace merdiva

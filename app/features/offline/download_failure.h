#pragma once

namespace merdiva {

// Why a download failed, in the terms the student is told (the developer's
// detail goes to the log only). Kept in the downloads index by name.
struct DownloadFailure
{
    enum class Kind {
        None,
        Other, // an unknown cause, or a record kept before causes were
        Connection, // the connection was lost, or nothing answered
        ServerRefused, // the server answered with an error status
        AddressRefused, // an address the lesson-link check refuses
        Disk, // no space left, or the disk cannot be written
        Damaged, // the lesson's files are damaged or changed on the server
    };

    Kind kind = Kind::None;
    int status = 0; // the server's answer, for ServerRefused

    [[nodiscard]] bool failed() const { return kind != Kind::None; }
    bool operator==(const DownloadFailure &) const = default;
};

} // namespace merdiva

#pragma once

#include <QByteArray>
#include <QStringList>

class QIODevice;

namespace merdiva {

// The message a second start sends to the running instance: its links as a
// QStringList written by QDataStream.
[[nodiscard]] QByteArray linkMessage(const QStringList &links);

struct LinkMessageRead
{
    enum class State {
        Complete, // `links` holds the whole message
        Incomplete, // more bytes are needed; nothing was consumed
        Refused, // larger than any real message, or broken: the sender is dropped
    };
    State state = State::Incomplete;
    QStringList links;
};

// Reads one message from what `device` holds so far. Its size and its link
// count are checked before anything is reserved for them.
[[nodiscard]] LinkMessageRead readLinkMessage(QIODevice &device);

} // namespace merdiva

#include "link_message.h"

#include <QDataStream>
#include <QIODevice>

namespace merdiva {

namespace {

constexpr qint64 kMaximumMessageBytes = qint64 { 64 } * 1024;
// More links than anyone passes on a command line; a message that declares
// more is refused before anything is reserved for them.
constexpr quint32 kMaximumLinks = 256;

} // namespace

QByteArray linkMessage(const QStringList &links)
{
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << links;
    return message;
}

LinkMessageRead readLinkMessage(QIODevice &device)
{
    if (device.bytesAvailable() > kMaximumMessageBytes)
        return { LinkMessageRead::State::Refused, {} };
    QDataStream stream(&device);
    stream.startTransaction();
    quint32 count = 0;
    stream >> count;
    if (stream.status() == QDataStream::Ok && count > kMaximumLinks) {
        stream.abortTransaction();
        return { LinkMessageRead::State::Refused, {} };
    }
    QStringList links;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString link;
        stream >> link;
        links.append(link);
    }
    // Broken data (a text of an odd byte count) will not mend with more bytes.
    const bool corrupt = stream.status() == QDataStream::ReadCorruptData;
    if (!stream.commitTransaction())
        return { corrupt ? LinkMessageRead::State::Refused : LinkMessageRead::State::Incomplete, {} };
    return { LinkMessageRead::State::Complete, links };
}

} // namespace merdiva

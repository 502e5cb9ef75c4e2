#include "hls_playlist.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace merdiva {

namespace {

// A tag's attribute (RESOLUTION=640x360, URI="init.mp4"), without quotes.
QString attribute(const QString &line, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|[:,])%1=(\"[^\"]*\"|[^,]*)").arg(name));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return {};
    QString value = match.captured(1);
    if (value.startsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

QList<QString> linesOf(const QByteArray &text)
{
    QList<QString> lines;
    for (const QByteArray &line : text.split('\n'))
        lines.append(QString::fromUtf8(line).trimmed());
    return lines;
}

} // namespace

std::vector<HlsVariant> parseMasterPlaylist(const QByteArray &text, const QUrl &base)
{
    std::vector<HlsVariant> variants;
    const QList<QString> lines = linesOf(text);
    for (qsizetype at = 0; at < lines.size(); ++at) {
        if (!lines[at].startsWith(QLatin1String("#EXT-X-STREAM-INF:")))
            continue;
        HlsVariant variant;
        variant.bandwidth = attribute(lines[at], QStringLiteral("BANDWIDTH")).toLongLong();
        const QString resolution = attribute(lines[at], QStringLiteral("RESOLUTION"));
        if (const qsizetype x = resolution.indexOf(QLatin1Char('x')); x > 0)
            variant.height = resolution.mid(x + 1).toInt();
        // The variant's address is the next line that is no tag or comment.
        while (++at < lines.size() && (lines[at].isEmpty() || lines[at].startsWith(QLatin1Char('#')))) { }
        if (at >= lines.size())
            break;
        variant.url = base.resolved(QUrl(lines[at]));
        variants.push_back(variant);
    }
    return variants;
}

std::optional<HlsVariant> chooseVariant(const std::vector<HlsVariant> &variants, int preferredHeight)
{
    if (variants.empty())
        return std::nullopt;
    const auto lower = [](const HlsVariant &a, const HlsVariant &b) {
        return a.height != b.height ? a.height < b.height : a.bandwidth < b.bandwidth;
    };
    std::optional<HlsVariant> best;
    for (const HlsVariant &variant : variants) {
        if (variant.height <= preferredHeight && (!best || lower(*best, variant)))
            best = variant;
    }
    if (best)
        return best;
    return *std::min_element(variants.begin(), variants.end(), lower);
}

std::variant<std::vector<QUrl>, QString> parseMediaPlaylist(const QByteArray &text, const QUrl &base)
{
    std::vector<QUrl> files;
    const QList<QString> lines = linesOf(text);
    if (lines.isEmpty() || lines.first() != QLatin1String("#EXTM3U"))
        return QStringLiteral("the lesson's playlist is no HLS playlist");
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("#EXT-X-STREAM-INF:")))
            return QStringLiteral("the variant's playlist is a master playlist");
        if (line.startsWith(QLatin1String("#EXT-X-KEY:")) && attribute(line, QStringLiteral("METHOD")) != "NONE")
            return QStringLiteral("the lesson's segments are encrypted by the server");
        if (line.startsWith(QLatin1String("#EXT-X-BYTERANGE")))
            return QStringLiteral("the lesson's segments are ranges of one file");
        if (line.startsWith(QLatin1String("#EXT-X-MAP:"))) {
            if (!files.empty())
                return QStringLiteral("the lesson changes its initialisation section");
            files.push_back(base.resolved(QUrl(attribute(line, QStringLiteral("URI")))));
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        files.push_back(base.resolved(QUrl(line)));
    }
    if (files.empty())
        return QStringLiteral("the lesson's playlist names no segments");
    return files;
}

} // namespace merdiva

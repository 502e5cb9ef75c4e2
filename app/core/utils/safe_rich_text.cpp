/*
 * Rebuilds HTML in one pass from left to right, writing a new string instead of editing the input.
 * Text is copied as it stands, while each tag is taken apart, looked up by its lower-case name
 * and, if listed, written out afresh with the attributes that pass their own check. Attribute
 * values have their character references decoded before the check and are escaped again when
 * written, so the value checked is the value the reader gets. Whatever is not listed is dropped,
 * so a new tag, attribute or style property has no effect until it is added here.
 */
#include "safe_rich_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace merdiva {

namespace {

const QSet<QString> &allowedTags()
{
    // Lookups are exact, so entries must be lower case, as safeRichText lowers a tag's name before
    // asking. Listing a tag lets through only the attributes that safeAttributes knows for it.
    static const QSet<QString> tags { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("strong"),
        QStringLiteral("i"), QStringLiteral("em"), QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("strike"),
        QStringLiteral("del"), QStringLiteral("ins"), QStringLiteral("sub"), QStringLiteral("sup"),
        QStringLiteral("small"), QStringLiteral("big"), QStringLiteral("br"), QStringLiteral("p"),
        QStringLiteral("div"), QStringLiteral("span"), QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"),
        QStringLiteral("font"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("blockquote"), QStringLiteral("pre"),
        QStringLiteral("code"), QStringLiteral("hr"), QStringLiteral("table"), QStringLiteral("thead"),
        QStringLiteral("tbody"), QStringLiteral("tr"), QStringLiteral("td"), QStringLiteral("th") };
    return tags;
}

// Tags whose content is not text to show either.
const QSet<QString> &droppedWithContent()
{
    // Consulted for opening tags only, and before allowedTags(), so a name in both sets would lose
    // its content.
    static const QSet<QString> tags { QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("head"),
        QStringLiteral("title"), QStringLiteral("template"), QStringLiteral("object"), QStringLiteral("iframe"),
        QStringLiteral("noscript") };
    return tags;
}

// Style properties that only change how text looks.
const QSet<QString> &allowedStyleProperties()
{
    // The shorthand "background" is absent because it can name an image, while "background-color"
    // cannot.
    static const QSet<QString> properties { QStringLiteral("color"), QStringLiteral("background-color"),
        QStringLiteral("font-weight"), QStringLiteral("font-style"), QStringLiteral("text-decoration"),
        QStringLiteral("text-align") };
    return properties;
}

// Character references as the HTML reader resolves them, so a check sees what
// the reader will see ("jav&#97;script:" is "javascript:").
QString decodedReferences(const QString &text)
{
    // The semicolon is optional, so "&#97" is decoded just as "&#97;" is.
    static const QRegularExpression reference(QStringLiteral(R"(&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]+);?)"));
    QString result;
    // End of the input already carried over to the result. For "a&amp;b" the match covers 1 to 6:
    // "a" is copied, "&" added, this becomes 6, and the tail "b" follows after the loop. The
    // result is not scanned again, so "&amp;lt;" gives "&lt;" and not "<".
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        QString replacement;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            // Skips "#x" or "#" before reading the digits: "#x61" is read as hexadecimal 61 and
            // "#97" as decimal 97, both the letter "a".
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // Seven decimal digits can exceed the last Unicode code point, 0x10FFFF. For such a
            // number, or for zero, the replacement stays empty and the reference vanishes from the
            // result.
            if (ok && code > 0 && code <= 0x10FFFF)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else if (name == QLatin1String("amp")) {
            replacement = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            replacement = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            replacement = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            replacement = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            replacement = QStringLiteral("'");
        } else {
            // The copied position is left where it was, so the next slice, or the tail, carries
            // this reference along unchanged.
            continue; // unknown names stay as written
        }
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString escapedAttribute(const QString &value)
{
    // Escapes the double quote as well as "&", "<" and ">". The result must therefore stand
    // between double quotes, as safeAttributes writes it; a single quote is not escaped.
    return value.toHtmlEscaped();
}

// A link the message may carry: the web or an e-mail address.
bool isAllowedLink(const QString &href)
{
    // Expects a value whose references are already decoded, otherwise a scheme spelled with them
    // would be judged by its written form. A relative address has an empty scheme and is refused.
    const QString trimmed = href.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

// The declarations of a style attribute that only change how text looks.
QString safeStyle(const QString &style)
{
    // Parentheses, commas and percent signs are allowed for values such as "rgb(10%, 20%, 30%)".
    // Quotes, colons, slashes and backslashes are not, and an empty value fails too.
    static const QRegularExpression plainValue(QStringLiteral(R"(^[#A-Za-z0-9\s,.%()\-]+$)"));
    QStringList kept;
    // Each declaration is judged alone, so a refused one does not take its neighbours with it:
    // "Color: Red; position: fixed" gives "color: Red". The property is lowered for the lookup,
    // while the value keeps its case.
    for (const QString &declaration : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        // The character check is not enough by itself: "url(a.png)" consists of permitted
        // characters, so the function names are looked for separately, in any case.
        if (!allowedStyleProperties().contains(property) || !plainValue.match(value).hasMatch()
            || value.contains(QLatin1String("url"), Qt::CaseInsensitive)
            || value.contains(QLatin1String("expression"), Qt::CaseInsensitive)) {
            continue;
        }
        kept.append(property + QStringLiteral(": ") + value);
    }
    return kept.join(QStringLiteral("; "));
}

// The attributes of an allowed tag that are kept, written out again.
QString safeAttributes(const QString &tag, const QString &attributes)
{
    // Group 1 is the name; the value is in group 2 if double-quoted, 3 if single-quoted and 4 if
    // bare. The value part is optional, so a lone name matches with all three unset.
    static const QRegularExpression attribute(
        QStringLiteral(R"re(([^\s"'>/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))?)re"));
    QString result;
    QRegularExpressionMatchIterator matches = attribute.globalMatch(attributes);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1).toLower();
        // An unset group is null, which tells a form that was not used from a quoted value that is
        // empty. A lone name ends up with an empty value, which no branch below keeps.
        const QString raw = !match.captured(2).isNull() ? match.captured(2)
            : !match.captured(3).isNull()               ? match.captured(3)
                                                        : match.captured(4);
        const QString value = decodedReferences(raw);
        // Stays empty unless a branch accepts the value, so unknown names, event handlers such as
        // "onclick" among them, are dropped without being listed.
        QString kept;
        if (tag == QLatin1String("a") && name == QLatin1String("href")) {
            // The same trimming as in isAllowedLink, so the address written is the one that was
            // checked.
            if (isAllowedLink(value))
                kept = value.trimmed();
        } else if (tag == QLatin1String("font") && (name == QLatin1String("color") || name == QLatin1String("size"))) {
            static const QRegularExpression plain(QStringLiteral(R"(^[#A-Za-z0-9+\-]+$)"));
            if (plain.match(value).hasMatch())
                kept = value;
        } else if (name == QLatin1String("style")) {
            kept = safeStyle(value);
        } else if (name == QLatin1String("dir") || name == QLatin1String("align")) {
            static const QRegularExpression word(QStringLiteral(R"(^[A-Za-z]+$)"));
            if (word.match(value).hasMatch())
                kept = value;
        } else if ((tag == QLatin1String("td") || tag == QLatin1String("th"))
            && (name == QLatin1String("colspan") || name == QLatin1String("rowspan"))) {
            static const QRegularExpression number(QStringLiteral(R"(^[0-9]{1,3}$)"));
            if (number.match(value).hasMatch())
                kept = value;
        }
        // The name needs no escaping, because only names compared with a literal above can get
        // here. The value was decoded, so an "&" in a link is written back as "&amp;".
        if (!kept.isEmpty())
            result += QLatin1Char(' ') + name + QStringLiteral("=\"") + escapedAttribute(kept) + QLatin1Char('"');
    }
    return result;
}

} // namespace

QString safeRichText(const QString &html)
{
    // \G ties the match to the offset given to match(); without it a later tag could match and the
    // text before it would be lost. Quoted values are matched as a whole, so a ">" inside quotes
    // does not end the tag. Groups: 1 the closing slash, 2 the name, 3 the attributes.
    static const QRegularExpression tagPattern(QStringLiteral(
        R"(\G<\s*(/?)\s*([A-Za-z][A-Za-z0-9]*)((?:\s+[^\s"'>/=]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'>]+))?)*)\s*/?\s*>)"));
    QString result;
    result.reserve(html.size());
    qsizetype at = 0;
    // Every branch must move the position forward, or the loop would not end. As an example, <B
    // onclick="x">Hi</B> comes out as <b>Hi</b>.
    while (at < html.size()) {
        const QChar c = html.at(at);
        if (c != QLatin1Char('<')) {
            result += c;
            ++at;
            continue;
        }
        // Must come before the "<!" test, which stops at the first ">" and would show the rest of
        // a comment such as "<!-- a > b -->". A comment without an end swallows the remaining
        // input.
        if (html.mid(at, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
            at = end < 0 ? html.size() : end + 3;
            continue;
        }
        if (html.mid(at, 2) == QLatin1String("<!") || html.mid(at, 2) == QLatin1String("<?")) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), at);
            at = end < 0 ? html.size() : end + 1;
            continue;
        }
        const QRegularExpressionMatch tag = tagPattern.match(html, at);
        // Not shaped like a tag, as in "1 < 2". Only the "<" is consumed, so what follows is
        // scanned as usual.
        if (!tag.hasMatch()) {
            result += QStringLiteral("&lt;");
            ++at;
            continue;
        }
        at = tag.capturedEnd();
        const bool closing = !tag.captured(1).isEmpty();
        const QString name = tag.captured(2).toLower();
        // Skips to the first matching end tag without counting nested ones; if there is none, the
        // remaining input is dropped. A stray closing tag of this kind falls through and is
        // removed by the allowedTags() test.
        if (!closing && droppedWithContent().contains(name)) {
            const QRegularExpression end(
                QStringLiteral("</\\s*%1\\s*>").arg(name), QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch found = end.match(html, at);
            at = found.hasMatch() ? found.capturedEnd() : html.size();
            continue;
        }
        // The position is already past the tag, so only the tag itself disappears and its text is
        // copied by the next turns.
        if (!allowedTags().contains(name))
            continue;
        // A closing tag loses its attributes. Pairs are not balanced here: an unclosed tag in the
        // input stays unclosed in the result.
        result += closing ? QStringLiteral("</") + name + QLatin1Char('>')
                          : QLatin1Char('<') + name + safeAttributes(name, tag.captured(3)) + QLatin1Char('>');
    }
    return result;
}

} // namespace merdiva

#include "search_text.h"

namespace merdiva {

namespace {

constexpr char16_t kAlef = 0x0627;
constexpr char16_t kYeh = 0x064A;
constexpr char16_t kHeh = 0x0647;
constexpr char16_t kTatweel = 0x0640;

// Letters that are written either way in titles and searches alike.
char16_t baseLetter(char16_t letter)
{
    switch (letter) {
    case 0x0671: // alef wasla
        return kAlef;
    case 0x0649: // alef maksura
        return kYeh;
    case 0x0629: // teh marbuta
        return kHeh;
    default:
        return letter;
    }
}

} // namespace

QString foldForSearch(QStringView text)
{
    // Compatibility decomposition splits accents, hamzas and madda from their
    // letters (and ligatures into letters), so dropping the marks leaves the base.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    bool pendingSpace = false;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.unicode() == kTatweel)
            continue;
        if (c.isSpace()) {
            pendingSpace = !folded.isEmpty();
            continue;
        }
        if (pendingSpace) {
            folded += QLatin1Char(' ');
            pendingSpace = false;
        }
        folded += QChar(baseLetter(c.toCaseFolded().unicode()));
    }
    return folded;
}

bool matchesSearch(const QString &folded, const QString &foldedQuery)
{
    return foldedQuery.isEmpty() || folded.contains(foldedQuery);
}

} // namespace merdiva

#pragma once

#include <QString>
#include <QStringView>

namespace merdiva {

// The form of a text that a search compares: letter case, accents and
// Arabic vowel marks, the tatweel and the hamza's seats set aside, and
// whitespace runs made one space, so that "محاضرة" finds "مُحاضَرَة" and
// "Lecon" finds "Leçon".
[[nodiscard]] QString foldForSearch(QStringView text);

// Whether `folded` (already folded) holds the folded `query`; an empty query
// matches everything.
[[nodiscard]] bool matchesSearch(const QString &folded, const QString &foldedQuery);

} // namespace merdiva

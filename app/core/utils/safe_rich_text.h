#pragma once

#include <QString>

namespace merdiva {

// The HTML of a message from the server, reduced to what a message may use:
// text formatting (bold, italics, underline, headings, paragraphs, lists,
// simple tables), colours and links to the web or to an e-mail address.
// Everything that could make the client load something (images, backgrounds,
// style sheets, frames, objects) is removed, as are scripts, comments and
// unknown tags (their text stays). Text outside tags is kept as HTML text; a
// stray "<" is escaped.
[[nodiscard]] QString safeRichText(const QString &html);

} // namespace merdiva

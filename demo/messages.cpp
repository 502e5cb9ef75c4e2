/*
 * Picks a message's language by the first two characters of the locale: "ar-AE" gives Arabic, "AR"
 * gives English.
 */
#include "messages.h"

namespace merdiva::demo {

std::string localized(const Message &message, std::string_view locale)
{
    return locale.substr(0, 2) == "ar" ? message.ar : message.en;
}

} // namespace merdiva::demo

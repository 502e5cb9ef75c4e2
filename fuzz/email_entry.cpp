// The field validators of the sign-in and recovery forms on any typed text,
// the e-mail address above all; the confirmation compares the text with
// itself and its two halves with each other.

#include "core/validators/general_validations.h"
#include "fuzz_entry.h"

namespace merdiva::fuzz {

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    namespace v = general_validations;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::optional<QString> email = v::emailValidator(text);
    // An address holds an "@" with something on each side.
    if (!email) {
        const qsizetype at = text.indexOf(QLatin1Char('@'), 1);
        if (at < 0 || at == text.size() - 1)
            throw RuleBroken("a text without an address passed as an e-mail");
    }
    (void)v::isNotEmpty(text);
    (void)v::passwordValidator(text);
    const qsizetype half = text.size() / 2;
    if (v::confirmPasswordValidator(text, text) && !text.isEmpty())
        throw RuleBroken("a password does not confirm itself");
    (void)v::confirmPasswordValidator(text.left(half), text.mid(half));
    return 0;
}

} // namespace merdiva::fuzz

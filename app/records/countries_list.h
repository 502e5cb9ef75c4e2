#pragma once

#include <optional>
#include <string>
#include <vector>

namespace merdiva {

// A country of the sign-in catalogue.
struct Country
{
    // English name.
    std::optional<std::string> name;
    std::optional<std::string> arabicName;
    // International dialling code, digits without a plus sign.
    std::optional<std::string> dialCode;
    // ISO 3166-1 alpha-2, upper case.
    std::optional<std::string> code;

    friend bool operator==(const Country &, const Country &) = default;
};

// The fixed catalogue of 218 countries, in its own order; every field is set.
[[nodiscard]] const std::vector<Country> &countriesList();

} // namespace merdiva

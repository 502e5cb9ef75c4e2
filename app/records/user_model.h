#pragma once

#include "records/json_read_rules.h"

#include <cstdint>
#include <optional>
#include <string>

namespace merdiva {

// The group a platform user belongs to.
struct UserGroup
{
    std::optional<std::int64_t> id;
    std::optional<std::string> name;
    std::optional<std::string> status;
    std::optional<std::int64_t> commission;
    std::optional<std::int64_t> discount;

    [[nodiscard]] static UserGroup fromJson(const Json &json);
    [[nodiscard]] static UserGroup fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const UserGroup &, const UserGroup &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static UserGroup read(const V &json);
};

// A platform user: the signed-in student, or a course's teacher.
struct UserModel
{
    std::optional<std::int64_t> id;
    std::optional<std::string> full_name;
    std::optional<std::string> role_name;
    std::optional<std::string> bio;
    // "offline", "verified" and "rate" hold any JSON value in its text form.
    std::optional<std::string> offline;
    std::optional<std::string> offline_message;
    std::optional<std::string> verified;
    std::optional<std::string> rate;
    std::optional<std::string> avatar;
    std::optional<std::string> meeting_status;
    std::optional<std::string> email;
    std::optional<std::string> mobile;
    std::optional<UserGroup> user_group;
    std::optional<std::string> address;

    [[nodiscard]] static UserModel fromJson(const Json &json);
    [[nodiscard]] static UserModel fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const UserModel &, const UserModel &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static UserModel read(const V &json);
};

} // namespace merdiva

/*
 * Reads and writes platform users and the group nested in them. Both types have the same shape:
 * two factories feed one read() template, and toJson() does the reverse. UserModel::read() pulls
 * the group in through readObject(), and UserModel::toJson() writes it back only when there is
 * one.
 */
#include "user_model.h"

namespace merdiva {

UserGroup UserGroup::fromJson(const Json &json)
{
    return read(json);
}

UserGroup UserGroup::fromTape(const TapeValue &value)
{
    return read(value);
}

// Being private, this is out of reach of readObject(), which builds a user's group and has only
// the public factories to call.
template<JsonValue V> UserGroup UserGroup::read(const V &json)
{
    requireObject(json);
    UserGroup group;
    group.id = readInt(json, "id");
    group.name = readText(json, "name");
    group.status = readText(json, "status");
    group.commission = readInt(json, "commission");
    group.discount = readInt(json, "discount");
    return group;
}

Json UserGroup::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "id", id);
    writeAlways(json, "name", name);
    writeAlways(json, "status", status);
    writeAlways(json, "commission", commission);
    writeAlways(json, "discount", discount);
    return json;
}

UserModel UserModel::fromJson(const Json &json)
{
    return read(json);
}

UserModel UserModel::fromTape(const TapeValue &value)
{
    return read(value);
}

template<JsonValue V> UserModel UserModel::read(const V &json)
{
    requireObject(json);
    UserModel user;
    user.id = readInt(json, "id");
    user.full_name = readText(json, "full_name");
    user.role_name = readText(json, "role_name");
    user.bio = readText(json, "bio");
    // The text form drops the JSON type: toJson() writes this member from text, so a number or
    // boolean that came in does not go back out as one. The same holds for "verified" and "rate"
    // below.
    user.offline = readTextForm(json, "offline");
    user.offline_message = readText(json, "offline_message");
    user.verified = readTextForm(json, "verified");
    user.rate = readTextForm(json, "rate");
    user.avatar = readText(json, "avatar");
    user.meeting_status = readText(json, "meeting_status");
    user.email = readText(json, "email");
    user.mobile = readText(json, "mobile");
    user.user_group = readObject<UserGroup>(json, "user_group");
    user.address = readText(json, "address");
    return user;
}

Json UserModel::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "id", id);
    writeAlways(json, "full_name", full_name);
    writeAlways(json, "role_name", role_name);
    writeAlways(json, "bio", bio);
    writeAlways(json, "offline", offline);
    writeAlways(json, "offline_message", offline_message);
    writeAlways(json, "verified", verified);
    writeAlways(json, "rate", rate);
    writeAlways(json, "avatar", avatar);
    writeAlways(json, "meeting_status", meeting_status);
    writeAlways(json, "email", email);
    writeAlways(json, "mobile", mobile);
    // A user without a group gets no "user_group" key at all, while the other members are written
    // as null when they have no value.
    writeIfSet(json, "user_group", user_group);
    writeAlways(json, "address", address);
    return json;
}

} // namespace merdiva

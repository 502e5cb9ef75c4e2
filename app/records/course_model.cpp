/*
 * Converts a course, and the records nested in it, between JSON and structs. CourseModel::read
 * fills one course field by field and builds the nested offer, sales, permissions, ratings,
 * translations and badges by the same scheme, with badges nesting a further two records deep.
 * Every record has a private read template that holds its rules, two entry points that run it for
 * the two kinds of input, and a toJson that writes the fields under fixed keys. The conversions
 * share no state, so they can run in any order. A reader that throws ends the whole read, and no
 * half-filled record reaches the caller.
 */
#include "course_model.h"

namespace merdiva {

namespace {

// A string as it is; an object by its "slug" (a string or null); null or absent
// as no value.
template<JsonValue V> std::optional<std::string> readCategory(const V &json)
{
    // The service may send the category in two shapes: "design" and an object whose "slug" is
    // "design" both end up as the text "design".
    const auto value = memberOrNull(json, "category");
    if (!value)
        return std::nullopt;
    // The word template is required here because the type of value depends on V; without it the
    // compiler would take the < after get as a comparison.
    if (value->is_string())
        return value->template get<std::string>();
    // readWithin puts the slug read under "category", so that an error about the slug can be
    // traced to the object it came from and not to a "slug" key of the course itself.
    if (value->is_object())
        return readWithin("category", [&value] { return readText(*value, "slug"); });
    // Numbers, booleans and arrays end up here. They are refused, and the message names the kind
    // that was found.
    throw JsonReadError("category", std::string("expected a string, an object or null, got ").append(kindName(*value)));
}

} // namespace

// In this and the records below, fromJson and fromTape are the way in to read, which is private
// and is defined only in this source file. Input of another kind would need its own entry point
// here, so that the template is instantiated for it.
RateType RateType::fromJson(const Json &json)
{
    return read(json);
}

RateType RateType::fromTape(const TapeValue &value)
{
    return read(value);
}

// The ratings are plain doubles, so once they are read a missing rating can no longer be told from
// a real 0.0, and toJson writes 0.0 for both.
template<JsonValue V> RateType RateType::read(const V &json)
{
    requireObject(json);
    RateType rateType;
    rateType.content_quality = readReal(json, "content_quality");
    rateType.instructor_skills = readReal(json, "instructor_skills");
    rateType.purchase_worth = readReal(json, "purchase_worth");
    rateType.support_quality = readReal(json, "support_quality");
    return rateType;
}

Json RateType::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "content_quality", content_quality);
    writeAlways(json, "instructor_skills", instructor_skills);
    writeAlways(json, "purchase_worth", purchase_worth);
    writeAlways(json, "support_quality", support_quality);
    return json;
}

ActiveSpecialOffer ActiveSpecialOffer::fromJson(const Json &json)
{
    return read(json);
}

ActiveSpecialOffer ActiveSpecialOffer::fromTape(const TapeValue &value)
{
    return read(value);
}

// Apart from the two Json members, each field is an optional integer or text. An absent percent
// therefore stays distinct from an offer of 0 percent, and callers have to test for a value before
// they calculate with it.
template<JsonValue V> ActiveSpecialOffer ActiveSpecialOffer::read(const V &json)
{
    requireObject(json);
    ActiveSpecialOffer offer;
    offer.id = readInt(json, "id");
    offer.creator_id = readInt(json, "creator_id");
    offer.webinar_id = readInt(json, "webinar_id");
    // bundle_id and subscribe_id are kept as raw Json, unlike the integer ids around them. Code
    // that uses them must check which kind of value they hold first.
    offer.bundle_id = readAny(json, "bundle_id");
    offer.subscribe_id = readAny(json, "subscribe_id");
    offer.registration_package_id = readInt(json, "registration_package_id");
    offer.name = readText(json, "name");
    offer.percent = readInt(json, "percent");
    offer.status = readText(json, "status");
    offer.created_at = readInt(json, "created_at");
    offer.from_date = readInt(json, "from_date");
    offer.to_date = readInt(json, "to_date");
    return offer;
}

Json ActiveSpecialOffer::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "id", id);
    writeAlways(json, "creator_id", creator_id);
    writeAlways(json, "webinar_id", webinar_id);
    writeAlways(json, "bundle_id", bundle_id);
    writeAlways(json, "subscribe_id", subscribe_id);
    writeAlways(json, "registration_package_id", registration_package_id);
    writeAlways(json, "name", name);
    writeAlways(json, "percent", percent);
    writeAlways(json, "status", status);
    writeAlways(json, "created_at", created_at);
    writeAlways(json, "from_date", from_date);
    writeAlways(json, "to_date", to_date);
    return json;
}

Sales Sales::fromJson(const Json &json)
{
    return read(json);
}

Sales Sales::fromTape(const TapeValue &value)
{
    return read(value);
}

// Both figures stay raw Json and toJson passes them on without converting them, so nothing here
// promises that count or amount is a number.
template<JsonValue V> Sales Sales::read(const V &json)
{
    requireObject(json);
    Sales sales;
    sales.count = readAny(json, "count");
    sales.amount = readAny(json, "amount");
    return sales;
}

Json Sales::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "count", count);
    writeAlways(json, "amount", amount);
    return json;
}

Can Can::fromJson(const Json &json)
{
    return read(json);
}

Can Can::fromTape(const TapeValue &value)
{
    return read(value);
}

// Each permission has three states: true, false and not given. Code that tests one of them must
// decide what a missing value means, because testing the optional itself only tells whether a
// value is there, not whether it is true.
template<JsonValue V> Can Can::read(const V &json)
{
    requireObject(json);
    Can can;
    can.pin = readBool(json, "pin");
    can.resolve = readBool(json, "resolve");
    can.update = readBool(json, "update");
    can.view = readBool(json, "view");
    return can;
}

Json Can::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "pin", pin);
    writeAlways(json, "resolve", resolve);
    writeAlways(json, "update", update);
    writeAlways(json, "view", view);
    return json;
}

Translations Translations::fromJson(const Json &json)
{
    return read(json);
}

Translations Translations::fromTape(const TapeValue &value)
{
    return read(value);
}

template<JsonValue V> Translations Translations::read(const V &json)
{
    requireObject(json);
    Translations translation;
    translation.id = readInt(json, "id");
    translation.offline_bank_specification_id = readInt(json, "offline_bank_specification_id");
    translation.locale = readText(json, "locale");
    translation.title = readText(json, "title");
    // "name" is looked up only when "title" gave no value. If both are present, "title" wins and
    // "name" is not read at all. The test is for a missing value, not for an empty text.
    if (!translation.title)
        translation.title = readText(json, "name");
    return translation;
}

Json Translations::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "id", id);
    writeAlways(json, "offline_bank_specification_id", offline_bank_specification_id);
    writeAlways(json, "locale", locale);
    // The text goes out as "title" even when it was read from "name", so reading this output again
    // finds it at the first lookup.
    writeAlways(json, "title", title);
    return json;
}

Badge Badge::fromJson(const Json &json)
{
    return read(json);
}

Badge Badge::fromTape(const TapeValue &value)
{
    return read(value);
}

template<JsonValue V> Badge Badge::read(const V &json)
{
    requireObject(json);
    Badge badge;
    badge.id = readInt(json, "id");
    badge.icon = readText(json, "icon");
    badge.color = readText(json, "color");
    badge.background = readText(json, "background");
    badge.start_at = readInt(json, "start_at");
    badge.end_at = readInt(json, "end_at");
    badge.enable = readInt(json, "enable");
    badge.created_at = readInt(json, "created_at");
    badge.title = readText(json, "title");
    // The list is optional as a whole: no list and an empty list are different states, and
    // operator== treats them as unequal.
    badge.translations = readArray<Translations>(json, "translations");
    return badge;
}

Json Badge::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "id", id);
    writeAlways(json, "icon", icon);
    writeAlways(json, "color", color);
    writeAlways(json, "background", background);
    writeAlways(json, "start_at", start_at);
    writeAlways(json, "end_at", end_at);
    writeAlways(json, "enable", enable);
    writeAlways(json, "created_at", created_at);
    writeAlways(json, "title", title);
    writeIfSet(json, "translations", translations);
    return json;
}

CustomBadges CustomBadges::fromJson(const Json &json)
{
    return read(json);
}

CustomBadges CustomBadges::fromTape(const TapeValue &value)
{
    return read(value);
}

template<JsonValue V> CustomBadges CustomBadges::read(const V &json)
{
    requireObject(json);
    CustomBadges customBadge;
    customBadge.id = readInt(json, "id");
    customBadge.product_badge_id = readInt(json, "product_badge_id");
    customBadge.targetable_id = readInt(json, "targetable_id");
    customBadge.targetable_type = readText(json, "targetable_type");
    // A course badge is two records: this one ties a badge to its target, and the nested Badge
    // carries the look and its own translations. The nested one may be missing, so check it before
    // use.
    customBadge.badge = readObject<Badge>(json, "badge");
    return customBadge;
}

Json CustomBadges::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "id", id);
    writeAlways(json, "product_badge_id", product_badge_id);
    writeAlways(json, "targetable_id", targetable_id);
    writeAlways(json, "targetable_type", targetable_type);
    writeIfSet(json, "badge", badge);
    return json;
}

CourseModel CourseModel::fromJson(const Json &json)
{
    return read(json);
}

CourseModel CourseModel::fromTape(const TapeValue &value)
{
    return read(value);
}

template<JsonValue V> CourseModel CourseModel::read(const V &json)
{
    requireObject(json);
    CourseModel course;
    course.thumbnail = readTextOrEmpty(json, "thumbnail");
    course.image = readText(json, "image");
    course.auth = readBool(json, "auth");
    course.can = readObject<Can>(json, "can");
    course.can_view_error = readAny(json, "can_view_error");
    course.id = readInt(json, "id");
    course.status = readText(json, "status");
    course.label = readText(json, "label");
    course.title = readText(json, "title");
    course.description = readTextOrEmpty(json, "description");
    course.type = readText(json, "type");
    course.link = readText(json, "link");
    course.access_days = readInt(json, "access_days");
    course.sales_count_number = readIntOr0(json, "sales_count_number");
    course.live_webinar_status = readText(json, "live_webinar_status");
    course.auth_has_bought = readBool(json, "auth_has_bought");
    course.sales = readObject<Sales>(json, "sales");
    course.is_favorite = readBool(json, "is_favorite");
    course.expired = readBoolOrFalse(json, "expired");
    course.expire_on = readIntOr0(json, "expire_on");
    course.price_string = readText(json, "price_string");
    course.best_ticket_string = readText(json, "best_ticket_string");
    // price, duration, created_at, progress and progress_percent go through readNumToInt, whereas
    // the other whole numbers use readInt or readIntOr0. Keep the two groups apart when adding or
    // moving fields; created_at in the offer and badge records uses readInt.
    course.price = readNumToInt(json, "price");
    course.tax = readInt(json, "tax");
    course.tax_with_discount = readInt(json, "tax_with_discount");
    // Kept as raw Json, unlike the prices around it, so it cannot be used in a calculation without
    // checking its kind.
    course.best_ticket_price = readAny(json, "best_ticket_price");
    course.discount_percent = readIntOr0(json, "discount_percent");
    course.course_page_tax = readInt(json, "course_page_tax");
    course.price_with_discount = readInt(json, "price_with_discount");
    course.discount_amount = readInt(json, "discount_amount");
    course.active_special_offer = readObject<ActiveSpecialOffer>(json, "active_special_offer");
    course.duration = readNumToInt(json, "duration");
    course.teacher = readObject<UserModel>(json, "teacher");
    course.students_count = readIntOr0(json, "students_count");
    // The fallback is the four-letter text, the same as the member's default, so code looking for
    // an unrated course must compare with "null" and not test for an empty string.
    course.rate = readTextForm(json, "rate").value_or("null");
    course.rate_type = readObject<RateType>(json, "rate_type");
    course.created_at = readNumToInt(json, "created_at");
    course.start_date = readInt(json, "start_date");
    course.purchased_at = readInt(json, "purchased_at");
    course.reviews_count = readInt(json, "reviews_count");
    course.points = readInt(json, "points");
    course.progress = readNumToInt(json, "progress");
    course.progress_percent = readNumToInt(json, "progress_percent");
    // Only the resulting text is kept; the other members of a category object are lost at this
    // point.
    course.category = readCategory(json);
    course.capacity = readInt(json, "capacity");
    course.reserved_meeting = readTextOrEmpty(json, "reserved_meeting");
    course.reserved_meeting_user_time_zone = readTextOrEmpty(json, "reserved_meeting_user_time_zone");
    // A number and not a boolean, and its key is in camel case, as is "teacherList" below; the
    // keys must match exactly.
    course.isPrivate = readIntOr0(json, "isPrivate");
    course.lessons = readIntOr0(json, "lessons");
    // A missing list becomes an empty one here, while translations and badges below stay optional
    // and keep the difference.
    course.teacherList = readArray<UserModel>(json, "teacherList").value_or(std::vector<UserModel>());
    course.translations = readArray<Translations>(json, "translations");
    course.badges = readArray<CustomBadges>(json, "badges");
    return course;
}

// Optional nested records and optional lists of records go through writeIfSet, all other fields
// through writeAlways. A new field should follow the same split. Since teacherList is left out, a
// course that is written and read back has an empty one.
Json CourseModel::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "thumbnail", thumbnail);
    writeAlways(json, "image", image);
    writeAlways(json, "auth", auth);
    writeIfSet(json, "can", can);
    writeAlways(json, "can_view_error", can_view_error);
    writeAlways(json, "id", id);
    writeAlways(json, "status", status);
    writeAlways(json, "label", label);
    writeAlways(json, "title", title);
    writeAlways(json, "description", description);
    writeAlways(json, "type", type);
    writeAlways(json, "link", link);
    writeAlways(json, "access_days", access_days);
    writeAlways(json, "sales_count_number", sales_count_number);
    writeAlways(json, "live_webinar_status", live_webinar_status);
    writeAlways(json, "auth_has_bought", auth_has_bought);
    writeIfSet(json, "sales", sales);
    writeAlways(json, "is_favorite", is_favorite);
    writeAlways(json, "expired", expired);
    writeAlways(json, "expire_on", expire_on);
    writeAlways(json, "price_string", price_string);
    writeAlways(json, "best_ticket_string", best_ticket_string);
    writeAlways(json, "price", price);
    writeAlways(json, "tax", tax);
    writeAlways(json, "tax_with_discount", tax_with_discount);
    writeAlways(json, "best_ticket_price", best_ticket_price);
    writeAlways(json, "discount_percent", discount_percent);
    writeAlways(json, "course_page_tax", course_page_tax);
    writeAlways(json, "price_with_discount", price_with_discount);
    writeAlways(json, "discount_amount", discount_amount);
    writeIfSet(json, "active_special_offer", active_special_offer);
    writeAlways(json, "duration", duration);
    writeIfSet(json, "teacher", teacher);
    writeAlways(json, "students_count", students_count);
    // Written as text even if the service sent a number, because the member holds only the text
    // form.
    writeAlways(json, "rate", rate);
    writeIfSet(json, "rate_type", rate_type);
    writeAlways(json, "created_at", created_at);
    writeAlways(json, "start_date", start_date);
    writeAlways(json, "purchased_at", purchased_at);
    writeAlways(json, "reviews_count", reviews_count);
    writeAlways(json, "points", points);
    writeAlways(json, "progress", progress);
    writeAlways(json, "progress_percent", progress_percent);
    // Goes out as plain text even if it came from an object; readCategory accepts that form, so
    // the value survives being written and read again.
    writeAlways(json, "category", category);
    writeAlways(json, "capacity", capacity);
    writeAlways(json, "reserved_meeting", reserved_meeting);
    writeAlways(json, "reserved_meeting_user_time_zone", reserved_meeting_user_time_zone);
    writeAlways(json, "isPrivate", isPrivate);
    writeAlways(json, "lessons", lessons);
    // "teacherList" is never written.
    writeIfSet(json, "translations", translations);
    writeIfSet(json, "badges", badges);
    return json;
}

} // namespace merdiva

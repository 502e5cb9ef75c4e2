#pragma once

#include "records/json_read_rules.h"
#include "records/user_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merdiva {

// The four ratings of a course; a missing rating is 0.0.
struct RateType
{
    // After reading, 0.0 may mean a rating of zero or no rating at all.
    double content_quality = 0.0;
    double instructor_skills = 0.0;
    double purchase_worth = 0.0;
    double support_quality = 0.0;

    [[nodiscard]] static RateType fromJson(const Json &json);
    [[nodiscard]] static RateType fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    // Compares doubles exactly, without a tolerance. NaN would make a rating unequal to itself,
    // but fromJson lets no NaN or infinity in.
    friend bool operator==(const RateType &, const RateType &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static RateType read(const V &json);
};

// The special offer running on a course.
struct ActiveSpecialOffer
{
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> creator_id;
    std::optional<std::int64_t> webinar_id;
    // Raw JSON of any kind, unlike the integer ids around it; test the kind before converting.
    std::optional<Json> bundle_id;
    std::optional<Json> subscribe_id;
    std::optional<std::int64_t> registration_package_id;
    std::optional<std::string> name;
    std::optional<std::int64_t> percent;
    std::optional<std::string> status;
    std::optional<std::int64_t> created_at;
    std::optional<std::int64_t> from_date;
    std::optional<std::int64_t> to_date;

    [[nodiscard]] static ActiveSpecialOffer fromJson(const Json &json);
    [[nodiscard]] static ActiveSpecialOffer fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const ActiveSpecialOffer &, const ActiveSpecialOffer &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static ActiveSpecialOffer read(const V &json);
};

// A course's sales figures, carried as the service sends them.
struct Sales
{
    // Unset when the service sends null or nothing, so a stored value is not JSON null after
    // fromJson.
    std::optional<Json> count;
    std::optional<Json> amount;

    [[nodiscard]] static Sales fromJson(const Json &json);
    [[nodiscard]] static Sales fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    // Compares the JSON values themselves: the numbers 5 and 5.0 are equal, the number 5 and the
    // text "5" are not.
    friend bool operator==(const Sales &, const Sales &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static Sales read(const V &json);
};

// What the signed-in user may do with a course or a content item.
struct Can
{
    // Three states: true, false, or unset when the service didn't say. Testing the optional alone
    // tells only that a value exists, not that the action is allowed.
    std::optional<bool> pin;
    std::optional<bool> resolve;
    std::optional<bool> update;
    std::optional<bool> view;

    [[nodiscard]] static Can fromJson(const Json &json);
    [[nodiscard]] static Can fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const Can &, const Can &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static Can read(const V &json);
};

// One localised title of a course or a badge.
struct Translations
{
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> offline_bank_specification_id;
    std::optional<std::string> locale;
    // Read from "title", or from "name" when there is no title; written as "title".
    std::optional<std::string> title;

    [[nodiscard]] static Translations fromJson(const Json &json);
    [[nodiscard]] static Translations fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const Translations &, const Translations &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static Translations read(const V &json);
};

// The look of a course badge.
struct Badge
{
    std::optional<std::int64_t> id;
    std::optional<std::string> icon;
    std::optional<std::string> color;
    std::optional<std::string> background;
    std::optional<std::int64_t> start_at;
    std::optional<std::int64_t> end_at;
    // Integer flag as sent; a JSON boolean is refused on reading.
    std::optional<std::int64_t> enable;
    std::optional<std::int64_t> created_at;
    std::optional<std::string> title;
    // Unset and empty are different values, also for the equality below.
    std::optional<std::vector<Translations>> translations;

    [[nodiscard]] static Badge fromJson(const Json &json);
    [[nodiscard]] static Badge fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const Badge &, const Badge &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static Badge read(const V &json);
};

// One badge attached to a course.
struct CustomBadges
{
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> product_badge_id;
    std::optional<std::int64_t> targetable_id;
    std::optional<std::string> targetable_type;
    // May be unset even though the link itself is present, so check it before use.
    std::optional<Badge> badge;

    [[nodiscard]] static CustomBadges fromJson(const Json &json);
    [[nodiscard]] static CustomBadges fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const CustomBadges &, const CustomBadges &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static CustomBadges read(const V &json);
};

// One course ("webinar") or bundle as the platform describes it.
struct CourseModel
{
    std::string thumbnail;
    std::optional<std::string> image;
    std::optional<bool> auth;
    std::optional<Can> can;
    std::optional<Json> can_view_error;
    std::optional<std::int64_t> id;
    std::optional<std::string> status;
    std::optional<std::string> label;
    std::optional<std::string> title;
    std::string description;
    std::optional<std::string> type;
    std::optional<std::string> link;
    std::optional<std::int64_t> access_days;
    // Defaults to 0 when missing, so no separate "unknown" state exists.
    std::int64_t sales_count_number = 0;
    std::optional<std::string> live_webinar_status;
    std::optional<bool> auth_has_bought;
    std::optional<Sales> sales;
    std::optional<bool> is_favorite;
    bool expired = false;
    std::int64_t expire_on = 0;
    std::optional<std::string> price_string;
    std::optional<std::string> best_ticket_string;
    // Whole units only: reading cuts off a fraction, so 49.9 is held as 49.
    std::optional<std::int64_t> price;
    std::optional<std::int64_t> tax;
    std::optional<std::int64_t> tax_with_discount;
    std::optional<Json> best_ticket_price;
    std::int64_t discount_percent = 0;
    std::optional<std::int64_t> course_page_tax;
    std::optional<std::int64_t> price_with_discount;
    std::optional<std::int64_t> discount_amount;
    std::optional<ActiveSpecialOffer> active_special_offer;
    std::optional<std::int64_t> duration;
    std::optional<UserModel> teacher;
    std::int64_t students_count = 0;
    // The text form of the value; "null" when the service sends none.
    std::string rate = "null";
    std::optional<RateType> rate_type;
    std::optional<std::int64_t> created_at;
    std::optional<std::int64_t> start_date;
    std::optional<std::int64_t> purchased_at;
    std::optional<std::int64_t> reviews_count;
    std::optional<std::int64_t> points;
    std::optional<std::int64_t> progress;
    std::optional<std::int64_t> progress_percent;
    // A string, or the "slug" of a category object.
    std::optional<std::string> category;
    std::optional<std::int64_t> capacity;
    std::string reserved_meeting;
    std::string reserved_meeting_user_time_zone;
    std::int64_t isPrivate = 0;
    std::int64_t lessons = 0;
    // Filled by fromJson but left out of toJson, so a course that is written and read again comes
    // back with this list empty.
    std::vector<UserModel> teacherList;
    std::optional<std::vector<Translations>> translations;
    std::optional<std::vector<CustomBadges>> badges;

    [[nodiscard]] static CourseModel fromJson(const Json &json);
    [[nodiscard]] static CourseModel fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    // Covers all fields, teacherList included, so two courses can differ although their toJson
    // output is the same.
    friend bool operator==(const CourseModel &, const CourseModel &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static CourseModel read(const V &json);
};

} // namespace merdiva

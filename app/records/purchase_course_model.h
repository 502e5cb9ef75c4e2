#pragma once

#include "records/course_model.h"

#include <cstdint>
#include <optional>
#include <string>

namespace merdiva {

// One purchase of the signed-in user: the sale that gives access to a course
// ("webinar") or a bundle. Default-constructed, every field has no value.
struct PurchaseCourseModel
{
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> seller_id;
    std::optional<std::int64_t> buyer_id;
    std::optional<std::int64_t> order_id;
    std::optional<std::int64_t> webinar_id;
    std::optional<std::int64_t> bundle_id;
    std::optional<std::int64_t> meeting_id;
    std::optional<std::int64_t> meeting_time_id;
    std::optional<std::int64_t> subscribe_id;
    std::optional<std::int64_t> ticket_id;
    std::optional<std::int64_t> promotion_id;
    std::optional<std::int64_t> product_order_id;
    std::optional<std::int64_t> registration_package_id;
    std::optional<std::int64_t> installment_payment_id;
    std::optional<std::int64_t> gift_id;
    std::optional<std::string> payment_method;
    std::optional<std::string> type;
    // Money as the service formats it.
    std::optional<std::string> amount;
    std::optional<std::string> tax;
    std::optional<std::string> commission;
    std::optional<std::string> discount;
    std::optional<std::string> total_amount;
    // After fromJson, no value means the key was present but its text form was not a decimal
    // integer.
    std::optional<std::int64_t> product_delivery_fee;
    std::optional<std::int64_t> manual_added;
    std::optional<std::int64_t> access_to_purchased_item;
    std::optional<std::int64_t> created_at;
    std::optional<std::int64_t> refund_at;
    std::optional<bool> expired;
    std::optional<CourseModel> webinar;
    std::optional<CourseModel> bundle;

    [[nodiscard]] static PurchaseCourseModel fromJson(const Json &json);
    [[nodiscard]] static PurchaseCourseModel fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    // Compares every field, nested courses included; two missing values are equal, but a missing
    // value differs from 0.
    friend bool operator==(const PurchaseCourseModel &, const PurchaseCourseModel &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static PurchaseCourseModel read(const V &json);
};

} // namespace merdiva

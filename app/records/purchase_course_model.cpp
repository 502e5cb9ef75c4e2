/*
 * Maps one purchase between its JSON form and a flat struct of optional members. fromJson() and
 * fromTape() both go through read(), which fills a default-constructed record key by key, and
 * toJson() writes the members back under the same keys. The two courses inside are handled as
 * CourseModel objects. The trip is not fully symmetric: one key is checked but not stored, and the
 * two courses differ in how their absence is written.
 */
#include "purchase_course_model.h"

namespace merdiva {

PurchaseCourseModel PurchaseCourseModel::fromJson(const Json &json)
{
    return read(json);
}

PurchaseCourseModel PurchaseCourseModel::fromTape(const TapeValue &value)
{
    return read(value);
}

// The template's body can stay in this file because it is private and both its callers are here. A
// new member needs a line here and one in toJson(); the defaulted operator== in the header picks
// it up by itself.
template<JsonValue V> PurchaseCourseModel PurchaseCourseModel::read(const V &json)
{
    requireObject(json);
    PurchaseCourseModel purchase;
    purchase.id = readInt(json, "id");
    purchase.seller_id = readInt(json, "seller_id");
    purchase.buyer_id = readInt(json, "buyer_id");
    purchase.order_id = readInt(json, "order_id");
    purchase.webinar_id = readInt(json, "webinar_id");
    purchase.bundle_id = readInt(json, "bundle_id");
    purchase.meeting_id = readInt(json, "meeting_id");
    purchase.meeting_time_id = readInt(json, "meeting_time_id");
    purchase.subscribe_id = readInt(json, "subscribe_id");
    purchase.ticket_id = readInt(json, "ticket_id");
    purchase.promotion_id = readInt(json, "promotion_id");
    purchase.product_order_id = readInt(json, "product_order_id");
    purchase.registration_package_id = readInt(json, "registration_package_id");
    purchase.installment_payment_id = readInt(json, "installment_payment_id");
    purchase.gift_id = readInt(json, "gift_id");
    purchase.payment_method = readText(json, "payment_method");
    purchase.type = readText(json, "type");
    purchase.amount = readText(json, "amount");
    purchase.tax = readText(json, "tax");
    purchase.commission = readText(json, "commission");
    purchase.discount = readText(json, "discount");
    purchase.total_amount = readText(json, "total_amount");
    // Kept as an integer, unlike the money members above, so toJson() passes an integer to the
    // writer here and text for those.
    purchase.product_delivery_fee = readIntFromText(json, "product_delivery_fee");
    purchase.manual_added = readInt(json, "manual_added");
    purchase.access_to_purchased_item = readInt(json, "access_to_purchased_item");
    purchase.created_at = readInt(json, "created_at");
    purchase.refund_at = readInt(json, "refund_at");
    purchase.expired = readBool(json, "expired");
    // No member takes this value, so a record that is read and written again loses its
    // "expired_at" key.
    checkIntOrNull(json, "expired_at");
    // The ids above are read separately from these objects and nothing here compares them: a
    // webinar_id of 7 does not mean that webinar has a value.
    purchase.webinar = readObject<CourseModel>(json, "webinar");
    purchase.bundle = readObject<CourseModel>(json, "bundle");
    return purchase;
}

Json PurchaseCourseModel::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "id", id);
    writeAlways(json, "seller_id", seller_id);
    writeAlways(json, "buyer_id", buyer_id);
    writeAlways(json, "order_id", order_id);
    writeAlways(json, "webinar_id", webinar_id);
    writeAlways(json, "bundle_id", bundle_id);
    writeAlways(json, "meeting_id", meeting_id);
    writeAlways(json, "meeting_time_id", meeting_time_id);
    writeAlways(json, "subscribe_id", subscribe_id);
    writeAlways(json, "ticket_id", ticket_id);
    writeAlways(json, "promotion_id", promotion_id);
    writeAlways(json, "product_order_id", product_order_id);
    writeAlways(json, "registration_package_id", registration_package_id);
    writeAlways(json, "installment_payment_id", installment_payment_id);
    writeAlways(json, "gift_id", gift_id);
    writeAlways(json, "payment_method", payment_method);
    writeAlways(json, "type", type);
    writeAlways(json, "amount", amount);
    writeAlways(json, "tax", tax);
    writeAlways(json, "commission", commission);
    writeAlways(json, "discount", discount);
    writeAlways(json, "total_amount", total_amount);
    writeAlways(json, "product_delivery_fee", product_delivery_fee);
    writeAlways(json, "manual_added", manual_added);
    writeAlways(json, "access_to_purchased_item", access_to_purchased_item);
    writeAlways(json, "created_at", created_at);
    writeAlways(json, "refund_at", refund_at);
    writeAlways(json, "expired", expired);
    // Without a value the key is left out altogether, so whoever reads the output must allow for a
    // missing "webinar" as well as a null "bundle".
    writeIfSet(json, "webinar", webinar);
    // Unlike "webinar", a missing bundle is written as null.
    writeAlways(json, "bundle", bundle);
    return json;
}

} // namespace merdiva

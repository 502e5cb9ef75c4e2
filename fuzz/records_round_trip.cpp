/*
 * Checks that records survive being read from and written to JSON, using one parsed input for
 * every record type listed at the end. Each type is tried on the value as a single record and, for
 * an array, as a list; whatever reads goes through checkWritten. Input that a reader refuses with
 * JsonReadError is skipped, while the same error on JSON that a record wrote itself becomes
 * RoundTripBroken.
 */
#include "records_round_trip.h"

#include "records/content_model.h"
#include "records/course_model.h"
#include "records/json_read_rules.h"
#include "records/notification_model.h"
#include "records/purchase_course_model.h"
#include "records/user_model.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace merdiva {

namespace {

// Never returns, which is why rewritten needs no return after its catch.
[[noreturn]] void broken(const char *record, const std::string &what)
{
    throw RoundTripBroken(std::string(record) + ": " + what);
}

// What toJson wrote must read back, however odd the input was.
template<class X> Json rewritten(const Json &written, const char *name)
{
    try {
        return X::fromJson(written).toJson();
    } catch (const JsonReadError &error) {
        broken(name, std::string("its own output does not read back: ") + error.what());
    }
}

template<class X> void checkWritten(const Json &written, const char *name)
{
    // One pass may settle a value (a delivery fee with no value reads back as 0);
    // after that, writing and reading change nothing.
    const Json second = rewritten<X>(written, name);
    // Compares the second writing with the third, not with the first: a fee written as null may
    // come back as 0, but that 0 must then stay 0.
    if (rewritten<X>(second, name) != second)
        broken(name, "writing and reading again changed the record");
    if (parseJsonLimited(written.dump()) != written)
        broken(name, "its JSON does not survive printing and parsing");
}

// `value` as one record and, when it is an array, as a list of them.
template<class X> void check(const Json &value, const char *name)
{
    // Declared outside the try so that writing and checking run outside the catch, where a
    // JsonReadError would be mistaken for refused input.
    std::optional<X> record;
    try {
        record = X::fromJson(value);
    } catch (const JsonReadError &) {
    }
    if (record)
        checkWritten<X>(record->toJson(), name);
    if (!value.is_array())
        return;
    std::vector<X> list;
    try {
        list = readList<X>(value);
    } catch (const JsonReadError &) {
        // One unreadable element refuses the whole list, so there is nothing left to check.
        return;
    }
    if (list.size() != value.size())
        broken(name, "a list read lost or added elements");
    for (const X &record : list)
        checkWritten<X>(record.toJson(), name);
}

void checkNotificationOrder(const Json &value)
{
    std::vector<NotificationModel> notifications;
    try {
        notifications = readList<NotificationModel>(value);
    } catch (const JsonReadError &) {
        return;
    }
    sortUnreadFirst(notifications);
    // Neighbours that unreadFirst ranks equal pass in either order; only a later item that should
    // precede its neighbour fails.
    if (!std::is_sorted(notifications.begin(), notifications.end(), unreadFirst))
        broken("NotificationModel", "unread-first order broken");
}

} // namespace

void checkRecordsRoundTrip(std::string_view bytes)
{
    Json value;
    try {
        value = parseJsonLimited(bytes);
    } catch (const JsonReadError &) {
        return;
    }
    // A record type is covered only if it has a line here.
    check<UserModel>(value, "UserModel");
    check<UserGroup>(value, "UserGroup");
    check<CourseModel>(value, "CourseModel");
    check<RateType>(value, "RateType");
    check<ActiveSpecialOffer>(value, "ActiveSpecialOffer");
    check<Sales>(value, "Sales");
    check<Can>(value, "Can");
    check<CustomBadges>(value, "CustomBadges");
    check<Badge>(value, "Badge");
    check<Translations>(value, "Translations");
    check<PurchaseCourseModel>(value, "PurchaseCourseModel");
    check<ContentModel>(value, "ContentModel");
    check<ContentItem>(value, "ContentItem");
    check<NotificationModel>(value, "NotificationModel");
    checkNotificationOrder(value);
}

} // namespace merdiva

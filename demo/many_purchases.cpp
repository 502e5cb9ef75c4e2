/*
 * Extends loaded fixture data in place with one more student who owns many courses. Paid courses
 * and one course purchase serve as patterns; if either or a student to copy is missing, it throws
 * before changing anything. Each pass then adds a cloned course, its content and a purchase that
 * embeds it.
 */
#include "many_purchases.h"

#include <stdexcept>
#include <string>

namespace merdiva::demo {

namespace {

using Json = nlohmann::ordered_json;

bool isPaid(const Json &course)
{
    // A price that is missing or not a JSON number counts as unpaid.
    const auto price = course.find("price");
    return price != course.end() && price->is_number() && price->get<double>() > 0;
}

} // namespace

void addManyPurchases(FixtureData &data, int count)
{
    // Copies, not pointers: the loop below appends to data.courses, which may reallocate.
    std::vector<Json> paid;
    for (const Json &course : data.courses) {
        if (isPaid(course))
            paid.push_back(course);
    }
    const PurchaseFixture *model = nullptr;
    for (const auto &purchase : data.purchases) {
        if (purchase.record.value("webinar", Json()).is_object()) {
            model = &purchase;
            break;
        }
    }
    if (paid.empty() || model == nullptr || data.students.empty())
        throw std::runtime_error("the many-purchases student copies paid courses and a course purchase, and the "
                                 "fixtures lack one of them");
    // Copied because appending to data.purchases can invalidate the pointer.
    const Json purchaseModel = model->record;

    // The password and the remaining user fields come from the first student.
    StudentFixture student = data.students.front();
    student.countryCode = "971";
    student.login = kManyPurchasesLogin;
    student.user["id"] = kManyPurchasesStudentId;
    student.user["full_name"] = "Layla Nasser";
    student.user["mobile"] = std::string("971") + kManyPurchasesLogin;
    student.user["email"] = "layla@demo.merdiva.test";
    data.students.push_back(std::move(student));

    for (int i = 0; i < count; ++i) {
        // Wraps round: with 3 paid courses, i = 4 copies paid[1] as course 2004, its title ending
        // in 5.
        const Json &source = paid[std::size_t(i) % paid.size()];
        const std::int64_t courseId = kManyPurchasesFirstCourseId + i;
        Json course = source;
        course["id"] = courseId;
        course["title"] = source.value("title", std::string("Course")) + " " + std::to_string(i + 1);
        if (const auto content = data.contents.find(source.at("id").get<std::int64_t>());
            content != data.contents.end())
            data.contents[courseId] = content->second;

        Json purchase = purchaseModel;
        purchase["id"] = 90000 + i;
        purchase["buyer_id"] = kManyPurchasesStudentId;
        purchase["order_id"] = 95000 + i;
        purchase["webinar_id"] = courseId;
        purchase["webinar"] = course;
        // Moved only after the purchase has taken its copy.
        data.courses.push_back(std::move(course));
        data.purchases.push_back({ kManyPurchasesStudentId, std::move(purchase) });
    }
}

} // namespace merdiva::demo

#pragma once

#include "fixtures.h"

#include <cstdint>

namespace merdiva::demo {

// The student that the many-purchases switch adds: signs in with the demo
// password and owns kManyPurchases courses (or as many as asked for), each a copy of a paid fixture
// course with its content, under ids from kManyPurchasesFirstCourseId.
inline constexpr std::int64_t kManyPurchasesStudentId = 1100;
inline constexpr const char *kManyPurchasesLogin = "501000100";
inline constexpr int kManyPurchases = 100;
inline constexpr std::int64_t kManyPurchasesFirstCourseId = 2000;

// Adds that student, the courses and `count` purchases (kManyPurchases unless
// given) to `data`. Made at start, so nothing this large is kept among the fixtures.
void addManyPurchases(FixtureData &data, int count = kManyPurchases);

} // namespace merdiva::demo

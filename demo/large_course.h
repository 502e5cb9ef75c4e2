#pragma once

#include "fixtures.h"

#include <cstdint>

namespace merdiva::demo {

// The course that the large-course switch adds: free, so every student can
// open it, with exactly this many content items.
inline constexpr std::int64_t kLargeCourseId = 190;
inline constexpr int kLargeCourseItems = 10000;
inline constexpr int kLargeCourseDepth = 6;

// Adds a free course of kLargeCourseItems items to `data`, copied from the
// first free course, whose chapters hold groups nested kLargeCourseDepth deep
// with video and PDF lessons at every level. Made at start, so nothing this
// large is kept among the fixtures.
void addLargeCourse(FixtureData &data, const std::string &webOrigin);

} // namespace merdiva::demo

#pragma once

#include "large_course.h"

#include <QFile>
#include <QString>

#include <string>

namespace merdiva::bench {

// The text of a realistic reply from tests/data.
inline std::string testDataText(const char *name)
{
    QFile file(QStringLiteral(MERDIVA_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", name);
    return file.readAll().toStdString();
}

// The chapters of the demo platform's course of 10,000 items, as its content
// reply holds them.
inline nlohmann::ordered_json largeCourseChapters()
{
    demo::FixtureData data;
    data.courses.push_back(nlohmann::ordered_json { { "id", 101 }, { "price", 0 } });
    demo::addLargeCourse(data, "http://127.0.0.1:1");
    return data.contents.at(demo::kLargeCourseId);
}

} // namespace merdiva::bench

#pragma once

// QCOMPARE on std::string prints both texts when they differ (QtTest has no
// form of its own for them and would print nothing).

#include <QtTest/qtestcase.h>

#include <string>

namespace QTest {

template<> inline char *toString(const std::string &text)
{
    return toPrettyCString(text.data(), qsizetype(text.size()));
}

} // namespace QTest

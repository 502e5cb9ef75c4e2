#pragma once

// Helpers for the tests of the JSON records: JSON written inline or kept as a
// reply fixture in tests/data, compared as text so that key order counts.

#include "records/json_read_rules.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <optional>
#include <string>
#include <string_view>

namespace merdiva::test {

[[nodiscard]] inline Json json(const QByteArray &text)
{
    return parseJsonLimited(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

[[nodiscard]] inline QString dumped(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// The fixture tests/data/`name`, parsed.
[[nodiscard]] inline Json fixture(const QString &name)
{
    QFile file(QStringLiteral(MERDIVA_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return json(file.readAll());
}

// The member at a dotted path such as "data.purchases".
[[nodiscard]] inline const Json &at(const Json &root, std::string_view dottedPath)
{
    const Json *current = &root;
    while (!dottedPath.empty()) {
        const auto dot = dottedPath.find('.');
        current = &current->at(std::string(dottedPath.substr(0, dot)));
        dottedPath = dot == std::string_view::npos ? std::string_view() : dottedPath.substr(dot + 1);
    }
    return *current;
}

// The error that `read` throws, if it throws one.
template<class Read> [[nodiscard]] std::optional<JsonReadError> readError(Read &&read)
{
    try {
        static_cast<void>(read());
    } catch (const JsonReadError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace merdiva::test

/*
 * Reads the same input in two ways, through the JsonTape and from the decoded Json document that
 * serves as the oracle, and throws ReadersDisagree when the results differ. outcomeOf() turns each
 * reading into a value or an error text, and compare() demands the same success, the same message
 * and equal values. Input that both sides refuse alike is therefore a pass. One entry point tries
 * single records and plain lists on a text, the other tries lists inside a server reply.
 */
#include "readers_agree.h"

#include "core/network/api_response_handler.h"
#include "records/content_model.h"
#include "records/course_model.h"
#include "records/json_read_rules.h"
#include "records/json_tape.h"
#include "records/notification_model.h"
#include "records/purchase_course_model.h"
#include "records/user_model.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merdiva {

namespace {

// What one reader made of a text: a value, or the message it failed with.
template<class T> struct Outcome
{
    std::optional<T> value;
    std::string error;
};

// T cannot be deduced from a lambda, so callers name it. Only exceptions derived from
// std::exception become an outcome; others pass through.
template<class T> Outcome<T> outcomeOf(const std::function<T()> &read)
{
    try {
        return { read(), {} };
    } catch (const std::exception &error) {
        return { std::nullopt, error.what() };
    }
}

// A reading as written back (toJson): a number's kind shows there, where
// operator== takes 2^64 - 1 kept as signed for the same value.
template<class X>
requires requires(const X &record)
{
    // Keeps this overload to types that have toJson(); vectors, bool and ListResult bring their
    // own.
    record.toJson();
}
std::string written(const X &record)
{
    return record.toJson().dump();
}
template<class X> std::string written(const std::vector<X> &records)
{
    std::string text;
    for (const X &record : records)
        text += written(record);
    return text;
}
// A bool only marks that parsing succeeded, so there is nothing to write; the overload lets
// compare() accept it.
std::string written(bool)
{
    return {};
}

template<class T> void compare(const Outcome<T> &tape, const Outcome<T> &oracle, const std::string &what)
{
    // This check comes first because the next one dereferences both values: once it passes, a
    // value on the tape side means one on the oracle side.
    if (tape.value.has_value() != oracle.value.has_value() || tape.error != oracle.error)
        throw ReadersDisagree(what + ": the tape gives \"" + (tape.value ? std::string("a value") : tape.error)
            + "\", the decoded document \"" + (oracle.value ? std::string("a value") : oracle.error) + '"');
    if (tape.value && (!(*tape.value == *oracle.value) || written(*tape.value) != written(*oracle.value)))
        throw ReadersDisagree(what + ": the tape and the decoded document read different values");
}

template<class X> void compareRecord(const JsonTape &tape, const Json &document, const char *name)
{
    // The record is read whatever the document's shape, so the error messages for a wrong kind are
    // compared too.
    compare(outcomeOf<X>([&] { return X::fromTape(tape.root()); }), outcomeOf<X>([&] { return X::fromJson(document); }),
        name);
    // A top-level array is also read as a list of X, in addition to the single-record attempt
    // above.
    if (document.is_array())
        compare(outcomeOf<std::vector<X>>([&] { return readList<X>(tape.root()); }),
            outcomeOf<std::vector<X>>([&] { return readList<X>(document); }), std::string(name) + " list");
}

// The oracle of ApiResponseHandler::handleListResponse for a successful
// reply: its records read from the decoded document, as the client read
// them before it had the tape.
template<class T> FailureOr<std::vector<T>> oracleList(const RestResponse &reply, const QString &jsonPath)
{
    const Json decoded = ApiResponseHandler::decode(reply);
    // A body that is itself an array is taken as the list and `jsonPath` is ignored; the path is
    // followed only inside an object.
    const Json *value = decoded.is_object() ? ApiResponseHandler::nestedValue(decoded, jsonPath) : &decoded;
    // A missing path or a value of another kind is a returned failure, while a bad element below
    // throws. ListResult holds the first and outcomeOf() catches the second.
    if (!value || !value->is_array())
        return ParsingFailure(QStringLiteral("Expected a list but received something else"));
    std::vector<T> records;
    for (const Json &element : *value) {
        // For [{}, 3] the second element throws and the whole list is lost. The wording matters,
        // since compare() matches error texts exactly.
        if (!element.is_object())
            throw JsonReadError({}, "a list element is " + std::string(kindName(element)) + ", not an object");
        records.push_back(T::fromJson(element));
    }
    return records;
}

// A list reading as something operator== compares.
template<class T> struct ListResult
{
    std::vector<T> records;
    std::optional<FailureKind> failure;
    QString message;

    explicit ListResult(FailureOr<std::vector<T>> result)
    {
        // Only a successful result may give up its value; after a failure `records` stays empty.
        if (result.isFailure()) {
            failure = result.failure().kind;
            message = result.failure().message;
        } else {
            records = result.takeValue();
        }
    }
    friend bool operator==(const ListResult &a, const ListResult &b)
    {
        return a.failure == b.failure && a.message == b.message && a.records == b.records;
    }
    // Compares the records' written form as well. A failure writes an empty text, its kind and
    // message being covered by operator==.
    friend std::string written(const ListResult &result) { return written(result.records); }
};

template<class T> void compareList(const RestResponse &reply, const char *path)
{
    const QString jsonPath = QString::fromLatin1(path);
    compare(outcomeOf<ListResult<T>>(
                [&] { return ListResult<T>(ApiResponseHandler::handleListResponse<T>(reply, jsonPath)); }),
        outcomeOf<ListResult<T>>([&] { return ListResult<T>(oracleList<T>(reply, jsonPath)); }),
        std::string("list at ") + path);
}

} // namespace

void checkRecordReadersAgree(std::string_view text)
{
    // A pointer, because the tape is built inside the lambda and has to outlive it for the record
    // checks below.
    std::unique_ptr<JsonTape> tape;
    Json document;
    const auto tapeRead = outcomeOf<bool>([&] {
        tape = std::make_unique<JsonTape>(std::string(text), kMaxJsonDepth);
        return true;
    });
    const auto documentRead = outcomeOf<bool>([&] {
        document = parseJsonLimited(text);
        return true;
    });
    compare(tapeRead, documentRead, "the text");
    // Testing the tape alone is enough: compare() has thrown unless both parsers accepted the text
    // or both refused it.
    if (!tape)
        return;
    // Every type is tried on the same text, so one input exercises successful readings and
    // refusals alike.
    compareRecord<UserModel>(*tape, document, "UserModel");
    compareRecord<UserGroup>(*tape, document, "UserGroup");
    compareRecord<CourseModel>(*tape, document, "CourseModel");
    compareRecord<RateType>(*tape, document, "RateType");
    compareRecord<ActiveSpecialOffer>(*tape, document, "ActiveSpecialOffer");
    compareRecord<Sales>(*tape, document, "Sales");
    compareRecord<Can>(*tape, document, "Can");
    compareRecord<CustomBadges>(*tape, document, "CustomBadges");
    compareRecord<Badge>(*tape, document, "Badge");
    compareRecord<Translations>(*tape, document, "Translations");
    compareRecord<PurchaseCourseModel>(*tape, document, "PurchaseCourseModel");
    compareRecord<ContentModel>(*tape, document, "ContentModel");
    compareRecord<ContentItem>(*tape, document, "ContentItem");
    compareRecord<NotificationModel>(*tape, document, "NotificationModel");
}

void checkListReadersAgree(const QString &body)
{
    const RestResponse reply { 200, body };
    // The same body is read at each path whether or not it has a list there, so the failures for
    // absent paths are compared as well.
    compareList<CourseModel>(reply, "data");
    compareList<CourseModel>(reply, "data.bundles");
    compareList<PurchaseCourseModel>(reply, "data.purchases");
    compareList<NotificationModel>(reply, "data.notifications");
    compareList<ContentModel>(reply, "data");
}

} // namespace merdiva

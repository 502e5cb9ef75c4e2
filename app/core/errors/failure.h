#pragma once

#include <QString>

#include <type_traits>
#include <utility>
#include <variant>

namespace merdiva {

enum class FailureKind {
    ServerFailure,
    ValidationFailure,
    AuthFailure,
    UpgradeRequiredFailure,
    UnknownFailure,
    ParsingFailure,
    NetworkFailure,
};

// Why a remote operation gave no value; `message` is what the user is shown.
struct Failure
{
    FailureKind kind = FailureKind::UnknownFailure;
    QString message;

    // "Failure(message: <message>)"
    [[nodiscard]] QString toString() const;

    friend bool operator==(const Failure &, const Failure &) = default;
};

// The kinds, so that call sites read as the failure they produce.
struct ServerFailure : Failure
{
    explicit ServerFailure(QString text)
        : Failure { FailureKind::ServerFailure, std::move(text) }
    {
    }
};
struct ValidationFailure : Failure
{
    explicit ValidationFailure(QString text)
        : Failure { FailureKind::ValidationFailure, std::move(text) }
    {
    }
};
struct AuthFailure : Failure
{
    explicit AuthFailure(QString text)
        : Failure { FailureKind::AuthFailure, std::move(text) }
    {
    }
};
struct UpgradeRequiredFailure : Failure
{
    explicit UpgradeRequiredFailure(QString text)
        : Failure { FailureKind::UpgradeRequiredFailure, std::move(text) }
    {
    }
};
struct UnknownFailure : Failure
{
    explicit UnknownFailure(QString text)
        : Failure { FailureKind::UnknownFailure, std::move(text) }
    {
    }
};
struct ParsingFailure : Failure
{
    explicit ParsingFailure(QString text)
        : Failure { FailureKind::ParsingFailure, std::move(text) }
    {
    }
};
struct NetworkFailure : Failure
{
    explicit NetworkFailure(QString text)
        : Failure { FailureKind::NetworkFailure, std::move(text) }
    {
    }
};

// The text of "noInternet", translated once, at the first use, in the locale
// then in use.
[[nodiscard]] const QString &noInternetConnection();
// The text of "unexpectedError", translated once, at the first use.
[[nodiscard]] const QString &unexpectedFailureMessage();

[[noreturn]] void failureOrMisuse(const char *what);

// The result of a remote operation: a Failure or a value, never both.
// FailureOr<void> carries no value on success.
template<class T> class [[nodiscard]] FailureOr
{
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    FailureOr() requires std::is_void_v<T> : m_state(std::in_place_index<1>) { }
    FailureOr(Failure failure)
        : m_state(std::in_place_index<0>, std::move(failure))
    {
    }
    FailureOr(Value value) requires(!std::is_void_v<T>)
        : m_state(std::in_place_index<1>, std::move(value))
    {
    }

    [[nodiscard]] bool isFailure() const { return m_state.index() == 0; }
    [[nodiscard]] bool hasValue() const { return m_state.index() == 1; }

    // Reading the side that is not there is a programming error.
    [[nodiscard]] const Failure &failure() const
    {
        if (!isFailure())
            failureOrMisuse("failure() of a FailureOr that holds a value");
        return std::get<0>(m_state);
    }
    [[nodiscard]] const Value &value() const
    {
        if (isFailure())
            failureOrMisuse("value() of a FailureOr that holds a failure");
        return std::get<1>(m_state);
    }
    [[nodiscard]] Value takeValue()
    {
        if (isFailure())
            failureOrMisuse("takeValue() of a FailureOr that holds a failure");
        return std::move(std::get<1>(m_state));
    }

    // One branch for the failure, one for the value.
    template<class OnFailure, class OnValue> decltype(auto) fold(OnFailure &&onFailure, OnValue &&onValue) const
    {
        if (isFailure())
            return std::forward<OnFailure>(onFailure)(std::get<0>(m_state));
        if constexpr (std::is_void_v<T>)
            return std::forward<OnValue>(onValue)();
        else
            return std::forward<OnValue>(onValue)(std::get<1>(m_state));
    }

private:
    std::variant<Failure, Value> m_state;
};

} // namespace merdiva

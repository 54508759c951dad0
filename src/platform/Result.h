#pragma once
// A value or an error message that must be looked at. Used wherever data, files or the
// network can fail; rules code never throws at the player.
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tessmoor {

struct Error {
    std::string message;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(data_); }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok() && "Result::value() on an error");
        return std::get<T>(data_);
    }
    const T& value() const& {
        assert(ok() && "Result::value() on an error");
        return std::get<T>(data_);
    }
    T&& value() && {
        assert(ok() && "Result::value() on an error");
        return std::get<T>(std::move(data_));
    }
    const std::string& error() const {
        assert(!ok() && "Result::error() on a value");
        return std::get<Error>(data_).message;
    }

private:
    std::variant<T, Error> data_;
};

// A result without a value.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)) {}
    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const {
        assert(!ok() && "Result::error() on success");
        return *error_;
    }

private:
    std::optional<std::string> error_;
};

} // namespace tessmoor

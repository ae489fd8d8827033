// What an operation that can fail hands back: its value when it succeeded,
// otherwise why it did not. Every such operation of the program answers
// this way, so a caller always finds the reason in the same place.
#pragma once
#include <optional>
#include <utility>

// The value of an operation that has nothing to give but its success.
struct Done {};

template <class T, class Why>
class [[nodiscard]] Result {
public:
    // A success, from its value.
    Result(T value) : value_(std::move(value)) {}   // NOLINT(google-explicit-constructor)
    static Result failed(Why why) {
        Result result;
        result.why_ = std::move(why);
        return result;
    }

    bool ok() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    // Why it failed; meaningful only when !ok().
    const Why& why() const { return why_; }

private:
    Result() = default;
    std::optional<T> value_;
    Why why_{};
};

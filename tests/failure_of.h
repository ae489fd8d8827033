// A result's reason for failing, or none when it succeeded: what the tests
// compare an operation's outcome with.
#pragma once
#include <optional>

#include "text/result.h"

template <class T, class Why>
std::optional<Why> failure_of(const Result<T, Why>& result) {
    if (result.ok()) return std::nullopt;
    return result.why();
}

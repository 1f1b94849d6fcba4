// Waiting for something another process does: a condition polled until it
// holds or a time limit has passed.
#pragma once

#include <chrono>
#include <functional>

namespace dirlume {

// Generous enough for a sanitizer build on a busy machine; a normal wait
// ends as soon as its condition holds.
inline constexpr std::chrono::milliseconds patientWait{20000};

// Polls `condition` until it holds or `limit` has passed; true if it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = patientWait);

}  // namespace dirlume

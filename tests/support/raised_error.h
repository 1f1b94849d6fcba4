// The number of the RunError an action raises, for tests of failures.
#pragma once

#include <functional>

#include "errors/run_error.h"

namespace dirlume {

// 0 when `action` raises no RunError.
inline int errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.number();
  }
  return 0;
}

}  // namespace dirlume

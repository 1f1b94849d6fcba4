/*
 * Polls a condition every 20 ms up to a steady-clock deadline, then asks once more, so a zero
 * limit still checks it.
 */
#include "support/wait_until.h"

#include <thread>

namespace dirlume {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

}  // namespace dirlume

// Fuzzing the build's state file, which anyone who can write the output
// folder may change: any bytes read as a state never crash the reader, and
// what it reads is written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/build_state.h"
#include "fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dirlume;
  const BuildState state = parseState(std::string_view(reinterpret_cast<const char*>(data), size));
  const BuildState again = parseState(stateText(state));
  fuzz::require(again == state, "a state read, written and read again is the same");
  for (const auto& [name, record] : state.areas) {
    fuzz::require(!name.empty() && !record.page.empty(), "an area and its page have names");
    fuzz::require(record.summary.files >= 0 && record.summary.totalBytes >= 0, "counts are not negative");
  }
  return 0;
}

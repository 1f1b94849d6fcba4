// Fuzzing the build's state file, which anyone who can write the output
// folder may change. Any bytes read as a state never crash the reader, and
// what it reads is written back and read again unchanged. And a valid
// state, made from the input, is read back as it was written, while the
// same state with a few bytes of it changed or cut off is not read at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/build_state.h"
#include "fuzz_require.h"

namespace {

using namespace dirlume;

// The input taken a piece at a time; zeros once it runs out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
  }
  std::int64_t number() {
    std::int64_t value = 0;
    for (int at = 0; at < 4; ++at) value = value * 256 + byte();
    return value;
  }
  // A text of up to 15 bytes, without the tabs and line ends no field holds.
  std::string text(bool nonEmpty) {
    std::string made;
    for (int length = byte() % 16; length > 0 && !rest_.empty(); --length) {
      const char next = static_cast<char>(byte());
      if (next != '\t' && next != '\n') made += next;
    }
    if (nonEmpty && made.empty()) made = "a";
    return made;
  }
  std::optional<CalendarDate> date() {
    const int year = 1980 + byte() % 60;
    const int month = 1 + byte() % 12;
    const int day = 1 + byte() % 28;
    return CalendarDate{year, month, day};
  }

 private:
  std::string_view rest_;
};

BuildState stateOf(Input& input) {
  BuildState state;
  if (input.byte() % 2 == 1) state.built = input.date();
  for (int board = input.byte() % 3; board > 0; --board) {
    state.boardFiles[input.text(true)] = {input.number(), input.number()};
  }
  for (int areas = input.byte() % 4; areas > 0; --areas) {
    AreaRecord record;
    record.page = input.text(true);
    record.summary = {input.number(), input.number(), input.byte() % 2 == 1 ? input.date() : std::nullopt};
    record.stamp = {input.number(), input.number()};
    if (input.byte() % 2 == 1) record.convertedFor = input.date();
    if (input.byte() % 2 == 1) record.enoughBefore = input.date();
    if (input.byte() % 2 == 1) {
      record.listing = FileStamp{input.number(), input.number(), input.number(), input.number()};
    }
    for (int files = input.byte() % 4; files > 0; --files) {
      FileRecord file;
      file.name = input.text(false);
      file.link = input.text(false);
      if (input.byte() % 2 == 1) file.size = input.number();
      file.date = input.date();
      file.offline = input.byte() % 2 == 1;
      file.anchor = input.text(false);
      file.page = 1 + input.byte() % 8;
      for (int lines = input.byte() % 3; lines > 0; --lines) file.description.push_back(input.text(false));
      record.recent.push_back(std::move(file));
    }
    state.areas[input.text(true)] = std::move(record);
  }
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const StateReading read = parseState(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::require(read.problem != StateProblem::none || read.state == parseState(stateText(read.state)).state,
                "a state read, written and read again is the same");
  fuzz::require(read.problem == StateProblem::none || read.state == BuildState{}, "a state not read tells nothing");
  for (const auto& [name, record] : read.state.areas) {
    fuzz::require(!name.empty() && !record.page.empty(), "an area and its page have names");
    fuzz::require(record.summary.files >= 0 && record.summary.totalBytes >= 0, "counts are not negative");
  }

  Input input(data, size);
  const BuildState made = stateOf(input);
  const std::string text = stateText(made);
  const StateReading again = parseState(text);
  fuzz::require(again.problem == StateProblem::none && again.state == made, "a valid state is read as written", text);

  // Up to four bytes in a row changed (a change CRC-32 always finds), or
  // the text cut short.
  std::string mutated = text;
  const std::size_t at = static_cast<std::size_t>(input.number()) % text.size();
  const int kind = input.byte() % 5;
  if (kind == 0) {
    mutated.resize(at);
  } else {
    for (int count = 0; count < kind && at + static_cast<std::size_t>(count) < mutated.size(); ++count) {
      mutated[at + static_cast<std::size_t>(count)] = static_cast<char>(input.byte());
    }
  }
  if (mutated != text) {
    const StateReading damaged = parseState(mutated);
    fuzz::require(damaged.problem != StateProblem::none && damaged.state == BuildState{},
                  "a state changed in a few bytes is not read", mutated);
  }
  return 0;
}

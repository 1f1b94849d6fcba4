// Fuzzing every layout reader: any bytes as a listing, read by each layout
// of the table in turn, must give well-formed events (the banner first, a
// record opened before its description lines and closed before the next
// record, a heading or the end; fields that agree with each other) and no
// error but 62 or 5; and each line read as a PCBoard file line gives the
// same fields by the reader's short way for the plain shape and by its
// general rules, and by a reader told one line after another.
//
// Input layout: byte 0 picks the header count (0 to 3) and the date order,
// byte 1 the most
// bytes one read of the source delivers (0: all at once); the rest is the
// listing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "errors/run_error.h"
#include "fuzz_require.h"
#include "listing/continuation_rule.h"
#include "listing/layouts.h"
#include "listing/listing_lines.h"
#include "listing/listing_reader.h"
#include "listing/pcboard_reader.h"
#include "listing/reading_rules.h"
#include "listing/synchronet_json_reader.h"
#include "text/charsets.h"

namespace {

using dirlume::fuzz::require;

class ChunkedSource final : public dirlume::ByteSource {
 public:
  ChunkedSource(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, chunk_, bytes_.size()});
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

// Every text an event hands over is read whole, so that one that does not
// live through its event is caught by AddressSanitizer.
std::size_t touch(std::string_view text) {
  std::size_t sum = 0;
  for (char c : text) sum += static_cast<unsigned char>(c);
  return sum;
}

class EventRules final : public dirlume::ListingEvents {
 public:
  void bannerLine(std::string_view line) override {
    require(!bannerEnded_, "banner lines before the banner's end");
    touched_ += touch(line);
  }
  void bannerEnd() override {
    require(!bannerEnded_, "one banner end");
    bannerEnded_ = true;
  }
  void fileStart(const dirlume::ListedFile& file) override {
    require(bannerEnded_, "a file after the banner");
    require(!inRecord_, "a file starts with no record open");
    inRecord_ = true;
    ++files;
    touched_ += touch(file.name) + touch(file.size) + touch(file.date) + touch(file.description);
    if (file.listed) {
      require(dirlume::isCalendarDay(file.listed->year, file.listed->month, file.listed->day), "a listed date is a day");
    }
    if (file.bytes) require(*file.bytes >= 0, "no size below 0", 0, *file.bytes);
    if (file.downloads) require(*file.downloads >= 0, "no download count below 0", 0, *file.downloads);
  }
  void descriptionLine(std::string_view text) override {
    require(inRecord_, "a description line within a record");
    touched_ += touch(text);
  }
  void fileEnd() override {
    require(inRecord_, "a file ends only when one is open");
    inRecord_ = false;
  }
  void heading(std::string_view line) override {
    require(bannerEnded_, "a heading after the banner");
    require(!inRecord_, "a heading never inside a record");
    touched_ += touch(line);
  }

  bool inRecord() const { return inRecord_; }
  long long files = 0;

 private:
  bool bannerEnded_ = false;
  bool inRecord_ = false;
  std::size_t touched_ = 0;
};

// The fields of each file a PCBoard reader tells, as its record holds them
// at the time.
class FileFields final : public dirlume::ListingEvents {
 public:
  void fileStart(const dirlume::ListedFile& file) override { last = file; }
  std::optional<dirlume::ListedFile> last;
};

bool sameFields(const dirlume::ListedFile& one, const dirlume::ListedFile& other) {
  return one.name == other.name && one.size == other.size && one.date == other.date &&
         one.description == other.description && one.bytes == other.bytes && one.listed == other.listed &&
         one.offline == other.offline && one.markedNew == other.markedNew && one.downloads == other.downloads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const float headerLines = static_cast<float>(data[0] % 4);
  constexpr dirlume::DateOrder orders[] = {dirlume::DateOrder::mdy, dirlume::DateOrder::dmy, dirlume::DateOrder::ymd};
  // The rest of the first byte picks the FILES.BBS continuation mark and a
  // column from nothing to a few past the usual ones.
  constexpr dirlume::ContinuationMark marks[] = {dirlume::ContinuationMark::any, dirlume::ContinuationMark::blank,
                                                 dirlume::ContinuationMark::bar, dirlume::ContinuationMark::plus};
  // The second byte is the size of the pieces the listing comes in, and
  // picks the charset.
  const auto charset = static_cast<dirlume::Charset>(data[1] % dirlume::charsetNames.size());
  const dirlume::ReadingRules rules{orders[(data[0] / 4) % 3],
                                    {marks[(data[0] / 12) % 4], static_cast<std::size_t>(data[0] / 48)}, charset};
  const std::size_t chunk = data[1] == 0 ? std::numeric_limits<std::size_t>::max() : data[1];
  const std::string_view listing(reinterpret_cast<const char*>(data) + 2, size - 2);
  for (const std::string& name : dirlume::listingLayoutNames()) {
    const auto layout = dirlume::listingLayoutNamed(name);
    require(layout.has_value(), "every layout name names its layout", name);
    EventRules events;
    const std::unique_ptr<dirlume::ListingLines> reader = dirlume::layoutReader(*layout, events, rules);
    dirlume::ListingReader lines(std::make_unique<ChunkedSource>(listing, chunk));
    try {
      dirlume::readListingLines(lines, headerLines, *reader);
    } catch (const dirlume::RunError& raised) {
      require(raised.number() == dirlume::inputPastEnd || raised.number() == dirlume::illegalFunctionCall,
              "only errors 62 and 5", dirlume::inputPastEnd, raised.number());
      continue;
    }
    require(!events.inRecord(), "no record open at the end", name);
  }

  // Each line read as a PCBoard file line the short way and by the general
  // rules alone: the same fields. And the same again from a reader told the
  // lines one after the other, whose one record serves them all.
  FileFields told;
  dirlume::EventFanOut toldFanOut;
  toldFanOut.add(told);
  dirlume::PcboardReader inTurn(toldFanOut, rules);
  inTurn.headerEnd();
  const dirlume::ColumnUnit readerUnit = dirlume::columnUnitOf(rules);
  std::string expanded;
  for (std::string_view rest = listing; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    told.last.reset();
    inTurn.bodyLine(line);
    const std::string_view expandedLine = dirlume::expandTabs(line, expanded, readerUnit);
    if (dirlume::classifyPcboardLine(expandedLine, rules.dateOrder, readerUnit) == dirlume::PcboardLine::file) {
      require(told.last.has_value() &&
                  sameFields(*told.last, dirlume::pcboardFile(expandedLine, rules.dateOrder, readerUnit)),
              "a reader's file has the fields of its line alone", line);
    } else {
      require(!told.last.has_value(), "a file only from a file line", line);
    }
    for (const dirlume::ColumnUnit unit : {dirlume::ColumnUnit::byte, dirlume::ColumnUnit::utf8Character}) {
      const std::optional<dirlume::ListedFile> byRules = dirlume::pcboardFileByRules(line, rules.dateOrder, unit);
      const dirlume::PcboardLine kind = dirlume::classifyPcboardLine(line, rules.dateOrder, unit);
      if (kind == dirlume::PcboardLine::omitted) continue;
      require((kind == dirlume::PcboardLine::file) == byRules.has_value(), "a file line both ways", line);
      if (!byRules) continue;
      require(sameFields(dirlume::pcboardFile(line, rules.dateOrder, unit), *byRules), "the same fields both ways",
              line);
    }
  }

  // The start of a JSON list cut anywhere.
  EventRules cutEvents;
  dirlume::SynchronetJsonReader cutList(cutEvents, rules, dirlume::JsonListEnd::mayBeCut);
  cutList.headerEnd();
  cutList.bodyLine(listing);
  cutList.end();
  require(!cutEvents.inRecord(), "no record open at the end of a cut list", "synchronet-json");

  // The layout found from the listing's start.
  std::unique_ptr<dirlume::ByteSource> source = std::make_unique<ChunkedSource>(listing, chunk);
  const dirlume::Reading reading =
      dirlume::chooseReading({std::nullopt, std::nullopt, rules.continuation, charset}, source, headerLines);
  require(dirlume::listingLayoutNamed(dirlume::nameOf(reading.layout)).has_value(), "a layout found is a layout",
          "auto");
  return 0;
}

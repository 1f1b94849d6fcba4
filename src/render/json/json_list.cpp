#include "render/json/json_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "render/file_records.h"
#include "render/json/json_digits.h"
#include "render/json/json_listing_text.h"
#include "render/json/json_text.h"
#include "render/json/listing_json.h"
#include "render/link_address.h"
#include "render/page_numbers.h"
#include "render/row_ids.h"

namespace dirlume {
namespace {

// The longest whole number a list holds, in decimal with its sign.
constexpr std::size_t longestNumber = std::numeric_limits<std::int64_t>::digits10 + 2;

// One file's line as it is made, before it goes into the list in one
// write: its room kept from file to file. Its text is trimmed in place,
// which the list's own buffer cannot be once written out.
class LineRoom {
 public:
  // At least `bytes` of room after what is written.
  char* room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return bytes_.get() + size_;
  }
  void wroteTo(char* end) { size_ = static_cast<std::size_t>(end - bytes_.get()); }
  // A fixed text: copied with its size known when compiled.
  template <std::size_t size>
  void append(const char (&text)[size]) {
    constexpr std::size_t length = size - 1;
    char* at = room(length);
    std::memcpy(at, text, length);
    wroteTo(at + length);
  }
  void append(std::string_view text) {
    char* at = room(text.size());
    std::memcpy(at, text.data(), text.size());
    wroteTo(at + text.size());
  }
  void appendNumber(std::int64_t number) {
    char* at = room(longestNumber);
    wroteTo(std::to_chars(at, at + longestNumber, number).ptr);
  }
  void appendOptionalNumber(const std::optional<std::int64_t>& number) {
    if (number) {
      appendNumber(*number);
    } else {
      append("null");
    }
  }
  std::string_view text() const { return {bytes_.get(), size_}; }
  std::size_t size() const { return size_; }
  // Back to the first `size` bytes.
  void cut(std::size_t size) { size_ = size; }
  void clear() { size_ = 0; }

 private:
  void grow(std::size_t bytes) {
    const std::size_t capacity = std::max(capacity_ * 2, size_ + bytes);
    auto grown = std::make_unique<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The list, written from the listing's events as they come: every text
// read from the listing's bytes through the tables of its charset straight
// into the file's line, the link encoded once. Beside a modern page each
// file links to its row there; the id of the row is whole only at the
// file's end, so what follows the link is held until then.
class JsonList final : public ListingOutput, ListingEvents {
 public:
  // Only the rows of a modern page have ids to link to.
  JsonList(OutputWriter& list, const PageSettings& settings)
      : list_(list),
        settings_(settings),
        text_(settings.charset),
        linkNames_(settings.linkCase, settings.charset),
        diskLinkNames_(LinkCase::asIs, settings.charset),
        linkStart_(std::string("\",\"link\":\"").append(encodedLinkPrefix(settings.fileLinkPrefix))),
        permalinks_(settings.format == OutputFormat::modern && !settings.listPage.empty()) {
    std::copy_n(linkStart_.begin(), std::min(linkStart_.size(), linkStartBlock), linkStartBlock_.begin());
    if (settings.disk) {
      for (const DiskFile& file : settings.disk->files) onDisk_.emplace(file.name, &file);
    }
  }

  void start() override {
    list_.writeText(areaJsonStart(AreaHeading{settings_.listName, settings_.pageTitle, settings_.listPage}));
  }
  ListingEvents* events() override { return this; }
  bool linksToRows() const override { return permalinks_; }
  void takeRowIds(const std::string& rowId) override { rowId_ = &rowId; }
  void finish(const ListingSummary& summary) override { list_.writeText(areaJsonEnd(summary)); }

  // A listed file's line is put straight into the list's buffer, each
  // event's part in one room: the fixed keys copied with their sizes known
  // when compiled, the texts through the tables.
  void fileStart(const ListedFile& file) override {
    const DiskFile* onDisk = nullptr;
    if (!file.diskName.empty()) {
      const auto found = onDisk_.find(file.diskName);
      if (found != onDisk_.end() && found->second->archive) onDisk = found->second;
    }
    if (onDisk != nullptr) {
      archive_.clear();
      appendArchiveJson(archive_, archiveRecord(*onDisk->archive, settings_.charset));
    }
    const bool linked = !file.offline && !file.unavailable && !file.name.empty();
    // The name as the files folder spells it, when the area has one.
    const bool asOnDisk = !file.diskName.empty();
    const std::string_view linkName = asOnDisk ? file.diskName : file.name;
    const std::size_t bound = fixedKeysRoom + JsonListingText::room(file.name.size()) +
                              std::max(linkStart_.size(), linkStartBlock) +
                              LinkNames::room(linkName.size()) + JsonListingText::room(file.date.size()) +
                              file.sha256.size() + (onDisk != nullptr ? archive_.size() : 0) +
                              JsonListingText::room(file.description.size());
    char* at = openPart(bound);
    at = first_ ? put(at, "{\"name\":\"") : put(at, ",{\"name\":\"");
    first_ = false;
    at = text_.writeText(at, file.name, PlainBlanks::bothEnds);
    if (linked) {
      if (linkStart_.size() <= linkStartBlock) {
        // The whole block, whose size is known when compiled; the room allows it.
        std::memcpy(at, linkStartBlock_.data(), linkStartBlock);
        at += linkStart_.size();
      } else {
        at = put(at, linkStart_);
      }
      at = (asOnDisk ? diskLinkNames_ : linkNames_).put(at, linkName);
      *at++ = '"';
    } else {
      at = put(at, "\",\"link\":null");
    }
    if (permalinks_) at = holdRest(at, file.name, bound);
    at = put(at, ",\"size\":");
    if (file.bytes) {
      at = std::to_chars(at, at + longestNumber, *file.bytes).ptr;
    } else {
      at = put(at, "null");
    }
    at = put(at, ",\"date\":");
    if (file.listed) {
      *at++ = '"';
      at = putIsoDate(at, *file.listed);
      *at++ = '"';
    } else {
      at = put(at, "null");
      // A date that is no date is kept as the listing writes it.
      if (!file.offline) {
        char* const before = at;
        at = put(at, ",\"listedDate\":\"");
        char* const textStart = at;
        at = text_.writeText(at, file.date, PlainBlanks::bothEnds);
        at = at == textStart ? before : put(at, "\"");
      }
    }
    if (file.offline) {
      at = put(at, ",\"offline\":true");
    } else {
      at = put(at, ",\"offline\":false");
    }
    if (file.unavailable) at = put(at, ",\"available\":false");
    // Hex digits: nothing to escape.
    if (!file.sha256.empty()) {
      at = put(at, ",\"sha256\":\"");
      at = put(at, file.sha256);
      *at++ = '"';
    }
    if (onDisk != nullptr) at = put(at, archive_);
    if (file.markedNew) at = put(at, ",\"new\":true");
    if (file.downloads) {
      at = put(at, ",\"downloads\":");
      at = std::to_chars(at, at + longestNumber, *file.downloads).ptr;
    }
    at = put(at, ",\"description\":[");
    lines_ = 0;
    // An empty first line is no line.
    closePart(putLine(at, file.description, PlainBlanks::bothEnds, false));
  }

  // A line after a "|" keeps its indent.
  void descriptionLine(std::string_view text) override {
    closePart(putLine(openPart(lineRoom + JsonListingText::room(text.size())), text, PlainBlanks::trailing, true));
  }

  void fileEnd() override {
    if (!permalinks_) {
      list_.writeText("]}\n");
      return;
    }
    holding_ = false;
    const std::size_t page = pageOfFile(files_++, settings_.pageFiles);
    if (page != permalinkPage_) {
      // The page and "#" escaped once a page; the ids need no escaping. A
      // row on a numbered page after the first is on a page of its own name.
      std::string target = page > 1 ? numberedPageName(settings_.listPage, page) : settings_.listPage;
      permalinkStart_ = jsonString(target.append(1, '#'));
      permalinkStart_.pop_back();
      permalinkPage_ = page;
    }
    if (rowId_ == nullptr) ids_->suffix();
    const std::string& id = rowId_ != nullptr ? *rowId_ : ids_->id();
    char* at = openPart(permalinkRoom + permalinkStart_.size() + id.size() + held_.size());
    at = put(at, ",\"permalink\":");
    at = put(at, permalinkStart_);
    at = put(at, id);
    *at++ = '"';
    at = put(at, held_.text());
    closePart(put(at, "]}\n"));
  }

 private:
  // The most the fixed keys of a file's line, its numbers and its quotes
  // take, and those of one description line.
  static constexpr std::size_t fixedKeysRoom = 256;
  static constexpr std::size_t lineRoom = 4;
  // The key of a permalink, its closing quote, and the file's end.
  static constexpr std::size_t permalinkRoom = 32;

  // Ends the part of the file's line written so far, and gives room of
  // `bytes` for the rest, held until the file's end; its name gives the
  // row's id where no page gives it.
  char* holdRest(char* at, std::string_view name, std::size_t bytes) {
    closePart(at);
    if (rowId_ == nullptr) {
      if (!ids_) ids_.emplace();
      ownName_.resize(JsonListingText::room(name.size()));
      char* const end = plainText_.writeText(ownName_.data(), name, PlainBlanks::bothEnds);
      ownName_.resize(static_cast<std::size_t>(end - ownName_.data()));
      ids_->prepare(ownName_);
    }
    held_.clear();
    holding_ = true;
    return held_.room(bytes);
  }

  // Room of at least `bytes` for one event's part of a file's line: in the
  // list's own buffer, or for a part that may be longer than that (a line
  // of tens of thousands of bytes) in a room of its own, written out when
  // closed.
  char* openPart(std::size_t bytes) {
    if (holding_) return held_.room(bytes);
    staged_ = bytes > OutputWriter::bufferSize;
    if (staged_) {
      line_.clear();
      return line_.room(bytes);
    }
    return list_.room(bytes);
  }
  void closePart(char* end) {
    if (holding_) {
      held_.wroteTo(end);
    } else if (staged_) {
      line_.wroteTo(end);
      list_.writeText(line_.text());
    } else {
      list_.wrote(end);
    }
  }
  template <std::size_t size>
  static char* put(char* at, const char (&text)[size]) {
    constexpr std::size_t length = size - 1;
    std::memcpy(at, text, length);
    return at + length;
  }
  static char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }

  // One description line as a string of the array at `at`; an empty one
  // only when `keepEmpty` says. The end.
  char* putLine(char* at, std::string_view text, PlainBlanks trim, bool keepEmpty) {
    char* const before = at;
    if (lines_ == 0) {
      *at++ = '"';
    } else {
      at = put(at, ",\"");
    }
    char* const textStart = at;
    at = text_.writeText(at, text, trim);
    if (at == textStart && !keepEmpty) return before;
    *at++ = '"';
    ++lines_;
    return at;
  }

  OutputWriter& list_;
  const PageSettings& settings_;
  const JsonListingText text_;
  const LinkNames linkNames_;      // of a listed name, in the link case
  const LinkNames diskLinkNames_;  // of a name as the files folder spells it
  // What comes between the name and the encoded name of a link: the key and
  // the link prefix, encoded once, and the same in a block of fixed size
  // when it fits.
  static constexpr std::size_t linkStartBlock = 64;
  const std::string linkStart_;
  std::array<char, linkStartBlock> linkStartBlock_{};
  // Whether each file links to its row on the page: only beside a modern
  // page in a board.
  const bool permalinks_;
  const std::string* rowId_ = nullptr;  // the page's, when one gives them
  std::optional<RowIds> ids_;           // made here when none does
  const JsonListingText plainText_{settings_.charset, TextEscapes::none};  // of a name its id is made of
  std::string ownName_;                 // the open file's, for its id
  std::string permalinkStart_;  // "PAGE#, escaped, with its opening quote
  std::size_t permalinkPage_ = 0;  // the page it is of
  std::size_t files_ = 0;          // told so far
  LineRoom held_;        // what follows the open file's link, until its end
  bool holding_ = false;  // what is written goes into held_
  std::unordered_map<std::string_view, const DiskFile*> onDisk_;  // the files folder's, by name
  LineRoom line_;
  std::string archive_;    // the open file's archive, when it is one
  std::size_t lines_ = 0;  // description lines of the open file so far
  bool first_ = true;
  bool staged_ = false;  // the open part is in line_, not in the list's buffer
};

}  // namespace

std::unique_ptr<ListingOutput> jsonList(OutputWriter& list, const PageSettings& settings) {
  return std::make_unique<JsonList>(list, settings);
}

}  // namespace dirlume

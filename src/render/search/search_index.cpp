/*
 * Builds the script files of the board's search, each one call of dirlumeSearch: shards of
 * records, shards of words, and a list of areas that ties them together. SearchIndexMaker numbers
 * the areas as they are added, files their words in SearchWordTable under those numbers and joins
 * their columns into record shards, which takeRecords() hands out unpacked. close() must follow
 * the last add(), as it puts a shard still open among the records and in the list that
 * areasScript() writes. searchIndexFiles() reads that list back to tell which files an index has,
 * so writer and reader must keep to one form.
 */
#include "render/search/search_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "render/json/json_text.h"
#include "render/search/search_packing.h"
#include "render/search/search_words.h"

namespace dirlume {
namespace {

// A word shard's text is "word files,word files", with ';' between the areas inside one word's
// files. Nothing escapes these three, so a word that held a blank or a comma would be split in the
// wrong place.
constexpr char wordEnd = ' ';
constexpr char entryEnd = ',';
constexpr char areaEnd = ';';

// The call of a script: its name, then its data as it is (JSON) or as a
// string that needs no escaping but of the line and paragraph separators
// U+2028 and U+2029, which older scripts read as line ends.
std::string scriptOf(std::string_view name, std::string_view data, bool asString) {
  constexpr std::string_view separatorStart = "\xE2\x80";
  constexpr char lineSeparatorEnd = '\xA8';
  constexpr char paragraphSeparatorEnd = '\xA9';
  std::string script = "dirlumeSearch(";
  script.reserve(data.size() + name.size() + 24);
  appendJsonString(script, name);
  script += asString ? ",\"" : ",";
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t next = data.find(separatorStart, at);
    // The two bytes stand at the very end with no third to look at, so the rest is copied as it
    // is; going on would read past the data.
    if (next == std::string_view::npos || next + 2 >= data.size()) {
      script.append(data.substr(at));
      break;
    }
    script.append(data.substr(at, next - at));
    if (data[next + 2] == lineSeparatorEnd || data[next + 2] == paragraphSeparatorEnd) {
      script += data[next + 2] == lineSeparatorEnd ? "\\u2028" : "\\u2029";
    } else {
      // Another character that begins with the same two bytes, such as U+2013 (E2 80 93), is
      // copied whole.
      script.append(data.substr(next, 3));
    }
    at = next + 3;
  }
  return script.append(asString ? "\");\n" : ");\n");
}

std::uint32_t nameHash(std::string_view name) { return searchWordHash(name); }

// A shard of records: whole areas one after the other, or a part of an
// area of more than searchRowsPerShard rows.
struct RecordShard {
  std::size_t firstArea = 0;
  std::size_t part = 0;  // of the first area, when it is parted
  std::size_t areaCount = 0;
  std::size_t rows = 0;
};

std::string recordShardName(std::string_view firstArea, std::size_t part) {
  return std::string("r-").append(firstArea).append(1, '.').append(std::to_string(part));
}

// The byte where the `count`-th line from `from` on begins.
std::size_t linesOn(std::string_view text, std::size_t from, std::size_t count) {
  for (; count > 0; --count) {
    // A text with fewer lines than asked for gives its end, so the caller's range comes out short
    // or empty. For "a\nb\nc\n" from 0, two lines on is byte 4.
    if (from >= text.size()) return text.size();
    const void* end = std::memchr(text.data() + from, '\n', text.size() - from);
    if (end == nullptr) return text.size();
    from = static_cast<std::size_t>(static_cast<const char*>(end) - text.data()) + 1;
  }
  return from;
}

}  // namespace

// Numbers the words of the whole board in the order first met and holds
// each one's files, coded: the words' bytes in one block, and for each
// word a small entry that holds its files' text in place while it is
// short (most words of names are in one file), in a string of its own
// once it is longer.
class SearchWordTable {
 public:
  // Adds the rows of `word` in the area `area`, which comes after every
  // area the table has.
  void add(std::string_view word, std::uint32_t area, std::string_view rows) {
    const std::uint32_t hash = hashOf(word);
    // Taken only after find(), which may add an entry and so move all of them.
    Entry& entry = entries_[find(word, hash)];
    piece_.clear();
    // Both are asked because filesLength goes back to 0 once the files have moved to long_.
    if (entry.filesLength > 0 || entry.longFiles > 0) {
      piece_ += areaEnd;
      // Later areas are written as the step from the one before: a word in areas 3 and 7 holds the
      // number 3, then ';' and the number 4. This is why areas must come in rising order; a
      // smaller one would wrap round.
      appendSearchNumber(piece_, area - entry.area);
    } else {
      appendSearchNumber(piece_, area);
    }
    piece_.append(rows);
    entry.area = area;
    if (entry.longFiles == 0 && entry.filesLength + piece_.size() <= sizeof(entry.files)) {
      std::copy(piece_.begin(), piece_.end(), entry.files + entry.filesLength);
      entry.filesLength = static_cast<std::uint8_t>(entry.filesLength + piece_.size());
      return;
    }
    // The first piece that does not fit moves what is in place to a string of its own. With 10
    // bytes held, a piece of 4 still fits the 14, while one of 5 moves them all.
    if (entry.longFiles == 0) {
      long_.emplace_back(entry.files, entry.filesLength);
      entry.longFiles = static_cast<std::uint32_t>(long_.size());
      entry.filesLength = 0;
    }
    long_[entry.longFiles - 1].append(piece_);
  }

  std::size_t size() const { return entries_.size(); }
  // The views that word() and files() give point into the table's own storage, so they hold only
  // until the next add().
  std::string_view word(std::uint32_t number) const {
    const Entry& entry = entries_[number];
    return std::string_view(chars_).substr(entry.charsAt, entry.length);
  }
  std::string_view files(std::uint32_t number) const {
    const Entry& entry = entries_[number];
    if (entry.longFiles > 0) return long_[entry.longFiles - 1];
    return std::string_view(entry.files, entry.filesLength);
  }
  // Each word shard's words, in the order first met.
  const std::vector<std::uint32_t>& inBucket(std::size_t bucket) const { return inBucket_[bucket]; }

 private:
  struct Entry {
    std::uint32_t charsAt = 0;
    std::uint32_t hash = 0;
    std::uint32_t area = 0;       // the last area it is in
    std::uint32_t longFiles = 0;  // its place in long_ plus one; 0 while its files are in place
    std::uint8_t length = 0;
    std::uint8_t filesLength = 0;
    char files[14] = {};
  };

  static std::uint32_t hashOf(std::string_view word) {
    const std::uint32_t hash = searchWordHash(word);
    // The slot is picked by the low bits alone, so the high bits are folded into them.
    return hash ^ (hash >> 15);
  }

  // The number of `word`, which is added when it is new.
  std::uint32_t find(std::string_view word, std::uint32_t hash) {
    // Grown before the look, so that the slot found stays right for a new word. At most half the
    // slots are ever taken (512 words in the first 1024), so each look meets a free slot and ends.
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) {
        // An entry holds the length in one byte and the place in four. A word of more than 255
        // bytes, or one that would take the block past 32 bits, throws before any of it is added.
        if (word.size() > std::numeric_limits<std::uint8_t>::max() ||
            chars_.size() > std::numeric_limits<std::uint32_t>::max() - word.size()) {
          throw std::length_error("the words of the board's search");
        }
        Entry& entry = entries_.emplace_back();
        entry.charsAt = static_cast<std::uint32_t>(chars_.size());
        entry.hash = hash;
        entry.length = static_cast<std::uint8_t>(word.size());
        chars_.append(word);
        const auto number = static_cast<std::uint32_t>(entries_.size() - 1);
        // The shard is chosen by the word's key, not by the word itself, so words that share a key
        // are in the same shard.
        inBucket_[searchBucket(searchKey(word))].push_back(number);
        slots_[slot] = number + 1;
        return number;
      }
      // The hashes are compared first, so the bytes of a word are read only when its hash is the
      // same.
      if (entries_[held - 1].hash == hash && this->word(held - 1) == word) return held - 1;
    }
  }

  void grow() {
    constexpr std::size_t firstSize = 1024;
    // The size starts at 1024 and doubles, so it stays a power of two, which the mask needs.
    std::vector<std::uint32_t> slots(std::max(firstSize, slots_.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t number = 0; number < entries_.size(); ++number) {
      // The kept hash is enough to place a word again, and as all words here differ, none needs
      // comparing.
      std::size_t slot = entries_[number].hash & mask;
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = number + 1;
    }
    slots_ = std::move(slots);
  }

  std::string chars_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // a word's number plus one; 0 for none
  std::vector<std::string> long_;
  std::array<std::vector<std::uint32_t>, searchBuckets> inBucket_;
  std::string piece_;  // kept for its room
};

namespace {

// An empty text fails, though std::all_of alone would pass it: "w-.js" is no word shard.
bool allOf(std::string_view text, bool (*keep)(char)) { return !text.empty() && std::all_of(text.begin(), text.end(), keep); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAreaNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' || c == '-';
}
// The dot is the one recordShardName() puts before the part.
bool isShardNameCharacter(char c) { return isAreaNameCharacter(c) || c == '.'; }

}  // namespace

std::size_t searchBucket(std::string_view key) {
  constexpr std::size_t step = 31;
  std::size_t bucket = 0;
  // The remainder is taken at every step, which keeps the number small and gives the same result
  // as taking it once at the end. The cast gives bytes above 127 the same value whether char is
  // signed or not.
  for (const char c : key) bucket = (bucket * step + static_cast<unsigned char>(c)) % searchBuckets;
  return bucket;
}

// Decided by the name alone, so such an area ends its shard whatever comes before it. An area
// added or grown elsewhere then moves the borders of shards only as far as the next such name.
bool endsSearchGroup(std::string_view name) { return nameHash(name) % searchGroupSpread == 0; }

std::string searchRecordScript(const SearchRecordText& records) {
  return scriptOf(records.name, packedText(records.text), true);
}

SearchIndexMaker::SearchIndexMaker() : words_(std::make_unique<SearchWordTable>()) {}
// Defined here, where SearchWordTable is complete, as deleting it through its pointer requires.
SearchIndexMaker::~SearchIndexMaker() = default;

void SearchIndexMaker::add(PreparedSearchArea area) {
  const auto number = static_cast<std::uint32_t>(areas_.size());
  // The name is copied, not moved, because the shard names and the group test below still need it.
  // The area's place in areas_ is the number its words are filed under.
  areas_.push_back({area.name, std::move(area.title), std::move(area.page), area.files, 0, 0, area.pageFiles});
  for (std::size_t word = 0; word < area.wordCount(); ++word) words_->add(area.word(word), number, area.posting(word));

  // Whole areas fill a shard until it holds searchRowsPerShard rows or an
  // area's name ends its group; a larger area is parted into shards of its own.
  const bool endsGroup = endsSearchGroup(area.name);
  if (area.files > searchRowsPerShard) {
    // The open shard is closed first, so that the parts get places in shards_ one after the other.
    // The area's shard is then that of its first part and its offset stays 0: row n is in the
    // shard n / searchRowsPerShard further on.
    closeShard();
    areas_.back().shard = shards_.size();
    // An area of two and a half times searchRowsPerShard gives two full parts and a half one; an
    // exact multiple leaves no empty part at the end.
    for (std::size_t part = 0; part * searchRowsPerShard < area.files; ++part) {
      const std::size_t rows = std::min(searchRowsPerShard, area.files - part * searchRowsPerShard);
      std::string text;
      // Each column is a text of one line a row, so a part takes the same range of lines from
      // every column, one column after the other as in closeShard().
      for (const std::string& values : area.columns) {
        const std::size_t from = linesOn(values, 0, part * searchRowsPerShard);
        text.append(values, from, linesOn(values, from, rows) - from);
      }
      addRecords(recordShardName(area.name, part), rows, std::move(text));
    }
    return;
  }
  if (open_.empty()) openRows_ = 0;
  // The open shard is not in shards_ yet, but this is the place it gets when closed, since nothing
  // else is added before it.
  areas_.back().shard = shards_.size();
  areas_.back().offset = openRows_;
  openRows_ += area.files;
  open_.push_back({std::move(area.name), std::move(area.columns)});
  // The limit is tested after the area is in, so a shard may go over it: one row short of full
  // plus an area of the full size makes 2 * searchRowsPerShard - 1 rows.
  if (openRows_ >= searchRowsPerShard || endsGroup) closeShard();
}

void SearchIndexMaker::closeShard() {
  if (open_.empty()) return;
  std::size_t bytes = 0;
  for (const OpenArea& area : open_) {
    for (const std::string& values : area.columns) bytes += values.size();
  }
  std::string text;
  text.reserve(bytes);
  // Column by column over all the areas, not area by area. With areas of 2 and 3 rows every column
  // takes 5 lines, and the second area's rows begin at its offset, 2, in each.
  for (std::size_t column = 0; column < searchColumnCount; ++column) {
    for (const OpenArea& area : open_) text.append(area.columns[column]);
  }
  addRecords(recordShardName(open_.front().name, 0), openRows_, std::move(text));
  open_.clear();
}

void SearchIndexMaker::addRecords(std::string name, std::size_t rows, std::string text) {
  // The name and row count stay for areasScript() after takeRecords() has let the text go. The
  // name is copied here before the next line moves it.
  shards_.emplace_back(name, rows);
  records_.push_back({std::move(name), std::move(text)});
}

// Leaves the maker with none, so each shard is given once, and a caller that takes them after
// every add() need not hold the whole board's text.
std::vector<SearchRecordText> SearchIndexMaker::takeRecords() { return std::exchange(records_, {}); }

void SearchIndexMaker::close() { closeShard(); }

std::vector<std::size_t> SearchIndexMaker::wordBuckets() const {
  std::vector<std::size_t> buckets;
  for (std::size_t bucket = 0; bucket < searchBuckets; ++bucket) {
    if (!words_->inBucket(bucket).empty()) buckets.push_back(bucket);
  }
  return buckets;
}

// Each shard's words in the order first met (the page looks at every word
// of a shard), which a change of one area keeps for the others.
std::string SearchIndexMaker::wordScript(std::size_t bucket) const {
  const std::vector<std::uint32_t>& members = words_->inBucket(bucket);
  std::size_t bytes = 0;
  // The 2 is for the blank after the word and the comma between entries.
  for (const std::uint32_t word : members) bytes += words_->word(word).size() + words_->files(word).size() + 2;
  std::string text;
  text.reserve(bytes);
  for (const std::uint32_t word : members) {
    if (!text.empty()) text += entryEnd;
    text.append(words_->word(word)).append(1, wordEnd).append(words_->files(word));
  }
  return scriptOf(std::string("w-").append(std::to_string(bucket)), text, true);
}

std::string SearchIndexMaker::areasScript() const {
  std::string list = "{\"areas\":[";
  for (std::size_t at = 0; at < areas_.size(); ++at) {
    // Read by position: name, title, page, files, shard, offset, pageFiles. searchIndexFiles()
    // takes the name from the first place, and the word shards mean an area by its place in this
    // list, so neither order may change alone.
    const AreaPlace& area = areas_[at];
    if (at > 0) list += ",\n";
    list += '[';
    appendJsonString(list, area.name);
    list += ',';
    appendJsonString(list, area.title);
    list += ',';
    appendJsonString(list, area.page);
    list.append(1, ',').append(std::to_string(area.files));
    list.append(1, ',').append(std::to_string(area.shard));
    list.append(1, ',').append(std::to_string(area.offset));
    list.append(1, ',').append(std::to_string(area.pageFiles)).append(1, ']');
  }
  list += "],\n\"shards\":[";
  for (std::size_t at = 0; at < shards_.size(); ++at) {
    if (at > 0) list += ',';
    list += '[';
    appendJsonString(list, shards_[at].first);
    list.append(1, ',').append(std::to_string(shards_[at].second)).append(1, ']');
  }
  list += "],\n\"buckets\":[";
  const std::vector<std::size_t> buckets = wordBuckets();
  for (std::size_t at = 0; at < buckets.size(); ++at) {
    if (at > 0) list += ',';
    list += std::to_string(buckets[at]);
  }
  list.append("],\n\"rows\":").append(std::to_string(searchRowsPerShard));
  list.append(",\"of\":").append(std::to_string(searchBuckets)).append("}");
  // Given as JSON, not as a string; the escapes scriptOf() writes for the two separators are valid
  // inside JSON strings too.
  return scriptOf("areas", list, false);
}

std::map<std::string, std::string> searchShards(std::vector<SearchArea> areas) {
  SearchIndexMaker maker;
  std::map<std::string, std::string> files;
  const auto takeRecords = [&] {
    for (const SearchRecordText& records : maker.takeRecords()) {
      files[std::string(records.name).append(".js")] = searchRecordScript(records);
    }
  };
  for (SearchArea& area : areas) {
    maker.add(prepareSearchArea(std::move(area)));
    takeRecords();
  }
  maker.close();
  // Once more, for the shard that close() may just have made.
  takeRecords();
  for (const std::size_t bucket : maker.wordBuckets()) {
    files["w-" + std::to_string(bucket) + ".js"] = maker.wordScript(bucket);
  }
  files["areas.js"] = maker.areasScript();
  return files;
}

std::optional<SearchIndexFiles> searchIndexFiles(std::string_view areasScript) {
  // Must match what scriptOf() writes for the name "areas", byte for byte.
  constexpr std::string_view start = "dirlumeSearch(\"areas\",";
  constexpr std::string_view end = ");\n";
  if (!areasScript.starts_with(start) || !areasScript.ends_with(end)) return std::nullopt;
  areasScript.remove_prefix(start.size());
  areasScript.remove_suffix(end.size());
  // Without exceptions: a text that is not JSON gives a discarded value, which is no object and so
  // ends at the next test.
  const nlohmann::json list = nlohmann::json::parse(areasScript, nullptr, false);
  if (!list.is_object()) return std::nullopt;
  const auto areas = list.find("areas");
  const auto records = list.find("shards");
  const auto buckets = list.find("buckets");
  const auto rows = list.find("rows");
  // An index parted by another number of rows is turned down as a whole, as its shards would not
  // match this build's.
  if (areas == list.end() || !areas->is_array() || records == list.end() || !records->is_array() ||
      buckets == list.end() || !buckets->is_array() || rows == list.end() || *rows != searchRowsPerShard) {
    return std::nullopt;
  }
  SearchIndexFiles index;
  for (const nlohmann::json& area : *areas) {
    if (!area.is_array() || area.empty() || !area[0].is_string()) return std::nullopt;
    index.areas.push_back(area[0].get<std::string>());
  }
  for (const nlohmann::json& shard : *records) {
    if (!shard.is_array() || shard.empty() || !shard[0].is_string()) return std::nullopt;
    index.files.push_back(shard[0].get<std::string>() + ".js");
    // The name becomes that of a file, so one with a character outside the known forms, such as a
    // slash, makes the whole list fail.
    if (!isSearchFileName(index.files.back())) return std::nullopt;
  }
  for (const nlohmann::json& bucket : *buckets) {
    // Negative numbers and fractions are not unsigned, so they fail here before the number is
    // read.
    if (!bucket.is_number_unsigned() || bucket.get<std::uint64_t>() >= searchBuckets) return std::nullopt;
    index.files.push_back("w-" + std::to_string(bucket.get<std::uint64_t>()) + ".js");
  }
  return index;
}

bool isSearchFileName(std::string_view name) {
  constexpr std::string_view script = ".js";
  constexpr std::string_view oldAreaFile = ".txt";
  if (name == "areas.js") return true;
  // Names ending in ".txt" are settled here and allow no further dot: "TOOLS.txt" passes,
  // "TOOLS.1.txt" does not.
  if (name.ends_with(oldAreaFile)) return allOf(name.substr(0, name.size() - oldAreaFile.size()), isAreaNameCharacter);
  if (!name.ends_with(script)) return false;
  name.remove_suffix(script.size());
  if (name.starts_with("w-")) return allOf(name.substr(2), isDigit);
  // After ".js" is cut off, "r-TOOLS.0" passes with its dot, while "r-" alone fails as empty.
  if (name.starts_with("r-")) return allOf(name.substr(2), isShardNameCharacter);
  return false;
}

}  // namespace dirlume

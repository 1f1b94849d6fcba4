#include "render/search/search_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>

#include <nlohmann/json.hpp>

#include "render/json/json_text.h"
#include "render/search/search_packing.h"
#include "render/search/search_words.h"

namespace dirlume {
namespace {

constexpr unsigned digitBits = 5;
constexpr std::uint32_t lastDigit = (1U << digitBits) - 1;
constexpr char wordEnd = ' ';
constexpr char entryEnd = ',';
constexpr char areaEnd = ';';

void appendNumber(std::string& out, std::uint32_t value) {
  while (value > lastDigit) {
    out += searchDigits[(lastDigit + 1) + (value & lastDigit)];
    value >>= digitBits;
  }
  out += searchDigits[value];
}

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
    if (next == std::string_view::npos || next + 2 >= data.size()) {
      script.append(data.substr(at));
      break;
    }
    script.append(data.substr(at, next - at));
    if (data[next + 2] == lineSeparatorEnd || data[next + 2] == paragraphSeparatorEnd) {
      script += data[next + 2] == lineSeparatorEnd ? "\\u2028" : "\\u2029";
    } else {
      script.append(data.substr(next, 3));
    }
    at = next + 3;
  }
  return script.append(asString ? "\");\n" : ");\n");
}

std::uint32_t nameHash(std::string_view name) {
  constexpr std::uint32_t offsetBasis = 2166136261U;
  constexpr std::uint32_t prime = 16777619U;
  std::uint32_t hash = offsetBasis;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * prime;
  return hash;
}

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
    if (from >= text.size()) return text.size();
    const void* end = std::memchr(text.data() + from, '\n', text.size() - from);
    if (end == nullptr) return text.size();
    from = static_cast<std::size_t>(static_cast<const char*>(end) - text.data()) + 1;
  }
  return from;
}

}  // namespace

// Numbers the words in the order first met: an open-addressing table of
// the numbers and a copy of each word.
class WordNumbers {
 public:
  std::uint32_t numberOf(std::string_view word) {
    if ((words_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(word) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) {
        kept_.emplace_back(word);
        words_.push_back(kept_.back());
        slots_[slot] = static_cast<std::uint32_t>(words_.size());
        return held + static_cast<std::uint32_t>(words_.size()) - 1;
      }
      if (words_[held - 1] == word) return held - 1;
    }
  }
  const std::vector<std::string_view>& words() const { return words_; }

 private:
  static std::size_t hashOf(std::string_view word) {
    constexpr std::uint64_t offsetBasis = 14695981039346656037ULL;
    constexpr std::uint64_t prime = 1099511628211ULL;
    std::uint64_t hash = offsetBasis;
    for (const char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * prime;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
  }
  void grow() {
    constexpr std::size_t firstSize = 1024;
    std::vector<std::uint32_t> slots(std::max(firstSize, slots_.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t number = 0; number < words_.size(); ++number) {
      std::size_t slot = hashOf(words_[number]) & mask;
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = number + 1;
    }
    slots_ = std::move(slots);
  }

  std::vector<std::uint32_t> slots_;  // a word's number plus one; 0 for none
  std::deque<std::string> kept_;       // where the words stay
  std::vector<std::string_view> words_;
};

namespace {

bool allOf(std::string_view text, bool (*keep)(char)) { return !text.empty() && std::all_of(text.begin(), text.end(), keep); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAreaNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' || c == '-';
}
bool isShardNameCharacter(char c) { return isAreaNameCharacter(c) || c == '.'; }

}  // namespace

std::size_t searchBucket(std::string_view key) {
  constexpr std::size_t step = 31;
  std::size_t bucket = 0;
  for (const char c : key) bucket = (bucket * step + static_cast<unsigned char>(c)) % searchBuckets;
  return bucket;
}

bool endsSearchGroup(std::string_view name) { return nameHash(name) % searchGroupSpread == 0; }

SearchIndexMaker::SearchIndexMaker() : numbers_(std::make_unique<WordNumbers>()) {}
SearchIndexMaker::~SearchIndexMaker() = default;

void SearchIndexMaker::add(SearchArea area) {
  const auto number = static_cast<std::uint32_t>(areas_.size());
  areas_.push_back({area.name, area.title, area.page, area.files, 0, 0, area.pageFiles});

  // Each word's files so far, coded as they come.
  struct Context {
    SearchIndexMaker& maker;
    std::uint32_t area;
  } context{*this, number};
  SearchFileWords().tell(
      area,
      [](void* at, std::uint32_t row, std::string_view word, bool inName) {
        auto& [maker, area] = *static_cast<Context*>(at);
        const std::uint32_t id = maker.numbers_->numberOf(word);
        if (id == maker.postings_.size()) maker.postings_.emplace_back();
        WordFiles& files = maker.postings_[id];
        const std::uint32_t value = inName ? 1 : 0;
        if (files.coded.empty() || files.area != area) {
          if (!files.coded.empty()) files.coded += areaEnd;
          appendNumber(files.coded, files.coded.empty() ? area : area - files.area);
          appendNumber(files.coded, row * 2 + value);
          files.area = area;
        } else {
          appendNumber(files.coded, (row - files.row) * 2 + value);
        }
        files.row = row;
      },
      &context);

  std::array<std::string, searchColumnCount> columns = searchColumnsOf(area);
  area = SearchArea{std::move(area.name), {}, {}, area.files};
  // Whole areas fill a shard until it holds searchRowsPerShard rows or an
  // area's name ends its group; a larger area is parted into shards of its own.
  const bool endsGroup = endsSearchGroup(area.name);
  if (area.files > searchRowsPerShard) {
    closeShard();
    areas_.back().shard = shards_.size();
    for (std::size_t part = 0; part * searchRowsPerShard < area.files; ++part) {
      const std::size_t rows = std::min(searchRowsPerShard, area.files - part * searchRowsPerShard);
      std::string text;
      for (const std::string& values : columns) {
        const std::size_t from = linesOn(values, 0, part * searchRowsPerShard);
        text.append(values, from, linesOn(values, from, rows) - from);
      }
      pack(recordShardName(area.name, part), rows, text);
    }
    return;
  }
  if (open_.empty()) openRows_ = 0;
  areas_.back().shard = shards_.size();
  areas_.back().offset = openRows_;
  openRows_ += area.files;
  open_.push_back({std::move(area.name), std::move(columns)});
  if (openRows_ >= searchRowsPerShard || endsGroup) closeShard();
}

void SearchIndexMaker::closeShard() {
  if (open_.empty()) return;
  std::string text;
  for (std::size_t column = 0; column < searchColumnCount; ++column) {
    for (const OpenArea& area : open_) text.append(area.columns[column]);
  }
  pack(recordShardName(open_.front().name, 0), openRows_, text);
  open_.clear();
}

void SearchIndexMaker::pack(const std::string& name, std::size_t rows, std::string_view text) {
  shards_.emplace_back(name, rows);
  files_[std::string(name).append(".js")] = scriptOf(name, packedText(text), true);
}

std::map<std::string, std::string> SearchIndexMaker::take() { return std::exchange(files_, {}); }

std::map<std::string, std::string> SearchIndexMaker::finish() {
  closeShard();
  const std::vector<std::string_view>& words = numbers_->words();
  // Each shard's words in the order first met (the page looks at every
  // word of a shard), which a change of one area keeps for the others.
  std::vector<std::vector<std::uint32_t>> inBucket(searchBuckets);
  for (std::uint32_t word = 0; word < words.size(); ++word) inBucket[searchBucket(searchKey(words[word]))].push_back(word);
  std::vector<std::size_t> buckets;
  std::string text;
  for (std::size_t bucket = 0; bucket < searchBuckets; ++bucket) {
    std::vector<std::uint32_t>& members = inBucket[bucket];
    if (members.empty()) continue;
    text.clear();
    for (const std::uint32_t word : members) {
      if (!text.empty()) text += entryEnd;
      text.append(words[word]).append(1, wordEnd).append(postings_[word].coded);
    }
    const std::string name = std::string("w-").append(std::to_string(bucket));
    files_[std::string(name).append(".js")] = scriptOf(name, text, true);
    buckets.push_back(bucket);
  }

  std::string list = "{\"areas\":[";
  for (std::size_t at = 0; at < areas_.size(); ++at) {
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
  for (std::size_t at = 0; at < buckets.size(); ++at) {
    if (at > 0) list += ',';
    list += std::to_string(buckets[at]);
  }
  list.append("],\n\"rows\":").append(std::to_string(searchRowsPerShard));
  list.append(",\"of\":").append(std::to_string(searchBuckets)).append("}");
  files_["areas.js"] = scriptOf("areas", list, false);
  return std::move(files_);
}

std::map<std::string, std::string> searchShards(std::vector<SearchArea> areas) {
  SearchIndexMaker maker;
  for (SearchArea& area : areas) maker.add(std::move(area));
  return maker.finish();
}

std::optional<SearchIndexFiles> searchIndexFiles(std::string_view areasScript) {
  constexpr std::string_view start = "dirlumeSearch(\"areas\",";
  constexpr std::string_view end = ");\n";
  if (!areasScript.starts_with(start) || !areasScript.ends_with(end)) return std::nullopt;
  areasScript.remove_prefix(start.size());
  areasScript.remove_suffix(end.size());
  const nlohmann::json list = nlohmann::json::parse(areasScript, nullptr, false);
  if (!list.is_object()) return std::nullopt;
  const auto areas = list.find("areas");
  const auto records = list.find("shards");
  const auto buckets = list.find("buckets");
  const auto rows = list.find("rows");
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
    if (!isSearchFileName(index.files.back())) return std::nullopt;
  }
  for (const nlohmann::json& bucket : *buckets) {
    if (!bucket.is_number_unsigned() || bucket.get<std::uint64_t>() >= searchBuckets) return std::nullopt;
    index.files.push_back("w-" + std::to_string(bucket.get<std::uint64_t>()) + ".js");
  }
  return index;
}

bool isSearchFileName(std::string_view name) {
  constexpr std::string_view script = ".js";
  constexpr std::string_view oldAreaFile = ".txt";
  if (name == "areas.js") return true;
  if (name.ends_with(oldAreaFile)) return allOf(name.substr(0, name.size() - oldAreaFile.size()), isAreaNameCharacter);
  if (!name.ends_with(script)) return false;
  name.remove_suffix(script.size());
  if (name.starts_with("w-")) return allOf(name.substr(2), isDigit);
  if (name.starts_with("r-")) return allOf(name.substr(2), isShardNameCharacter);
  return false;
}

}  // namespace dirlume

#include "render/search/search_index.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "render/json/json_text.h"
#include "render/search/search_words.h"
#include "render/size_text.h"

namespace dirlume {
namespace {

constexpr int base36 = 36;
constexpr std::string_view digits36 = "0123456789abcdefghijklmnopqrstuvwxyz";

void appendBase36(std::string& out, std::uint64_t value) {
  char text[16];
  std::size_t length = 0;
  do {
    text[length++] = digits36[value % base36];
    value /= base36;
  } while (value > 0);
  while (length > 0) out += text[--length];
}

// The data as a script. JSON may hold the line and paragraph separators
// U+2028 and U+2029, which older scripts read as line ends: they are
// written as escapes.
std::string scriptOf(std::string_view name, std::string_view data) {
  constexpr std::string_view separatorStart = "\xE2\x80";
  constexpr char lineSeparatorEnd = '\xA8';
  constexpr char paragraphSeparatorEnd = '\xA9';
  std::string script = "dirlumeSearch(";
  appendJsonString(script, name);
  script += ',';
  for (std::size_t at = 0; at < data.size(); ++at) {
    if (data.substr(at, separatorStart.size()) == separatorStart && at + 2 < data.size() &&
        (data[at + 2] == lineSeparatorEnd || data[at + 2] == paragraphSeparatorEnd)) {
      script += data[at + 2] == lineSeparatorEnd ? "\\u2028" : "\\u2029";
      at += 2;
    } else {
      script += data[at];
    }
  }
  return script.append(");\n");
}

// The bytes of a search file's size; nothing for none, and for a text that
// is no whole number or too large for one.
std::optional<std::int64_t> sizeOf(std::string_view text) {
  std::int64_t bytes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || bytes < 0) return std::nullopt;
  return bytes;
}

void appendOrNull(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "null";
  } else {
    appendJsonString(out, text);
  }
}

std::string recordShardName(std::string_view area, std::size_t shard) {
  return std::string("r-").append(area).append(1, '-').append(std::to_string(shard));
}

// A word's files: (area, row * 2 + in the name), in that order.
using Postings = std::vector<std::pair<std::size_t, std::uint64_t>>;

// Each row after an area's first is told as the rows since the one before:
// (row - previous row) * 2 + in the name.
std::string wordShardText(const std::map<std::string, Postings>& words) {
  std::string text;
  for (const auto& [word, postings] : words) {
    text += word;
    text += '\t';
    std::size_t area = SIZE_MAX;
    std::uint64_t previous = 0;
    for (const auto& [at, value] : postings) {
      const std::uint64_t row = value / 2;
      if (at != area) {
        if (area != SIZE_MAX) text += ';';
        appendBase36(text, at);
        text += '.';
        area = at;
        appendBase36(text, value);
      } else {
        text += ',';
        appendBase36(text, (row - previous) * 2 + value % 2);
      }
      previous = row;
    }
    text += '\n';
  }
  return text;
}

}  // namespace

std::size_t searchBucket(std::string_view key) {
  constexpr std::size_t step = 31;
  std::size_t bucket = 0;
  for (const char c : key) bucket = (bucket * step + static_cast<unsigned char>(c)) % searchBuckets;
  return bucket;
}

std::map<std::string, std::string> searchShards(const std::vector<SearchArea>& areas) {
  std::map<std::string, std::string> shards;
  std::map<std::size_t, std::map<std::string, Postings>> buckets;  // bucket: word: files

  std::string list = "{\"areas\":[";
  for (std::size_t at = 0; at < areas.size(); ++at) {
    const SearchArea& area = areas[at];
    const std::size_t shardCount = (area.files.size() + searchRowsPerShard - 1) / searchRowsPerShard;
    if (at > 0) list += ',';
    list += '[';
    appendJsonString(list, area.name);
    list += ',';
    appendJsonString(list, area.title);
    list += ',';
    appendJsonString(list, area.page);
    list.append(1, ',').append(std::to_string(area.files.size())).append(1, ']');

    for (std::size_t shard = 0; shard < shardCount; ++shard) {
      std::string rows = "[";
      const std::size_t end = std::min(area.files.size(), (shard + 1) * searchRowsPerShard);
      for (std::size_t row = shard * searchRowsPerShard; row < end; ++row) {
        const SearchEntry& file = area.files[row];
        if (row > shard * searchRowsPerShard) rows += ",\n";
        rows += '[';
        appendJsonString(rows, file.id);
        rows += ',';
        appendJsonString(rows, file.name);
        rows += ',';
        if (const std::optional<std::int64_t> bytes = sizeOf(file.size)) {
          appendJsonString(rows, readableSize(*bytes));
        } else {
          rows += "null";
        }
        rows += ',';
        appendOrNull(rows, file.date);
        rows += ',';
        appendJsonString(rows, file.description);
        rows += ']';
      }
      rows += "]";
      const std::string name = recordShardName(area.name, shard);
      shards[std::string(name).append(".js")] = scriptOf(name, rows);
    }
    for (std::size_t row = 0; row < area.files.size(); ++row) {
      const SearchEntry& file = area.files[row];
      for (const std::string& word : file.nameWords) buckets[searchBucket(searchKey(word))][word].emplace_back(at, row * 2 + 1);
      for (const std::string& word : file.otherWords) buckets[searchBucket(searchKey(word))][word].emplace_back(at, row * 2);
    }
  }
  list += "],\n\"buckets\":[";
  bool first = true;
  for (const auto& [bucket, words] : buckets) {
    if (!first) list += ',';
    first = false;
    list += std::to_string(bucket);
    const std::string name = std::string("w-").append(std::to_string(bucket));
    std::string text;
    appendJsonString(text, wordShardText(words));
    shards[std::string(name).append(".js")] = scriptOf(name, text);
  }
  list.append("],\n\"rows\":").append(std::to_string(searchRowsPerShard));
  list.append(",\"of\":").append(std::to_string(searchBuckets)).append("}");
  shards["areas.js"] = scriptOf("areas", list);
  return shards;
}

}  // namespace dirlume

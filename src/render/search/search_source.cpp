#include "render/search/search_source.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "render/search/search_words.h"
#include "render/size_text.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

constexpr char lineEnd = '\n';
constexpr char wordEnd = ' ';
constexpr char repeatMark = '~';
constexpr std::string_view ellipsis = "\xE2\x80\xA6";

// A text as one value of a column: line ends as blanks.
void appendValue(std::string& out, std::string_view text) {
  const std::size_t from = out.size();
  out.append(text);
  if (std::memchr(text.data(), lineEnd, text.size()) != nullptr || std::memchr(text.data(), '\r', text.size()) != nullptr) {
    for (std::size_t at = from; at < out.size(); ++at) {
      if (out[at] == lineEnd || out[at] == '\r') out[at] = ' ';
    }
  }
  out += lineEnd;
}

// The description's lines joined, every run of blanks one blank, cut at
// a character's end.
void setDescriptionStart(std::string& text, const std::vector<std::string>& lines) {
  // Enough for the start and a character more, to know whether it is cut.
  constexpr std::size_t room = searchDescriptionStart + 8;
  char start[room];
  std::size_t length = 0;
  bool blank = true;  // the text so far ends in a blank, or is empty
  for (const std::string& line : lines) {
    for (const char c : line) {
      if (c == ' ' || c == '\t') {
        if (blank) continue;
        start[length++] = ' ';
        blank = true;
      } else {
        start[length++] = c;
        blank = false;
      }
      if (length > searchDescriptionStart) break;
    }
    if (length > searchDescriptionStart) break;
    if (!blank) {
      start[length++] = ' ';
      blank = true;
    }
  }
  while (length > 0 && start[length - 1] == ' ') --length;
  text.assign(start, length);
  if (length <= searchDescriptionStart) return;
  std::size_t cut = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = std::max<std::size_t>(validUtf8Length(std::string_view(text).substr(at)), 1);
    if (at + size > searchDescriptionStart - ellipsis.size()) break;
    at += size;
    cut = at;
  }
  text.resize(cut);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text.append(ellipsis);
}

}  // namespace

void SearchGatherer::file(const FileRecord& file) {
  decltype(isoDateChars({})) iso{};
  std::string_view date;
  if (file.date) {
    iso = isoDateChars(*file.date);
    date = std::string_view(iso.data(), iso.size());
  }
  add(file.anchor, file.name, file.size, date, file.description);
}

void SearchGatherer::add(std::string_view id, std::string_view name, std::optional<std::int64_t> size,
                         std::string_view date, const std::vector<std::string>& description) {
  auto& columns = area_.columns;
  appendValue(columns[static_cast<std::size_t>(SearchColumn::name)], name);
  setDescriptionStart(start_, description);
  appendValue(columns[static_cast<std::size_t>(SearchColumn::description)], start_);
  appendValue(columns[static_cast<std::size_t>(SearchColumn::size)],
              size && *size >= 0 ? readableSizeText(*size).text() : std::string_view());
  appendValue(columns[static_cast<std::size_t>(SearchColumn::date)], date);
  // A name's own id holds no "~" (row_ids.h): one there is a repeat's.
  const std::size_t repeat = id.rfind(repeatMark);
  appendValue(columns[static_cast<std::size_t>(SearchColumn::repeat)],
              repeat == std::string_view::npos ? std::string_view() : id.substr(repeat + 1));
  area_.texts.append(name);
  area_.textEnds.push_back(area_.texts.size());
  for (std::size_t line = 0; line < description.size(); ++line) {
    if (line > 0) area_.texts += lineEnd;
    area_.texts.append(description[line]);
  }
  area_.textEnds.push_back(area_.texts.size());
  ++area_.files;
}

void SearchFileWords::tell(const SearchArea& area, Take take, void* context) {
  take_ = take;
  context_ = context;
  std::size_t from = 0;
  for (std::size_t file = 0; file < area.files && 2 * file + 1 < area.textEnds.size(); ++file) {
    seen_.clear();
    spans_.clear();
    row_ = static_cast<std::uint32_t>(file);
    for (const bool name : {true, false}) {
      const std::size_t end = std::min(area.textEnds[2 * file + (name ? 0 : 1)], area.texts.size());
      inName_ = name;
      split(std::string_view(area.texts).substr(std::min(from, end), end - std::min(from, end)));
      from = end;
    }
  }
}

// A word of the file kept once: a name's word once, a description's when
// neither the name nor the description before has it.
void SearchFileWords::take(std::string_view word) {
  for (const auto& [at, length] : spans_) {
    if (length == word.size() && std::string_view(seen_).substr(at, length) == word) return;
  }
  spans_.emplace_back(seen_.size(), word.size());
  seen_.append(word).append(1, wordEnd);
  take_(context_, row_, word, inName_);
}

bool gatherSearchList(std::string_view json, SearchGatherer& gatherer) {
  const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
  if (!list.is_object()) return false;
  const auto files = list.find("files");
  if (files == list.end() || !files->is_array()) return false;
  std::vector<std::string> description;
  for (const nlohmann::json& file : *files) {
    if (!file.is_object()) return false;
    const auto name = file.find("name");
    const auto permalink = file.find("permalink");
    const auto size = file.find("size");
    const auto date = file.find("date");
    const auto lines = file.find("description");
    if (name == file.end() || !name->is_string() || permalink == file.end() || !permalink->is_string() ||
        size == file.end() || !(size->is_null() || size->is_number_integer()) || date == file.end() ||
        !(date->is_null() || date->is_string()) || lines == file.end() || !lines->is_array()) {
      return false;
    }
    const std::string& link = permalink->get_ref<const std::string&>();
    const std::size_t hash = link.find('#');
    if (hash == std::string::npos) return false;
    description.clear();
    for (const nlohmann::json& line : *lines) {
      if (!line.is_string()) return false;
      description.push_back(line.get<std::string>());
    }
    const std::optional<std::int64_t> bytes =
        size->is_null() ? std::nullopt : std::optional<std::int64_t>(size->get<std::int64_t>());
    gatherer.add(std::string_view(link).substr(hash + 1), name->get_ref<const std::string&>(), bytes,
                 date->is_null() ? std::string_view() : std::string_view(date->get_ref<const std::string&>()),
                 description);
  }
  return true;
}

}  // namespace dirlume

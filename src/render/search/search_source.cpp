#include "render/search/search_source.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <nlohmann/json.hpp>

#include "render/size_text.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

constexpr char lineEnd = '\n';
constexpr char repeatMark = '~';
constexpr unsigned char lastAscii = 0x7F;
constexpr std::string_view ellipsis = "\xE2\x80\xA6";

// A text as one value of a column: line ends as blanks.
void appendValue(std::string& out, std::string_view text) {
  const std::size_t from = out.size();
  out.append(text);
  // An empty text may have no bytes at all to look at.
  if (!text.empty() &&
      (std::memchr(text.data(), lineEnd, text.size()) != nullptr || std::memchr(text.data(), '\r', text.size()) != nullptr)) {
    for (std::size_t at = from; at < out.size(); ++at) {
      if (out[at] == lineEnd || out[at] == '\r') out[at] = ' ';
    }
  }
  out += lineEnd;
}

// A value that holds no line end (a size's text, a date).
void appendPlainValue(std::string& out, std::string_view text) {
  out.append(text);
  out += lineEnd;
}

// Blanks of a description's start: the blank and tab, and the line end
// between two of its lines.
constexpr std::array<bool, 256> startBlanks = [] {
  std::array<bool, 256> blanks{};
  blanks[' '] = true;
  blanks['\t'] = true;
  blanks[static_cast<unsigned char>(lineEnd)] = true;
  return blanks;
}();

// The description's lines (joined by line ends) as one, every run of
// blanks one blank, cut at a character's end.
void setDescriptionStart(std::string& text, std::string_view lines) {
  // Enough for the start and a character more, to know whether it is cut.
  constexpr std::size_t room = searchDescriptionStart + 8;
  char start[room];
  std::size_t length = 0;
  bool blank = true;  // the text so far ends in a blank, or is empty
  std::string_view rest;  // what follows where the start stopped
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const char c = lines[at];
    const bool isBlank = startBlanks[static_cast<unsigned char>(c)];
    if (isBlank && blank) continue;
    start[length++] = isBlank ? ' ' : c;
    blank = isBlank;
    // The blank of a line's end is kept past the start, so that a line
    // after it says that the start is cut.
    if (length > searchDescriptionStart && c != lineEnd) {
      rest = lines.substr(at + 1);
      break;
    }
  }
  while (length > 0 && start[length - 1] == ' ') --length;
  text.assign(start, length);
  // Stopped at a blank just past the start: cut if anything but blanks follows.
  const bool more = std::ranges::any_of(rest, [](char c) { return !startBlanks[static_cast<unsigned char>(c)]; });
  if (length <= searchDescriptionStart && !more) return;
  std::size_t cut = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = static_cast<unsigned char>(text[at]) <= lastAscii
                                 ? 1
                                 : std::max<std::size_t>(validUtf8Length(std::string_view(text).substr(at)), 1);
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
  area_.texts.append(name);
  area_.textEnds.push_back(area_.texts.size());
  for (std::size_t line = 0; line < description.size(); ++line) {
    if (line > 0) area_.texts += lineEnd;
    area_.texts.append(description[line]);
  }
  area_.textEnds.push_back(area_.texts.size());
  area_.sizes.push_back(size && *size >= 0 ? *size : -1);
  area_.dates.append(date.size() == searchDateLength ? date : std::string_view("          "));
  // A name's own id holds no "~" (row_ids.h): one there is a repeat's.
  std::uint32_t repeat = 0;
  if (const std::size_t mark = id.rfind(repeatMark); mark != std::string_view::npos) {
    const std::string_view digits = id.substr(mark + 1);
    std::from_chars(digits.data(), digits.data() + digits.size(), repeat);
  }
  area_.repeats.push_back(repeat);
  ++area_.files;
}

std::array<std::string, searchColumnCount> searchColumnsOf(const SearchArea& area) {
  std::array<std::string, searchColumnCount> columns;
  auto& names = columns[static_cast<std::size_t>(SearchColumn::name)];
  auto& descriptions = columns[static_cast<std::size_t>(SearchColumn::description)];
  auto& sizes = columns[static_cast<std::size_t>(SearchColumn::size)];
  auto& dates = columns[static_cast<std::size_t>(SearchColumn::date)];
  auto& repeats = columns[static_cast<std::size_t>(SearchColumn::repeat)];
  const std::string_view texts = area.texts;
  // Each column's room at once: the names' bytes, the most of a start of a
  // description, a date and a typical size's text, each with its line end.
  constexpr std::size_t typicalSizeText = 8;
  constexpr std::size_t typicalRepeat = 2;
  std::size_t nameBytes = 0;
  for (std::size_t file = 0, from = 0; file < area.files && 2 * file + 1 < area.textEnds.size(); ++file) {
    nameBytes += area.textEnds[2 * file] - std::min(from, area.textEnds[2 * file]);
    from = area.textEnds[2 * file + 1];
  }
  names.reserve(nameBytes + area.files);
  descriptions.reserve(area.files * (searchDescriptionStart + 1));
  sizes.reserve(area.files * (typicalSizeText + 1));
  dates.reserve(area.files * (searchDateLength + 1));
  repeats.reserve(area.files * typicalRepeat);
  std::string start;
  std::size_t from = 0;
  for (std::size_t file = 0; file < area.files; ++file) {
    const std::size_t nameEnd = std::min(area.textEnds.at(2 * file), texts.size());
    const std::size_t end = std::min(area.textEnds.at(2 * file + 1), texts.size());
    appendValue(names, texts.substr(from, nameEnd - std::min(from, nameEnd)));
    setDescriptionStart(start, texts.substr(nameEnd, end - std::min(nameEnd, end)));
    appendValue(descriptions, start);
    const std::int64_t size = area.sizes.at(file);
    appendPlainValue(sizes, size >= 0 ? readableSizeText(size).text() : std::string_view());
    const std::string_view date = std::string_view(area.dates).substr(file * searchDateLength, searchDateLength);
    appendPlainValue(dates, date.front() == ' ' ? std::string_view() : date);
    if (area.repeats.at(file) > 0) repeats += std::to_string(area.repeats[file]);
    repeats += lineEnd;
    from = end;
  }
  return columns;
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

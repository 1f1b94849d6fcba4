#include "render/search/search_source.h"

#include <algorithm>

#include "render/file_records.h"
#include "render/search/search_words.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

// The first line of every search file: a file that does not begin with it
// is read as none, and its area converted again.
constexpr std::string_view firstLine = "dirlume search 1\n";
constexpr char fieldEnd = '\t';
constexpr char lineEnd = '\n';
constexpr std::size_t fieldsPerLine = 7;
constexpr std::string_view ellipsis = "\xE2\x80\xA6";

// A text as one field: tabs and line ends as blanks.
void appendField(std::string& out, std::string_view text) {
  for (const char c : text) out += c == fieldEnd || c == lineEnd || c == '\r' ? ' ' : c;
}

void appendWords(std::string& out, const std::vector<std::string>& words) {
  for (std::size_t at = 0; at < words.size(); ++at) {
    if (at > 0) out += ' ';
    out += words[at];
  }
}

// The description's lines joined, every run of blanks one blank, cut at
// a character's end.
std::string descriptionStart(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    for (const char c : line) {
      const bool blank = c == ' ' || c == fieldEnd;
      if (blank && (text.empty() || text.back() == ' ')) continue;
      text += blank ? ' ' : c;
    }
    if (!text.empty() && text.back() != ' ') text += ' ';
    if (text.size() > searchDescriptionStart) break;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() <= searchDescriptionStart) return text;
  std::size_t cut = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::max<std::size_t>(validUtf8Length(std::string_view(text).substr(at)), 1);
    if (at + length > searchDescriptionStart - ellipsis.size()) break;
    at += length;
    cut = at;
  }
  text.resize(cut);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.append(ellipsis);
}

// The words, each once, in the order first met.
void keepFirst(std::vector<std::string>& words, const std::vector<std::string>& before = {}) {
  std::vector<std::string> kept;
  for (std::string& word : words) {
    if (std::find(kept.begin(), kept.end(), word) == kept.end() &&
        std::find(before.begin(), before.end(), word) == before.end()) {
      kept.push_back(std::move(word));
    }
  }
  words = std::move(kept);
}

class SearchSource final : public ListingOutput, FileListener {
 public:
  explicit SearchSource(OutputWriter& file) : file_(file) {}

  void start() override { file_.writeText(firstLine); }
  FileListener* records() override { return this; }
  void file(const FileRecord& file) override {
    nameWords_.clear();
    otherWords_.clear();
    appendSearchWords(nameWords_, file.name);
    for (const std::string& line : file.description) appendSearchWords(otherWords_, line);
    keepFirst(nameWords_);
    keepFirst(otherWords_, nameWords_);
    line_.clear();
    appendField(line_, file.anchor);
    line_ += fieldEnd;
    appendField(line_, file.name);
    line_ += fieldEnd;
    if (file.size) line_ += std::to_string(*file.size);
    line_ += fieldEnd;
    if (file.date) line_ += isoDateText(*file.date);
    line_ += fieldEnd;
    appendField(line_, descriptionStart(file.description));
    line_ += fieldEnd;
    appendWords(line_, nameWords_);
    line_ += fieldEnd;
    appendWords(line_, otherWords_);
    line_ += lineEnd;
    file_.writeText(line_);
  }
  void finish(const ListingSummary&) override {}

 private:
  OutputWriter& file_;
  std::vector<std::string> nameWords_;
  std::vector<std::string> otherWords_;
  std::string line_;  // kept for its room
};

std::vector<std::string> wordsOf(std::string_view field) {
  std::vector<std::string> words;
  while (!field.empty()) {
    const std::size_t end = std::min(field.find(' '), field.size());
    if (end > 0) words.emplace_back(field.substr(0, end));
    field.remove_prefix(std::min(end + 1, field.size()));
  }
  return words;
}

}  // namespace

std::string searchSourceName(std::string_view areaName) {
  return std::string(searchFolder).append(1, '/').append(areaName).append(".txt");
}

std::unique_ptr<ListingOutput> searchSource(OutputWriter& file, const PageSettings&) {
  return std::make_unique<SearchSource>(file);
}

std::optional<std::vector<SearchEntry>> readSearchSource(std::string_view text) {
  if (!text.starts_with(firstLine)) return std::nullopt;
  text.remove_prefix(firstLine.size());
  std::vector<SearchEntry> entries;
  while (!text.empty()) {
    const std::size_t end = text.find(lineEnd);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    std::string_view fields[fieldsPerLine];
    for (std::size_t at = 0; at < fieldsPerLine; ++at) {
      const std::size_t tab = line.find(fieldEnd);
      if ((tab == std::string_view::npos) != (at + 1 == fieldsPerLine)) return std::nullopt;
      fields[at] = line.substr(0, tab);
      line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    entries.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                       std::string(fields[3]), std::string(fields[4]), wordsOf(fields[5]), wordsOf(fields[6])});
  }
  return entries;
}

}  // namespace dirlume

/*
 * Turns the checksum cache into text and back. checksumText writes the heading, then a line for
 * each file in map order, with the lines of its archive right after it. parseChecksums walks the
 * text once and hands archive lines to readArchiveLine for the file line last accepted, so the
 * order of lines carries meaning. A line that cannot be read does not stop the walk: the files
 * after it are still taken. Texts travel as hex, so blanks and line ends in them cannot break up a
 * line.
 */
#include "app/checksum_cache.h"

#include <charconv>

namespace dirlume {
namespace {

// The first line; a later layout of the lines gets another. Each file is a
// line of its identity and checksum; an archive's are followed by a line
// "a FORMAT COUNT STOP", one "m SIZE TIME KIND NAME" per member and
// "d DESCRIPTION", every text in hex digits, "-" for what is not known.
constexpr std::string_view cacheHeading = "dirlume checksums 2\n";
constexpr std::size_t sha256HexDigits = 64;
constexpr std::string_view hexDigits = "0123456789abcdef";
constexpr std::string_view unknown = "-";

bool isLowerHex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// An empty text is written as "-", which no hex text can be; a text that is itself a dash comes
// out as 2d.
void appendHex(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += unknown;
    return;
  }
  for (char c : text) {
    // Without the cast a char above 0x7F could be negative, and the shift would index outside
    // hexDigits.
    const auto byte = static_cast<unsigned char>(c);
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0x0F];
  }
}

std::optional<std::string> fromHex(std::string_view text) {
  if (text == unknown) return std::string();
  if (text.size() % 2 != 0 || !isLowerHex(text)) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t at = 0; at < text.size(); at += 2) {
    // A digit's position in hexDigits is its value, and isLowerHex above has ruled out a failed
    // find: "4a" gives 4 << 4 | 10, which is 0x4A, the letter J.
    bytes += static_cast<char>(hexDigits.find(text[at]) << 4 | hexDigits.find(text[at + 1]));
  }
  return bytes;
}

// The word at the start of `text`, and `text` after it and one blank.
std::string_view takeWord(std::string_view& text) {
  const std::size_t end = text.find(' ');
  const std::string_view word = text.substr(0, end);
  // After the last word the rest is empty, so asking for one more yields an empty word, which
  // readNumber refuses.
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return word;
}

template <class Number>
bool readNumber(std::string_view word, Number& value) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be the number: "12x" stops at the x and is refused.
  return error == std::errc{} && end == word.data() + word.size() && !word.empty();
}

template <class Number>
bool readOptional(std::string_view word, std::optional<Number>& value) {
  if (word == unknown) {
    value.reset();
    return true;
  }
  Number number{};
  if (!readNumber(word, number)) return false;
  value = number;
  return true;
}

template <class Number>
void appendOptional(std::string& out, const std::optional<Number>& value) {
  out += value ? std::to_string(*value) : std::string(unknown);
}

// readArchiveLine refuses a stop above this before its cast, so an enumerator placed after damaged
// would be refused until this is raised.
constexpr int lastStop = static_cast<int>(ArchiveStop::damaged);

void appendArchive(std::string& text, const ArchiveContents& archive) {
  text += "a ";
  appendHex(text, archive.format);
  text.append(1, ' ').append(std::to_string(archive.memberCount));
  text.append(1, ' ').append(std::to_string(static_cast<int>(archive.stop))).append(1, '\n');
  for (const ArchiveMember& member : archive.members) {
    text += "m ";
    appendOptional(text, member.size);
    text += ' ';
    appendOptional(text, member.modifiedSeconds);
    text += member.folder ? " d " : " f ";
    appendHex(text, member.name);
    text += '\n';
  }
  if (!archive.description.empty()) {
    text += "d ";
    appendHex(text, archive.description);
    text += '\n';
  }
}

// A line after a file's that tells of its archive; false when it is none
// of those or is damaged.
bool readArchiveLine(std::string_view line, FileFacts& facts) {
  const std::string_view kind = takeWord(line);
  if (kind == "a") {
    ArchiveContents archive;
    // An archive gets lines in the text only when it was read, so the flag is set here and not
    // stored.
    archive.read = true;
    const std::optional<std::string> format = fromHex(takeWord(line));
    int stop = 0;
    if (!format || !readNumber(takeWord(line), archive.memberCount) || !readNumber(line, stop) || stop < 0 ||
        stop > lastStop || archive.memberCount < 0) {
      return false;
    }
    archive.format = *format;
    archive.stop = static_cast<ArchiveStop>(stop);
    facts.archive = std::move(archive);
    return true;
  }
  if (!facts.archive) return false;
  if (kind == "m") {
    // "m 120 - f 4a" gives size 120, no time, a file and not a folder, and the name J.
    ArchiveMember member;
    const std::string_view size = takeWord(line);
    const std::string_view time = takeWord(line);
    const std::string_view type = takeWord(line);
    const std::optional<std::string> name = fromHex(line);
    // Members past the announced count are refused, so surplus lines cannot grow the list.
    if (!readOptional(size, member.size) || !readOptional(time, member.modifiedSeconds) || !name ||
        (type != "d" && type != "f") ||
        facts.archive->members.size() >= static_cast<std::size_t>(facts.archive->memberCount)) {
      return false;
    }
    member.folder = type == "d";
    member.name = *name;
    facts.archive->members.push_back(std::move(member));
    return true;
  }
  if (kind == "d") {
    const std::optional<std::string> description = fromHex(line);
    if (!description) return false;
    facts.archive->description = *description;
    return true;
  }
  return false;
}

}  // namespace

std::string checksumText(const ChecksumCache& cache) {
  std::string text(cacheHeading);
  for (const auto& [file, facts] : cache) {
    text.append(std::to_string(file.device)).append(1, ' ');
    text.append(std::to_string(file.inode)).append(1, ' ');
    text.append(std::to_string(file.size)).append(1, ' ');
    text.append(std::to_string(file.modifiedNanoseconds)).append(1, ' ');
    text.append(facts.sha256).append(1, '\n');
    if (facts.archive && facts.archive->read) appendArchive(text, *facts.archive);
  }
  return text;
}

ChecksumCache parseChecksums(std::string_view text) {
  ChecksumCache cache;
  if (!text.starts_with(cacheHeading)) return cache;
  text.remove_prefix(cacheHeading.size());
  FileFacts* open = nullptr;  // the file whose archive lines may follow
  bool damaged = false;       // a line of the open file's that could not be read: the file is forgotten
  FileIdentity openIdentity;
  auto close = [&] {
    if (open != nullptr && damaged) cache.erase(openIdentity);
    open = nullptr;
    damaged = false;
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // A file's line starts with a number, so a letter and a blank mark an archive line. With no
    // open file, or a damaged one, it is passed over.
    if (line.size() > 2 && line[1] == ' ' && (line[0] == 'a' || line[0] == 'm' || line[0] == 'd')) {
      if (open != nullptr && !damaged && !readArchiveLine(line, *open)) damaged = true;
      continue;
    }
    // A damaged previous file has to be erased before openIdentity is overwritten below.
    close();
    FileIdentity file;
    std::string_view rest = line;
    if (!readNumber(takeWord(rest), file.device) || !readNumber(takeWord(rest), file.inode) ||
        !readNumber(takeWord(rest), file.size) || !readNumber(takeWord(rest), file.modifiedNanoseconds)) {
      continue;
    }
    if (rest.size() != sha256HexDigits || !isLowerHex(rest)) continue;
    // A std::map keeps its elements in place while others are inserted, so the pointer stays good
    // for the archive lines that follow.
    open = &cache[file];
    *open = FileFacts{std::string(rest), std::nullopt};
    openIdentity = file;
  }
  close();
  // An archive told of with fewer members than it lists is not as written.
  for (auto at = cache.begin(); at != cache.end();) {
    const std::optional<ArchiveContents>& archive = at->second.archive;
    // memberCount may be higher than archiveLimits.members, so the smaller of the two is the
    // number of members expected.
    const bool whole = !archive || archive->members.size() == std::min<std::size_t>(
                                                               static_cast<std::size_t>(archive->memberCount),
                                                               archiveLimits.members);
    at = whole ? std::next(at) : cache.erase(at);
  }
  return cache;
}

}  // namespace dirlume

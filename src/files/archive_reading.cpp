/*
 * Lists the members of an archive through libarchive, from bytes in memory or from an open
 * descriptor, and picks up the text of a description member on the way. Both entry points get the
 * library, make a reader, open it and hand it to a Reading, which walks the headers once and
 * checks the limits after each member. Input that cannot be opened gives empty contents, while a
 * later stop keeps what was gathered so far.
 */
#include "files/archive_reading.h"

#include <memory>

#include "files/archive_library.h"

namespace dirlume {
namespace {

// Below this many unpacked bytes the ratio is not looked at: a small file
// of blanks packs to almost nothing.
constexpr std::int64_t ratioFloor = 1 << 20;
constexpr std::size_t readBlockSize = 64 * 1024;

// Carries the library along because the freeing function is reached through the loaded table of
// functions. unique_ptr does not call it for a null reader.
struct ArchiveCloser {
  const ArchiveLibrary* library = nullptr;
  void operator()(archive* reader) const { library->archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ArchiveCloser>;

// The formats whose members are listed; every other file is one whose
// contents are not shown. No format that reads any text as an archive
// (raw, mtree), and only the filters libarchive unpacks itself.
Reader newReader(const ArchiveLibrary& lib) {
  Reader reader(lib.archive_read_new(), ArchiveCloser{&lib});
  if (!reader) return reader;
  archive* a = reader.get();
  lib.archive_read_support_format_zip(a);
  lib.archive_read_support_format_lha(a);
  lib.archive_read_support_format_7zip(a);
  lib.archive_read_support_format_rar(a);
  lib.archive_read_support_format_rar5(a);
  lib.archive_read_support_format_tar(a);
  lib.archive_read_support_format_cab(a);
  lib.archive_read_support_format_iso9660(a);
  lib.archive_read_support_format_cpio(a);
  lib.archive_read_support_filter_gzip(a);
  lib.archive_read_support_filter_bzip2(a);
  lib.archive_read_support_filter_xz(a);
  return reader;
}

// Folds ASCII letters only, so the result does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t at = 0; at < a.size(); ++at) {
    if (lower(a[at]) != lower(b[at])) return false;
  }
  return true;
}

// One pass over one opened reader. It borrows the library, the reader and the limits, which must
// outlive it, and its time allowance starts at construction.
class Reading {
 public:
  Reading(const ArchiveLibrary& lib, archive* reader, const ArchiveLimits& limits)
      : lib_(lib), reader_(reader), limits_(limits), deadline_(std::chrono::steady_clock::now() + limits.time) {}

  ArchiveContents run() {
    archive_entry* entry = nullptr;
    for (;;) {
      const int status = lib_.archive_read_next_header(reader_, &entry);
      if (status == ARCHIVE_EOF) break;
      // libarchive's status values fall as the trouble grows: an entry that came with a warning is
      // still used, and only failures worse than that end the walk.
      if (status < ARCHIVE_WARN) {
        // A failure at the very first header means that nothing was recognised, so the contents go
        // back with read still false. After three good members the same failure keeps those three
        // and marks the archive as damaged.
        if (contents_.memberCount == 0 && !contents_.read) return contents_;
        contents_.stop = ArchiveStop::damaged;
        break;
      }
      if (!contents_.read) {
        contents_.read = true;
        if (const char* name = lib_.archive_format_name(reader_)) contents_.format = name;
      }
      ++contents_.memberCount;
      // Members past the limit are counted but not stored: with a limit of 100 and 130 headers,
      // 100 are kept and memberCount reaches 130. The walk goes on, so a later stop can replace
      // tooManyMembers.
      if (contents_.members.size() < limits_.members) {
        contents_.members.push_back(memberOf(entry));
      } else if (contents_.stop == ArchiveStop::none) {
        contents_.stop = ArchiveStop::tooManyMembers;
      }
      const char* path = lib_.archive_entry_pathname(entry);
      // The whole path must match, so a description inside a folder does not count. Once some text
      // has been taken, later candidates are passed over.
      if (contents_.description.empty() && path != nullptr && isDescriptionName(path) &&
          lib_.archive_entry_filetype(entry) == AE_IFREG) {
        if (!readDescription()) break;
      }
      if (const std::optional<ArchiveStop> over = overLimits()) {
        contents_.stop = *over;
        break;
      }
    }
    return contents_;
  }

 private:
  ArchiveMember memberOf(archive_entry* entry) const {
    ArchiveMember member;
    if (const char* path = lib_.archive_entry_pathname(entry)) member.name = path;
    // An unset size or time would read as 0, so the member's own default is left in place instead.
    if (lib_.archive_entry_size_is_set(entry)) member.size = lib_.archive_entry_size(entry);
    if (lib_.archive_entry_mtime_is_set(entry)) member.modifiedSeconds = lib_.archive_entry_mtime(entry);
    member.folder = lib_.archive_entry_filetype(entry) == AE_IFDIR;
    return member;
  }

  // The unpacked bytes read so far, and the packed ones they came from.
  std::int64_t unpacked() const { return lib_.archive_filter_bytes(reader_, 0) + dataRead_; }
  // Filter -1 is the end of the chain that takes in the raw input; filter 0, used above, is the
  // end that feeds the format reader.
  std::int64_t packed() const { return lib_.archive_filter_bytes(reader_, -1); }

  std::optional<ArchiveStop> overLimits() const {
    if (std::chrono::steady_clock::now() > deadline_) return ArchiveStop::time;
    const std::int64_t out = unpacked();
    if (out > limits_.memberBytes) return ArchiveStop::tooMuchData;
    const std::int64_t in = packed();
    // The division drops the remainder: 3 MiB out of 1 KiB gives 3072, which stops the reading if
    // the limit is 1000. Testing for a positive count first avoids dividing by zero.
    if (out > ratioFloor && in > 0 && out / in > limits_.ratio) return ArchiveStop::ratio;
    return std::nullopt;
  }

  // False when a limit stopped the reading.
  bool readDescription() {
    char block[readBlockSize];
    for (;;) {
      const la_ssize_t count = lib_.archive_read_data(reader_, block, sizeof block);
      // Zero is the end of the member and a negative count is a read error. Both end the text here
      // and keep what was appended; the next header read decides how the walk goes on.
      if (count <= 0) return true;
      dataRead_ += count;
      // This cannot wrap below zero: the text is empty on entry, and the loop ends once it is
      // full. With room for 100,000 bytes and full blocks, 65,536 are taken first and then 34,464.
      const std::size_t room = limits_.dizBytes - contents_.description.size();
      contents_.description.append(block, std::min(room, static_cast<std::size_t>(count)));
      if (contents_.description.size() >= limits_.dizBytes) return true;
      if (const std::optional<ArchiveStop> over = overLimits()) {
        contents_.stop = *over;
        return false;
      }
    }
  }

  const ArchiveLibrary& lib_;
  archive* reader_;
  const ArchiveLimits& limits_;
  std::chrono::steady_clock::time_point deadline_;
  ArchiveContents contents_;
  std::int64_t dataRead_ = 0;
};

}  // namespace

bool isDescriptionName(std::string_view name) {
  return equalsFolded(name, "FILE_ID.DIZ") || equalsFolded(name, "DESC.SDI");
}

// Without the library, no archive's contents are shown.
ArchiveContents readArchiveBytes(std::string_view bytes, const ArchiveLimits& limits) {
  const ArchiveLibrary* lib = archiveLibrary();
  if (lib == nullptr) return {};
  Reader reader = newReader(*lib);
  if (!reader || lib->archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return {};
  return Reading(*lib, reader.get(), limits).run();
}

// The descriptor stays the caller's to close; freeing the reader does not close it.
ArchiveContents readArchiveFile(int fd, const ArchiveLimits& limits) {
  const ArchiveLibrary* lib = archiveLibrary();
  if (lib == nullptr) return {};
  Reader reader = newReader(*lib);
  if (!reader || lib->archive_read_open_fd(reader.get(), fd, readBlockSize) != ARCHIVE_OK) return {};
  return Reading(*lib, reader.get(), limits).run();
}

}  // namespace dirlume

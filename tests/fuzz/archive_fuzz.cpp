// Fuzzing what is read from the downloads: any bytes opened as an archive,
// under tight limits, never crash the reader and never give more than the
// limits allow; the description found, read in every charset, is lines of
// valid UTF-8 with no line end in them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/archive_reading.h"
#include "fuzz_require.h"
#include "render/diz_text.h"
#include "render/html_text.h"
#include "text/charsets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dirlume;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ArchiveLimits limits;
  limits.members = 64;
  limits.dizBytes = 4096;
  limits.memberBytes = 1 << 22;
  limits.time = std::chrono::milliseconds(2000);
  const ArchiveContents contents = readArchiveBytes(bytes, limits);
  fuzz::require(contents.members.size() <= limits.members, "no more members than the limit");
  fuzz::require(contents.description.size() <= limits.dizBytes, "no more description than the limit");
  fuzz::require(contents.memberCount >= static_cast<std::int64_t>(contents.members.size()), "members counted");
  fuzz::require(contents.read || contents.members.empty(), "no members of what is no archive");
  // The input itself as a description too, so that the decoding is fuzzed
  // without having to build an archive around it.
  for (const std::string_view diz : {std::string_view(contents.description), bytes.substr(0, 4096)}) {
    for (const CharsetName& charset : charsetNames) {
      for (const std::string& line : plainDizLines(diz, charset.charset)) {
        fuzz::require(isUtf8(line), "a description line is UTF-8", line);
        fuzz::require(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end", line);
      }
    }
  }
  return 0;
}

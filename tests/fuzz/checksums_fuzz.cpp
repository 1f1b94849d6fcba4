// Fuzzing the build's cache of checksums and archive contents, which anyone
// who can write the output folder may change: any bytes never crash the
// reader, and what it reads is written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/checksum_cache.h"
#include "fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dirlume;
  const ChecksumCache cache = parseChecksums(std::string_view(reinterpret_cast<const char*>(data), size));
  const ChecksumCache again = parseChecksums(checksumText(cache));
  fuzz::require(again == cache, "a cache read, written and read again is the same");
  for (const auto& [file, facts] : cache) {
    fuzz::require(facts.sha256.size() == 64, "a checksum has 64 digits");
    if (facts.archive) fuzz::require(facts.archive->read, "an archive told of was read");
  }
  return 0;
}

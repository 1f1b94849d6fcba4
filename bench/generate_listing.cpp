// generate_listing: writes a reproducible listing of about the given size,
// header lines first, for timing the conversion on large inputs.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "listing_generator.h"

namespace {

// Turns a byte count from the command line into a listing of at least that size. One string
// collects the header and then whole entries from a single generator, and goes to the file each
// time it reaches 1 MiB, so memory stays flat for large targets. The first failed write ends the
// loop, and the exit status is 2 for bad arguments, 1 for a file error.
constexpr std::size_t flushSize = 1 << 20;

int usage() {
  std::fprintf(stderr,
               "usage: generate_listing BYTES [OUTPUT]\n"
               "Writes a listing of at least BYTES bytes (whole entries, so a little more)\n"
               "to OUTPUT, or to standard output when OUTPUT is - or missing.\n"
               "The listing starts with %d header lines.\n",
               dirlume::bench::ListingGenerator::headerLineCount);
  return 2;
}

bool writeAll(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return usage();
  const std::string_view sizeText = argv[1];
  unsigned long long target = 0;
  const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), target);
  // Parsing stops at the first non-digit, so "10x" leaves `end` short and is refused.
  if (error != std::errc() || end != sizeText.data() + sizeText.size()) return usage();

  const bool toStandardOutput = argc == 2 || std::string_view(argv[2]) == "-";
  std::FILE* file = toStandardOutput ? stdout : std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "generate_listing: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }

  dirlume::bench::ListingGenerator generator;
  std::string chunk;
  // An entry is at most four 81-byte lines, 324 bytes, so the chunk never reallocates.
  chunk.reserve(flushSize + 1024);
  generator.appendHeader(chunk);
  unsigned long long written = 0;
  bool ok = true;
  while (ok && written + chunk.size() < target) {
    generator.appendEntry(chunk);
    if (chunk.size() >= flushSize) {
      ok = writeAll(file, chunk);
      written += chunk.size();
      chunk.clear();
    }
  }
  ok = ok && writeAll(file, chunk);
  // The flush or close stands before `&& ok` so that it runs even after a failed write.
  ok = (toStandardOutput ? std::fflush(file) : std::fclose(file)) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "generate_listing: write failed: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

/*
 * Reads a site file whole, in chunks, and hands its text to parseSite(). A failure to open or read
 * it becomes a SiteFileError at 1:1 that carries the errno.
 */
#include "site/site_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "site/site_places.h"

namespace dirlume {
namespace {

constexpr std::size_t readChunk = 64 * 1024;

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

[[noreturn]] void cannotRead(const std::filesystem::path& file, int error) {
  SiteFileError mistake(file.string(), {}, std::string("cannot read: ") + std::strerror(error));
  // Never left at 0, which would mean that the file could be read.
  mistake.readFailure = error != 0 ? error : EIO;
  throw mistake;
}

}  // namespace

Site readSiteFile(const std::filesystem::path& file) {
  const std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
  if (!stream) cannotRead(file, errno);
  std::string text;
  std::string chunk(readChunk, '\0');
  for (;;) {
    const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), stream.get());
    text.append(chunk, 0, count);
    // A short count means the end or a failure; ferror() below tells which.
    if (count < chunk.size()) break;
  }
  if (std::ferror(stream.get())) cannotRead(file, errno);
  return parseSite(text, file);
}

}  // namespace dirlume

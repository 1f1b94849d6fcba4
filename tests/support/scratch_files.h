// Files of a test run: a scratch directory removed with everything in it,
// whole files read and written, and the names a directory holds.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dirlume {

// Names in `directory`, sorted; and those of them that begin with a dot.
std::vector<std::string> namesIn(const std::filesystem::path& directory);
std::vector<std::string> hiddenNamesIn(const std::filesystem::path& directory);

// A fresh directory under the temporary directory, removed with everything
// in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // Names in the directory, sorted.
  std::vector<std::string> names() const { return namesIn(path_); }
  // Names that begin with a dot: what an unfinished page leaves behind.
  std::vector<std::string> hiddenNames() const { return hiddenNamesIn(path_); }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace dirlume

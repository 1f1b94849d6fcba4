/*
 * Gives tests a temporary directory that lives as long as its object, and plain helpers to list,
 * read and write files. The hidden names are the sorted listing with the other names filtered out,
 * so both come in the same order.
 */
#include "support/scratch_files.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace dirlume {

ScratchDirectory::ScratchDirectory() {
  // mkdtemp overwrites the six X characters in this buffer, so afterwards the string holds the
  // real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "dirlume-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> namesIn(const std::filesystem::path& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> hiddenNamesIn(const std::filesystem::path& directory) {
  std::vector<std::string> found = namesIn(directory);
  std::erase_if(found, [](const std::string& name) { return name.empty() || name.front() != '.'; });
  return found;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace dirlume

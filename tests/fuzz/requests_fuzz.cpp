// Fuzzing what the preview server reads from a request and a page: any
// bytes as a request's target must give nothing, or a path whose every name
// is a plain name (no "." or ".." however written, no hidden name, no
// slash, backslash or control byte); any bytes as a page must give a
// character-set name of its own bytes, and the page with the reload script
// added must hold the page's bytes around the script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "http/content_types.h"
#include "http/reload_script.h"
#include "http/request_target.h"

namespace {

using dirlume::fuzz::require;

void checkTarget(std::string_view target) {
  const auto path = dirlume::targetPath(target);
  if (!path) return;
  require(target.starts_with('/'), "a target taken begins with a slash", target);
  const std::string& relative = path->relative;
  require(relative.empty() || (relative.front() != '/' && relative.back() != '/'),
          "a path has no slash at its ends", relative);
  std::size_t start = 0;
  while (start < relative.size()) {
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    const std::string_view name = std::string_view(relative).substr(start, end - start);
    require(!name.empty(), "no empty name", relative);
    require(name.front() != '.', "no name begins with a dot", relative);
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      require(c != '\\' && byte >= 0x20 && byte != 0x7f, "no backslash or control byte", relative);
    }
    start = end + 1;
  }
}

void checkPage(std::string_view page) {
  std::string lower(page);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::string charset = dirlume::declaredCharset(page);
  require(!charset.empty(), "a character set is always given", page);
  if (charset != dirlume::undeclaredPageCharset) {
    require(lower.find("charset=") != std::string::npos && lower.find(charset) != std::string::npos,
            "the character set is the page's", charset);
  }
  // The script stands before the last "</body>", or at the end.
  const std::string script = dirlume::reloadScript(1);
  const std::string served = dirlume::withReloadScript(page, 1);
  const std::size_t bodyEnd = lower.rfind("</body>");
  const std::size_t at = bodyEnd == std::string::npos ? page.size() : bodyEnd;
  require(served.size() == page.size() + script.size(), "only the script is added",
          static_cast<long long>(page.size() + script.size()), static_cast<long long>(served.size()));
  require(served.compare(at, script.size(), script) == 0, "the script is before the last body end", served);
  require(served.substr(0, at) + served.substr(at + script.size()) == page, "the page is kept around it", page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkTarget(bytes);
  checkPage(bytes);
  return 0;
}

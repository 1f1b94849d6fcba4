/*
 * Builds the polling script around one build's version and splices it into a copy of a page, so
 * that an open page reloads once the server's answer differs from the version it was sent with.
 */
#include "http/reload_script.h"

#include <algorithm>
#include <cctype>

namespace dirlume {

std::string reloadScript(std::uint64_t version) {
  // A failed request (the server stopped, or busy) is simply asked again.
  std::string script = "<script>/* dirlume serve: reloads the page after a rebuild */(()=>{const v=\"";
  script += std::to_string(version);
  script += "\";setInterval(()=>{fetch(\"";
  script += buildVersionPath;
  // An answer that is not ok counts as v itself, so an error status causes no reload.
  script += "\",{cache:\"no-store\"}).then(r=>r.ok?r.text():v).then(t=>{if(t.trim()!==v)location.reload();},()=>{});},";
  script += std::to_string(versionPollMilliseconds);
  script += ");})();</script>\n";
  return script;
}

std::string withReloadScript(std::string_view page, std::uint64_t version) {
  constexpr std::string_view bodyEnd = "</body>";
  std::string lower(page);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Lower-casing keeps the length, so an offset found in the copy fits the page too.
  const std::size_t at = lower.rfind(bodyEnd);
  const std::size_t cut = at == std::string::npos ? page.size() : at;
  std::string result(page.substr(0, cut));
  result += reloadScript(version);
  result += page.substr(cut);
  return result;
}

}  // namespace dirlume

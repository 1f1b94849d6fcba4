#include "serve/serve_command.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/build_command.h"
#include "serve/served_folder.h"
#include "errors/failure_line.h"
#include "errors/run_error.h"
#include "files/file_watch.h"
#include "files/posix_board_files.h"
#include "http/http_server.h"
#include "site/site_file.h"
#include "system/exit_actions.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 127.0.0.0/8: the first byte of an IPv4 loopback address.
constexpr unsigned ipv4Loopback = 127;
constexpr unsigned ipv4NetworkShift = 24;
// How long a change is waited for between two looks for a signal.
constexpr std::chrono::milliseconds lookInterval{50};
// After a change, how long more changes are gathered into the same
// rebuild: an editor's save, or a copy of several listings, comes as many.
constexpr std::chrono::milliseconds settleTime{100};

// The files whose change starts a rebuild.
std::vector<fs::path> watchedFiles(const Site& site) {
  std::vector<fs::path> files{site.file};
  for (const SiteArea& area : site.areas) files.push_back(area.listing);
  return files;
}

// The output folder as served, shared with the server's threads.
class SharedFolder {
 public:
  void set(const Site& site) {
    std::lock_guard hold(mutex_);
    folder_.root = site.output;
    folder_.index = site.index;
    folder_.feed = site.feed.value_or("");
  }
  void countBuild() {
    std::lock_guard hold(mutex_);
    ++folder_.version;
  }
  ServedFolder get() const {
    std::lock_guard hold(mutex_);
    return folder_;
  }

 private:
  mutable std::mutex mutex_;
  ServedFolder folder_;
};

// "http://127.0.0.1:8080/", with an IPv6 address in brackets.
std::string addressText(const std::string& address, int port) {
  const bool ipv6 = address.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

std::string namesOf(const std::set<fs::path>& files) {
  std::string names;
  for (const fs::path& file : files) {
    if (!names.empty()) names += ", ";
    names += file.string();
  }
  return names;
}

// One build of the board, the output folder locked for it. The signal that
// stopped it, if one did.
std::optional<int> buildBoardOnce(const Site& site, const BuildOptions& options, const std::set<std::string>& forced,
                                  exitActions::SignalsWaited& signals, std::ostream& output, std::ostream& errors) {
  PosixBoardFiles files;
  const auto lock = lockOutput(files, site, errors);
  return buildOnce({site, options, &forced}, files, signals, output, errors).signal;
}

}  // namespace

bool isLoopbackAddress(std::string_view address) {
  if (address == "localhost") return true;
  const std::string text(address);
  in_addr ipv4{};
  if (::inet_pton(AF_INET, text.c_str(), &ipv4) == 1) return (ntohl(ipv4.s_addr) >> ipv4NetworkShift) == ipv4Loopback;
  in6_addr ipv6{};
  if (::inet_pton(AF_INET6, text.c_str(), &ipv6) != 1) return false;  // a host name: it may lead anywhere
  if (IN6_IS_ADDR_LOOPBACK(&ipv6)) return true;
  if (!IN6_IS_ADDR_V4MAPPED(&ipv6)) return false;
  constexpr std::size_t mappedIpv4At = 12;
  return ipv6.s6_addr[mappedIpv4At] == ipv4Loopback;
}

int runServe(const ServeOptions& options, std::ostream& output, std::ostream& errors) {
  std::optional<Site> site = readSiteTelling(options.siteFile, "serve", errors);
  if (!site) return siteFileExitStatus;
  BuildOptions build;
  build.siteFile = options.siteFile;
  build.jobs = options.jobs;
  build.verbose = options.verbose;

  // Watched from before the first build, so that no change is missed; and
  // the first build's lock taken before the signals are held, so that a
  // wait for another build can still be broken off as a build's can.
  std::optional<InotifyWatch> watch;
  PosixBoardFiles files;
  std::unique_ptr<BuildLock> firstLock;
  try {
    watch.emplace();
    watch->watch(watchedFiles(*site));
    firstLock = lockOutput(files, *site, errors);
  } catch (const RunError& error) {
    errors << failureLine(wordsOf(error)) << '\n';
    return error.number();
  }
  // Held from here in this thread and in the server's and the build's
  // threads: a signal is taken in the loop below, and stops the server in
  // order.
  exitActions::SignalsWaited signals;
  SharedFolder served;
  try {
    const std::set<std::string> none;
    if (runNumbered([&] { return buildOnce({*site, build, &none}, files, signals, output, errors).signal; })) {
      return 0;
    }
  } catch (const RunError& error) {
    errors << failureLine(wordsOf(error)) << '\n';
    return error.number();
  }
  firstLock.reset();
  served.set(*site);

  std::optional<HttpServer> server;
  try {
    server.emplace(options.address, options.port,
                   [&served](std::string_view target) { return answerFrom(served.get(), target); });
  } catch (const RunError&) {
    errors << "dirlume: cannot listen on " << options.address << " port " << options.port
           << ": it is in use, or not an address of this machine; choose another with --port or --bind\n";
    return cannotListenExitStatus;
  }
  if (!isLoopbackAddress(options.address)) {
    errors << "dirlume: warning: listening on " << options.address
           << ", so other machines that can reach it see the board; --bind 127.0.0.1 keeps it to this one\n";
  }
  output << "dirlume: serving " << site->output.string() << " at " << addressText(options.address, server->port())
         << " (Ctrl-C stops)" << std::endl;

  try {
    for (;;) {
      if (signals.wait(0ms)) break;
      std::set<fs::path> changed = watch->changes(lookInterval);
      if (changed.empty()) continue;
      if (signals.wait(settleTime)) break;
      changed.merge(watch->changes(0ms));

      BuildOptions again = build;
      if (changed.contains(site->file)) {
        std::optional<Site> reread = readSiteTelling(options.siteFile, "serve", errors);
        if (!reread) continue;  // the last good build stays served, and the file watched
        site = std::move(reread);
        again.force = true;  // every page may look different now
      }
      std::set<std::string> forced;
      for (const SiteArea& area : site->areas) {
        if (changed.contains(area.listing)) forced.insert(area.name);
      }
      output << "dirlume: building again after a change to " << namesOf(changed) << std::endl;
      try {
        if (runNumbered([&] { return buildBoardOnce(*site, again, forced, signals, output, errors); })) break;
      } catch (const RunError& error) {
        errors << failureLine(wordsOf(error)) << '\n';
      }
      served.set(*site);
      served.countBuild();
      watch->watch(watchedFiles(*site));
    }
  } catch (const RunError& error) {
    errors << failureLine(wordsOf(error)) << '\n';
    return error.number();
  }
  server->stop();
  return 0;
}

}  // namespace dirlume

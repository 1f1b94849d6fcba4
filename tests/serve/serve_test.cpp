// `dirlume serve`: the answers from an output folder on disk (links that
// lead out, folders, hidden files), and the real program over real HTTP on
// 127.0.0.1: the types, the 404s of every way out, ranges and HEAD, a
// listing changed on disk seen in the page, the reload script only in what
// is sent, and the stop on Ctrl-C and SIGTERM.
#include "serve/served_folder.h"
#include "serve/serve_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "http/reload_script.h"
#include "support/child_process.h"
#include "support/other_build.h"
#include "support/http_client.h"
#include "support/sample_board.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the script added to a served page begins with.
const std::string scriptMark = "dirlume serve: reloads the page";
// How soon a listing changed on disk is in the page served.
constexpr std::chrono::milliseconds rebuildLimit = 2s;

// A small output tree, with a secret beside it and links leading out of it, answered by calling
// answerFrom in the test's own process. No program, port or build is involved, so a failure here
// lies in how a target is mapped to a file.
class ServedFolderAnswers : public ::testing::Test {
 protected:
  ServedFolderAnswers() {
    fs::create_directories(scratch / "www" / "pics");
    fs::create_directories(scratch / "www" / "empty");
    writeFile(scratch / "secret.txt", "outside");
    writeFile(scratch / "www" / "index.html", "<html><body>board</body></html>");
    writeFile(scratch / "www" / "pics" / "index.html", "<html><body>pictures</body></html>");
    writeFile(scratch / "www" / "paper.gif", "GIF89a");
    writeFile(scratch / "www" / ".dirlume-state", "state");
    // Both links have existing targets outside www: out.txt names the secret itself and up names
    // the folder above, which makes /up/secret.txt a real file. A 404 for them therefore comes
    // from refusing the way out, not from a missing file. The relative same.gif resolves within
    // www and must still be served.
    fs::create_symlink(scratch / "secret.txt", scratch / "www" / "out.txt");
    fs::create_symlink(scratch.path(), scratch / "www" / "up");
    fs::create_symlink("paper.gif", scratch / "www" / "same.gif");
    // The 3 is the build version that the test of the reload script expects back, both inside the
    // script and as the answer "3\n".
    folder = {scratch / "www", "index.html", "new.xml", 3};
  }
  ScratchDirectory scratch;
  ServedFolder folder;
};

TEST_F(ServedFolderAnswers, AFolderGivesItsIndexPageAndALinkMayNotLeadOut) {
  struct Case {
    const char* target;
    int status;
    const char* body;  // the start of it
  };
  // The encoded target decodes to /../secret.txt, which exists, and .dirlume-state is a real file
  // too, so neither could get its 404 by being absent.
  const Case cases[] = {
      {"/", 200, "<html><body>board"},
      {"/index.html", 200, "<html><body>board"},
      {"/pics/", 200, "<html><body>pictures"},
      {"/pics", 200, "<html><body>pictures"},
      {"/paper.gif", 200, "GIF89a"},
      {"/same.gif", 200, "GIF89a"},  // a link that stays inside
      {"/empty/", 404, "Not found"},  // a folder without an index page is not listed
      {"/empty", 404, "Not found"},
      {"/paper.gif/", 404, "Not found"},
      {"/missing.html", 404, "Not found"},
      {"/out.txt", 404, "Not found"},
      {"/up/secret.txt", 404, "Not found"},
      {"/up/", 404, "Not found"},
      {"/.dirlume-state", 404, "Not found"},
      {"/%2e%2e/secret.txt", 404, "Not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpReply reply = answerFrom(folder, c.target);
    EXPECT_EQ(reply.status, c.status);
    // Only the start is compared because HTML answers carry the reload script before their closing
    // body tag, so a served page is longer than the file written above.
    EXPECT_TRUE(reply.body.starts_with(c.body)) << reply.body;
  }
  EXPECT_EQ(answerFrom(folder, "/paper.gif").contentType, "image/gif");
  EXPECT_EQ(answerFrom(folder, "/").contentType, "text/html; charset=windows-1252");
  EXPECT_EQ(answerFrom(folder, "/missing.html").contentType, "text/plain; charset=utf-8");
}

TEST_F(ServedFolderAnswers, PagesGetTheReloadScriptOfTheBuildAndTheVersionIsAsked) {
  const HttpReply page = answerFrom(folder, "/index.html");
  // The script goes in directly before the closing body tag, and only in the reply: the file read
  // back next is unchanged, and the GIF, which is no page, goes out byte for byte.
  EXPECT_EQ(page.body, "<html><body>board" + reloadScript(3) + "</body></html>");
  EXPECT_EQ(readFile(scratch / "www" / "index.html"), "<html><body>board</body></html>");
  EXPECT_EQ(answerFrom(folder, "/paper.gif").body, "GIF89a");

  // The query must be ignored when the path is matched, otherwise the version would be looked up
  // as a file and answered with 404.
  const HttpReply version = answerFrom(folder, std::string(buildVersionPath) + "?t=1");
  EXPECT_EQ(version.status, 200);
  EXPECT_EQ(version.body, "3\n");
  EXPECT_EQ(version.contentType, "text/plain; charset=utf-8");
}

TEST(ServeAddresses, OnlyTheLoopbackAddressesKeepTheBoardToThisMachine) {
  for (const char* address : {"127.0.0.1", "127.0.0.2", "127.255.255.254", "::1", "::ffff:127.0.0.1", "localhost"}) {
    EXPECT_TRUE(isLoopbackAddress(address)) << address;
  }
  for (const char* address : {"0.0.0.0", "::", "192.168.1.5", "10.0.0.1", "example.org", "1127.0.0.1", "127.example.org", "127.0.0.1.example.org", "::ffff:127.0.0.1x"}) {
    EXPECT_FALSE(isLoopbackAddress(address)) << address;
  }
}

// The board of the build tests, with a feed, served by the real program on
// a port the system chooses.
class Serve : public ::testing::Test {
 protected:
  Serve() {
    // The extra keys go before the sample text because a TOML key belongs to the table opened
    // above it; placed after, they could land in one of its tables. 32767 days is almost ninety
    // years, long enough to reach back to the files dated 1993 and 1996.
    writeFile(scratch / "board.toml", "base_url = \"https://bbs.example/\"\nnew_days = 32767\n" + sampleSiteText);
    writeFile(scratch / "utils.lst", "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer"));
    writeFile(scratch / "games.lst", "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom"));
  }

  // Starts the program and waits for the line that names its port.
  void start(std::vector<std::string> arguments = {}) {
    // Port 0 lets the system pick a free port, so tests running side by side do not collide; the
    // number is then read from the announcement.
    std::vector<std::string> command{DIRLUME_BINARY, "serve", "board.toml", "--port", "0"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // emplace destroys an earlier ChildProcess before making the new one, which lets a test call
    // start more than once.
    program.emplace(command, ChildSetup{.input = "/dev/null", .output = {}, .directory = scratch.path()});
    const std::regex announced("serving www at http://127\\.0\\.0\\.1:([0-9]+)/");
    std::smatch found;
    ASSERT_TRUE(waitUntil([&] {
      // The match keeps iterators into this string, so the text needs a name and the port must be
      // taken from the match before the lambda returns.
      const std::string output = program->output();
      if (!std::regex_search(output, found, announced)) return false;
      port = std::stoi(found[1].str());
      return true;
    })) << program->output() << program->errors();
  }

  // Without an answer this records a failure and returns an empty response, so the caller can go
  // on. That holds inside waitUntil too: one unanswered poll fails the test even if a later one
  // succeeds, so the server has to keep answering while it rebuilds.
  HttpResponse get(const std::string& target, const std::string& headers = {}, const std::string& method = "GET") {
    const std::optional<HttpResponse> answer = httpRequest(port, method, target, headers);
    EXPECT_TRUE(answer.has_value()) << method << ' ' << target;
    return answer.value_or(HttpResponse{});
  }

  ScratchDirectory scratch;
  // Empty until start is called, since some tests run a ChildProcess of their own. Declared after
  // scratch, it is destroyed before the folder the program works in.
  std::optional<ChildProcess> program;
  int port = 0;
};

TEST_F(Serve, SendsEachFileWithItsType) {
  // These files are in place before the first build runs, and must still be there after it to be
  // answered with 200.
  fs::create_directories(scratch / "www");
  writeFile(scratch / "www" / "extra.css", "p{}");
  writeFile(scratch / "www" / "extra.js", "1;");
  writeFile(scratch / "www" / "paper.gif", "GIF89a");
  // An ASSERT inside start only leaves start itself. This wrapper stops the test as well, which
  // would otherwise go on to send requests to port 0.
  ASSERT_NO_FATAL_FAILURE(start());
  struct Case {
    const char* target;
    const char* type;
  };
  const Case cases[] = {
      {"/", "text/html; charset=windows-1252"},  // the classic page declares none
      {"/utils.html", "text/html; charset=windows-1252"},
      {"/new.xml", "application/atom+xml"},
      {"/utils.json", "application/json"},
      {"/site.json", "application/json"},
      {"/extra.css", "text/css; charset=utf-8"},
      {"/extra.js", "text/javascript; charset=utf-8"},
      {"/paper.gif", "image/gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpResponse answer = get(c.target);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.header("Content-Type"), c.type);
  }
  // Lists and the feed are sent exactly as they are on disk, unlike pages, which gain the script.
  EXPECT_EQ(get("/utils.json").body, readFile(scratch / "www" / "utils.json"));
  EXPECT_EQ(get("/new.xml").body, readFile(scratch / "www" / "new.xml"));
}

TEST_F(Serve, AnswersNotFoundForFoldersAndForEveryWayOut) {
  fs::create_directories(scratch / "www" / "pics");
  writeFile(scratch / "secret.html", "outside");
  fs::create_symlink(scratch / "secret.html", scratch / "www" / "out.html");
  ASSERT_NO_FATAL_FAILURE(start());
  const char* refused[] = {
      "/pics/", "/pics", "/..", "/../board.toml", "/../secret.html", "/%2e%2e/board.toml", "/%2E%2E/board.toml",
      "/.%2e/board.toml", "/%2e%2e%2fboard.toml", "/..%2fboard.toml", "/pics/..%2f..%2fboard.toml",
      "/..%5cboard.toml", "/..\\board.toml", "/pics/../../board.toml", "/out.html", "/.dirlume-state",
      "/.dirlume.lock", "/utils.html%00", "/missing.html",
  };
  for (const char* target : refused) {
    SCOPED_TRACE(target);
    const HttpResponse answer = get(target);
    EXPECT_EQ(answer.status, 404);
    // A 404 status alone would not show a body that leaks the file: "outside" is the text of
    // secret.html, and "Lantern" comes from the site file.
    EXPECT_EQ(answer.body.find("outside"), std::string::npos);
    EXPECT_EQ(answer.body.find("Lantern"), std::string::npos);
  }
}

TEST_F(Serve, TakesRangesAndHead) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string json = readFile(scratch / "www" / "utils.json");
  // Both ends of a byte range are included, so 2-6 is five bytes and matches substr(2, 5).
  const HttpResponse part = get("/utils.json", "Range: bytes=2-6\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, json.substr(2, 5));
  EXPECT_EQ(part.header("Content-Range"), "bytes 2-6/" + std::to_string(json.size()));

  const HttpResponse whole = get("/utils.html");
  const HttpResponse head = get("/utils.html", {}, "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  // The length must be that of the page as GET sends it, script included, not the size of the file
  // on disk.
  EXPECT_EQ(head.header("Content-Length"), std::to_string(whole.body.size()));
  EXPECT_EQ(head.header("Content-Type"), whole.header("Content-Type"));
  // This range starts past the end as long as utils.json is shorter than 100000 bytes, so no part
  // of it can be sent.
  EXPECT_EQ(get("/utils.json", "Range: bytes=100000-100010\r\n").status, 416);
}

TEST_F(Serve, AListingChangedOnDiskIsInItsPageWithinTwoSecondsAndTheVersionMoves) {
  ASSERT_NO_FATAL_FAILURE(start());
  const HttpResponse before = get("/utils.html");
  ASSERT_NE(before.body.find("arj.exe"), std::string::npos);
  // The build made at the start is version 0, so the first change must bring 1 and the second 2.
  EXPECT_EQ(get(std::string(buildVersionPath)).body, "0\n");

  // Written in place, then saved as editors save: a new file renamed over
  // the old one. The second keeps the old file's time, which only the
  // watch can tell from an unchanged listing.
  struct Change {
    const char* name;
    bool renamed;
  };
  const Change changes[] = {{"PKZ204.EXE", false}, {"LHA213.EXE", true}};
  int version = 0;
  // This repeats the listing the fixture wrote, and each change adds a line to it, so the second
  // change keeps the first one's file.
  std::string listing = "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer");
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const fs::path path = scratch / "utils.lst";
    listing += boardFileLine(change.name, 20480, "02-02-96", "Packer");
    // Taken before the write, so the limit covers saving, noticing the change, rebuilding and
    // fetching the page.
    const auto changed = std::chrono::steady_clock::now();
    if (change.renamed) {
      const fs::path saved = scratch / "utils.lst.new";
      writeFile(saved, listing);
      // The time has to be copied before the rename, after which the old file and its time are
      // gone.
      fs::last_write_time(saved, fs::last_write_time(path));
      fs::rename(saved, path);
    } else {
      writeFile(path, listing);
    }
    // The page shows file names in lower case, so the search needs PKZ204.EXE as pkz204.exe.
    std::string lower(change.name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(waitUntil([&] { return get("/utils.html").body.find(lower) != std::string::npos; }, rebuildLimit))
        << program->output() << program->errors();
    EXPECT_LE(std::chrono::steady_clock::now() - changed, rebuildLimit);
    // Counted once the whole rebuild is done, for the open pages to reload.
    ++version;
    // The match is exact: a count that had already moved past the expected number would never
    // satisfy it, and the wait would run out.
    EXPECT_TRUE(waitUntil([&] { return get(std::string(buildVersionPath)).body == std::to_string(version) + "\n"; },
                          rebuildLimit));
    // And the page on disk is the build's own.
    EXPECT_NE(readFile(scratch / "www" / "utils.html").find(lower), std::string::npos);
  }
}

TEST_F(Serve, ASiteFileChangedIsBuiltAgainAndAMistakeInItKeepsTheLastBuild) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string site = readFile(scratch / "board.toml");
  // A bare word with no equals sign is not valid TOML, so the rebuild has to report the file; the
  // request after it shows that the earlier build is still served.
  writeFile(scratch / "board.toml", site + "oops\n");
  EXPECT_TRUE(waitUntil([&] { return program->errors().find("board.toml:") != std::string::npos; }, rebuildLimit));
  EXPECT_EQ(get("/").status, 200);
  // Made from the text read before the mistake, so this one write both removes the bad line and
  // changes the title.
  writeFile(scratch / "board.toml", std::regex_replace(site, std::regex("Lantern Room"), "Beacon Hall"));
  EXPECT_TRUE(waitUntil([&] { return get("/").body.find("Beacon Hall") != std::string::npos; }, rebuildLimit))
      << program->errors();
}

TEST_F(Serve, TheReloadScriptIsInServedPagesOnlyNeverInTheBuiltFiles) {
  ASSERT_NO_FATAL_FAILURE(start());
  for (const char* page : {"index.html", "utils.html", "games.html", "new.html"}) {
    SCOPED_TRACE(page);
    const std::string built = readFile(scratch / "www" / page);
    const std::string served = get(std::string("/") + page).body;
    EXPECT_NE(served.find(scriptMark), std::string::npos);
    EXPECT_EQ(built.find(scriptMark), std::string::npos);
    EXPECT_EQ(built.find(std::string(buildVersionPath)), std::string::npos);
    // The served page is the built one with the script and nothing else.
    const std::size_t at = served.find("<script>/* " + scriptMark);
    ASSERT_NE(at, std::string::npos);
    // The search for the closing tag starts at the script's own opening, so another script earlier
    // in the page cannot be taken for it. Cutting out everything from there through the newline
    // must leave exactly the built page.
    const std::size_t end = served.find("</script>\n", at) + std::string("</script>\n").size();
    EXPECT_EQ(served.substr(0, at) + served.substr(end), built);
  }
  for (const char* list : {"utils.json", "site.json", "new.xml"}) {
    EXPECT_EQ(get(std::string("/") + list).body.find(scriptMark), std::string::npos) << list;
  }
}

TEST_F(Serve, CtrlCAndSigtermStopItWithStatusZero) {
  // Each signal gets a program of its own, since the first one has ended by the time the second is
  // sent.
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(get("/").status, 200);
    ASSERT_EQ(::kill(program->pid(), signalNumber), 0);
    EXPECT_EQ(program->wait(), std::optional<int>(0)) << program->errors();
    // Calls httpRequest directly because here no answer is the expected result, which get would
    // record as a failure.
    EXPECT_FALSE(httpRequest(port, "GET", "/", {}, 1s).has_value());
  }
}

TEST_F(Serve, CtrlCWhileAnotherBuildHoldsTheFolderEndsItAsItEndsABuild) {
  OtherBuild other(scratch / "www");
  ASSERT_TRUE(other.holdsLock());
  // Started by hand, as start would wait for an announcement that does not come while the lock is
  // held.
  ChildProcess serve({DIRLUME_BINARY, "serve", "board.toml", "--port", "0"},
                     {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  // The signal is sent only once the waiting message is out, so it arrives during the wait for the
  // lock and not while the program is still starting.
  EXPECT_TRUE(waitUntil([&] { return !serve.errors().empty(); }));
  EXPECT_TRUE(serve.running());
  ASSERT_EQ(::kill(serve.pid(), SIGINT), 0);
  // Interrupted before it serves, it ends with 128 + 2 = 130, the shell's convention for SIGINT,
  // whereas a running server stops with 0.
  EXPECT_EQ(serve.wait(), std::optional<int>(128 + SIGINT));
  EXPECT_EQ(serve.output(), "");
  EXPECT_EQ(serve.errors(), "dirlume: waiting for the other build of www\n");
  other.release();
}

TEST_F(Serve, APortInUseIsToldAndEndsWithItsStatus) {
  // Held until the test ends, so the port stays taken while the program tries it. A port of 0
  // would ask the system for any free one and the clash would not happen.
  const TakenPort taken;
  ASSERT_NE(taken.port(), 0);
  ChildProcess serve({DIRLUME_BINARY, "serve", "board.toml", "--port", std::to_string(taken.port())},
                     {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  EXPECT_EQ(serve.wait(), std::optional<int>(cannotListenExitStatus));
  EXPECT_EQ(serve.errors(), "dirlume: cannot listen on 127.0.0.1 port " + std::to_string(taken.port()) +
                                ": it is in use, or not an address of this machine; choose another with --port "
                                "or --bind\n");
}

TEST_F(Serve, AMistakeInTheSiteFileAtTheStartEndsItWithStatusTwo) {
  writeFile(scratch / "board.toml", "title = 3\n");
  ChildProcess serve({DIRLUME_BINARY, "serve", "board.toml", "--port", "0"},
                     {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  EXPECT_EQ(serve.wait(), std::optional<int>(2));
  EXPECT_NE(serve.errors().find("board.toml:1:"), std::string::npos) << serve.errors();
  EXPECT_EQ(serve.output(), "");
}

}  // namespace
}  // namespace dirlume

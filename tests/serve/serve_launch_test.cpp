// How `dirlume serve` reaches its helper program: found from the program's
// own file as installed (under its prefix) and through a link to it, never
// beside the link or on PATH; told, with its place, when it is missing,
// while the help and the command line's mistakes are still answered; and
// the HTTP library loaded by the helper alone, never by the program.
#include "app/serve_launch.h"

#include <signal.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "support/child_process.h"
#include "support/other_build.h"
#include "support/sample_board.h"
#include "support/scratch_files.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

class ServeLaunch : public ::testing::Test {
 protected:
  ServeLaunch() {
    writeFile(scratch / "board.toml", sampleSiteText);
    writeFile(scratch / "utils.lst", "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer"));
    writeFile(scratch / "games.lst", "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom"));
  }

  // A copy of the built program as `folder`/dirlume, and its path.
  fs::path copyProgram(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(DIRLUME_BINARY, folder / "dirlume");
    return folder / "dirlume";
  }

  // Runs `program serve board.toml --port 0` until it says where it
  // serves, then stops it with SIGTERM: whether it served and stopped with 0.
  ::testing::AssertionResult servesAndStops(const fs::path& program) {
    ChildProcess serve({program.string(), "serve", "board.toml", "--port", "0"},
                       {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    const std::regex announced("serving www at http://127\\.0\\.0\\.1:[0-9]+/");
    if (!waitUntil([&] { return std::regex_search(serve.output(), announced); })) {
      serve.kill();
      return ::testing::AssertionFailure() << "never served: " << serve.output() << serve.errors();
    }
    ::kill(serve.pid(), SIGTERM);
    const std::optional<int> status = serve.wait();
    if (status != 0) return ::testing::AssertionFailure() << "SIGTERM ended it with " << status.value_or(-2);
    return ::testing::AssertionSuccess();
  }

  ScratchDirectory scratch;
};

TEST_F(ServeLaunch, TheInstalledProgramFindsItsHelperUnderItsPrefixAndSoDoesALinkToIt) {
  const fs::path program = copyProgram(scratch / "usr" / "bin");
  const fs::path helper = (program.parent_path() / settings::helperFolderFromProgram / serveHelperName).lexically_normal();
  fs::create_directories(helper.parent_path());
  fs::copy_file(DIRLUME_SERVE_HELPER, helper);
  EXPECT_TRUE(servesAndStops(program));

  // A link from a folder of the user's own, with a dirlume-serve beside it
  // and on PATH: neither is ever run.
  const fs::path links = scratch / "links";
  fs::create_directories(links);
  fs::create_symlink(program, links / "dirlume");
  const fs::path planted = scratch / "planted-ran";
  writeFile(links / serveHelperName, "#!/bin/sh\ntouch '" + planted.string() + "'\n");
  fs::permissions(links / serveHelperName, fs::perms::owner_all);
  const std::string path = ::getenv("PATH") != nullptr ? ::getenv("PATH") : "";
  ::setenv("PATH", (links.string() + ":" + path).c_str(), 1);
  EXPECT_TRUE(servesAndStops(links / "dirlume"));
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(fs::exists(planted));
}

TEST_F(ServeLaunch, WithoutItsHelperTheProgramSaysWhereItBelongsAndStillAnswersHelpAndMistakes) {
  const fs::path program = copyProgram(scratch / "alone");
  const fs::path expected =
      (fs::canonical(program).parent_path() / settings::helperFolderFromProgram / serveHelperName).lexically_normal();
  ChildProcess serve({program.string(), "serve", "board.toml", "--port", "0"},
                     {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  EXPECT_EQ(serve.wait(), std::optional<int>(53));
  EXPECT_EQ(serve.errors(), "dirlume: " + expected.string() +
                                ": File not found; it is installed with the program, and `dirlume serve` needs it "
                                "(error 53)\n");
  EXPECT_EQ(serve.output(), "");
  EXPECT_FALSE(fs::exists(scratch / "www"));

  // The help and the command line's mistakes are the program's own.
  ChildProcess help({program.string(), "serve", "--help"});
  ChildProcess built({DIRLUME_BINARY, "serve", "--help"});
  EXPECT_EQ(help.wait(), std::optional<int>(0));
  EXPECT_EQ(built.wait(), std::optional<int>(0));
  EXPECT_EQ(help.output(), built.output());
  EXPECT_NE(help.output().find("--port"), std::string::npos);
  ChildProcess mistake({program.string(), "serve", "--port", "many"});
  EXPECT_EQ(mistake.wait(), std::optional<int>(2));
  EXPECT_NE(mistake.errors().find("--port"), std::string::npos) << mistake.errors();
}

TEST_F(ServeLaunch, TheHelperRunsServeAlone) {
  ChildProcess helper({DIRLUME_SERVE_HELPER, "--version"});
  EXPECT_EQ(helper.wait(), std::optional<int>(2));
  EXPECT_EQ(helper.errors(), "dirlume-serve: this program runs `dirlume serve` for dirlume; run that instead\n");
  EXPECT_EQ(helper.output(), "");
}

TEST_F(ServeLaunch, OnlyTheHelperLoadsTheHttpAndTlsLibraries) {
  // Each waits for the lock another build holds, and is looked at then.
  OtherBuild other(scratch / "www");
  ASSERT_TRUE(other.holdsLock());
  const std::regex httpLibraries("libcpp-httplib|libssl\\.so|libcrypto\\.so");
  for (const bool serving : {false, true}) {
    SCOPED_TRACE(serving ? "serve" : "build");
    ChildProcess waiting(serving ? std::vector<std::string>{DIRLUME_BINARY, "serve", "board.toml", "--port", "0"}
                                 : std::vector<std::string>{DIRLUME_BINARY, "build", "board.toml", "--wait", "60"},
                         {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    ASSERT_TRUE(waitUntil([&] { return waiting.errors().find("waiting for the other build") != std::string::npos; }))
        << waiting.errors();
    const std::string maps = mappedFiles(waiting.pid());
    EXPECT_NE(maps.find("libstdc++"), std::string::npos);
    EXPECT_EQ(std::regex_search(maps, httpLibraries), serving) << maps;
    waiting.kill();
  }
  other.release();
}

}  // namespace
}  // namespace dirlume

// What the real program has mapped: at its start none of the libraries it
// needs only for some runs (the HTTP and TLS libraries, which the serve
// helper alone loads; libarchive and what it loads, opened when the first
// archive is read), and an archive of a files folder still read when a
// build comes to it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/other_build.h"
#include "support/sample_board.h"
#include "support/scratch_files.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

TEST(StartLibraries, ABuildStartsWithoutTheLibrariesOfArchivesAndOfTheServer) {
  ScratchDirectory scratch;
  writeFile(scratch / "board.toml", sampleSiteText);
  writeFile(scratch / "utils.lst", "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer"));
  writeFile(scratch / "games.lst", "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom"));
  // It waits for the lock another build holds, and is looked at then.
  OtherBuild other(scratch / "www");
  ASSERT_TRUE(other.holdsLock());
  ChildProcess waiting({DIRLUME_BINARY, "build", "board.toml", "--wait", "60"},
                       {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  ASSERT_TRUE(waitUntil([&] { return waiting.errors().find("waiting for the other build") != std::string::npos; }))
      << waiting.errors();
  const std::string maps = mappedFiles(waiting.pid());
  waiting.kill();
  other.release();
  EXPECT_NE(maps.find("libstdc++"), std::string::npos) << maps;
  EXPECT_NE(maps.find("libnettle"), std::string::npos) << maps;
  const std::regex notAtStart("libarchive|libicu|libxml2|liblzma|libzstd|libcpp-httplib|libssl\\.so|libcrypto\\.so");
  EXPECT_FALSE(std::regex_search(maps, notAtStart)) << maps;
}

TEST(StartLibraries, AnArchiveInAFilesFolderIsReadWhenTheBuildComesToIt) {
  ScratchDirectory scratch;
  const fs::path folder = scratch / "dl" / "utils";
  fs::create_directories(folder);
  const ToolResult zipped =
      runTool({"python3", "-c",
               "import sys, zipfile\n"
               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
               "    z.writestr('README.TXT', 'read me')\n"
               "    z.writestr('FILE_ID.DIZ', 'A packer of the old days')\n",
               (folder / "PKZ.ZIP").string()});
  ASSERT_EQ(zipped.status, 0) << zipped.output;
  writeFile(scratch / "board.toml", "title = \"T\"\noutput = \"www\"\nformat = \"modern\"\n"
                                    "link_prefix = \"files/{name}/\"\nfiles = \"dl/{name}\"\nheader_lines = 1\n"
                                    "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\nlisting = \"utils.lst\"\n");
  writeFile(scratch / "utils.lst", "Utilities\r\n" + boardFileLine("pkz.zip", 24, "03-02-24", "Zip"));
  ChildProcess program({DIRLUME_BINARY, "build", "board.toml"},
                       {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  ASSERT_EQ(program.wait(), 0) << program.errors();
  const std::string page = readFile(scratch / "www" / "utils" / "PKZ.ZIP.html");
  EXPECT_NE(page.find("<h2>Contents</h2>"), std::string::npos) << page;
  EXPECT_NE(page.find("2 members (ZIP"), std::string::npos) << page;
  EXPECT_NE(page.find("README.TXT"), std::string::npos) << page;
  EXPECT_NE(page.find("A packer of the old days"), std::string::npos) << page;
}

}  // namespace
}  // namespace dirlume

// The words of the mistakes a sysop makes on the command line and in the
// site file, as the real program writes them: one line on standard error,
// "dirlume:" first, that names the thing, says what is wrong and what to do,
// and the exit status that goes with it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

// An unprivileged user to run as when the tests run as root, whom the
// permissions of a folder refuse as they refuse any other user.
constexpr uid_t nobodyId = 65534;

std::string userNamed(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : "uid " + std::to_string(user);
}

bool isProgram(const fs::path& path) { return ::access(path.c_str(), X_OK) == 0; }

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Readable by the unprivileged user as well.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    writeFile(scratch / "one.lst", "THE ONLY LINE\r\n");
    writeFile(scratch / "marked.lst", "HEADER\r\n\x1a" "AFTER.ZIP        1  01-01-96 after the mark\r\n");
    fs::create_directory(scratch / "locked");
    fs::permissions(scratch / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }

  struct Result {
    int status;
    std::string errors;
  };

  // The program run in the scratch folder, as an unprivileged user when
  // `unprivileged` and the tests run as root.
  Result run(const std::vector<std::string>& arguments, bool unprivileged = false) {
    std::vector<std::string> command;
    if (unprivileged && ::geteuid() == 0) {
      command = {setpriv, "--reuid", std::to_string(nobodyId), "--regid", std::to_string(nobodyId),
                 "--clear-groups"};
    }
    command.push_back(DIRLUME_BINARY);
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess program(command, {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    const std::optional<int> status = program.wait();
    return {status.value_or(-1), program.errors()};
  }

  // The user whom the refusals name.
  static std::string refusedUser() { return ::geteuid() == 0 ? userNamed(nobodyId) : userNamed(::geteuid()); }
  // Whether a folder can refuse the program at all here.
  bool canBeRefused() const { return ::geteuid() != 0 || isProgram(setpriv); }

  const std::string setpriv = "/usr/bin/setpriv";
  ScratchDirectory scratch;
};

// The common options of a page, and those given after them.
std::vector<std::string> convert(std::vector<std::string> more, std::string listing = "one.lst",
                                 std::string page = "page.html") {
  std::vector<std::string> arguments = {"convert", listing, "-o", page, "--title", "T", "--link-prefix", "f/",
                                        "--back-text", "Back", "--back-link", "index.html"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

const std::string siteTop = "title = \"Lantern\"\noutput = \"www\"\nlink_prefix = \"files/\"\n";
const std::string oneArea = "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\nlisting = \"one.lst\"\n";

TEST_F(Messages, EachMistakeIsOneLineThatSaysWhatIsWrongAndWhatToDo) {
  struct Case {
    const char* what;
    std::string siteFile;  // written as site.toml first, when given
    std::vector<std::string> arguments;
    int status;
    std::string line;
    bool unprivileged = false;
  };
  const std::string scratchPath = scratch.path().string();
  const std::string user = refusedUser();
  const std::vector<Case> cases = {
      // A listing shorter than its header, on each page and in a build.
      {"header past the end", "", convert({"--header-lines", "5"}), 62,
       "dirlume: one.lst: has 1 line, fewer than the 5 header lines to leave out; lower --header-lines (error 62)"},
      {"classic header past the end", "", convert({"--header-lines", "2", "--format", "classic"}), 62,
       "dirlume: one.lst: has 1 line, fewer than the 2 header lines to leave out; lower --header-lines (error 62)"},
      {"classic header past the Ctrl-Z", "", convert({"--header-lines", "3", "--format", "classic"}, "marked.lst"), 62,
       "dirlume: marked.lst: ends at a Ctrl-Z after 1 line, fewer than the 3 header lines to leave out; "
       "lower --header-lines (error 62)"},
      {"an area's header past the end", siteTop + "header_lines = 4\n" + oneArea, {"build", "site.toml"}, 62,
       "dirlume: area utils: one.lst: has 1 line, fewer than the 4 header lines to leave out; "
       "lower the area's header_lines (error 62)"},
      // No site file.
      {"no site file", "", {"build"}, 2,
       "dirlume: cannot read the site file " + scratchPath +
           "/dirlume.toml: No such file or directory; usage: dirlume build [OPTIONS] [SITE]"},
      {"a site file misnamed", "", {"build", "sit.toml"}, 2,
       "dirlume: cannot read the site file " + scratchPath +
           "/sit.toml: No such file or directory; usage: dirlume build [OPTIONS] [SITE]"},
      // Mistakes in the site file.
      {"a key mistyped", "titel = \"Lantern\"\n" + siteTop + oneArea, {"build", "site.toml"}, 2,
       "dirlume: site.toml:1:1: unknown site key \"titel\"; did you mean \"title\"?"},
      {"a key in the wrong table", siteTop + oneArea + "format = \"modern\"\n", {"build", "site.toml"}, 2,
       "dirlume: site.toml:8:1: unknown area key \"format\"; it belongs at the top of the file, before the first "
       "[[area]]"},
      {"an area without its listing", siteTop + "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\n",
       {"build", "site.toml"}, 2, "dirlume: site.toml:4:1: area \"utils\" has no \"listing\"; add it to the area's table"},
      {"a count below its limit", siteTop + "border = -3\n" + oneArea, {"build", "site.toml"}, 2,
       "dirlume: site.toml:4:10: \"border\" must be a whole number from 0 to 32767, not -3"},
      {"a count in quotes", siteTop + "header_lines = \"4\"\n" + oneArea, {"build", "site.toml"}, 2,
       "dirlume: site.toml:4:16: \"header_lines\" must be a whole number from 0 to 32767 without quotes, not \"4\""},
      // The numbers of the command line, held to the site file's limits.
      {"header lines not a number", "", convert({"--header-lines", "abc"}), 2,
       "dirlume: --header-lines: must be a whole number from 0 to 32767, not 'abc'; try 'dirlume convert --help'"},
      {"a border below its limit", "", convert({"--border", "-3"}), 2,
       "dirlume: --border: must be a whole number from 0 to 32767, not '-3'; try 'dirlume convert --help'"},
      {"a border above its limit", "", convert({"--border", "32768"}), 2,
       "dirlume: --border: must be a whole number from 0 to 32767, not '32768'; try 'dirlume convert --help'"},
      {"a number the form would read", "", convert({"--header-lines", "&H4"}), 2,
       "dirlume: --header-lines: must be a whole number from 0 to 32767, not '&H4'; try 'dirlume convert --help'"},
      {"no jobs", "", {"build", "--jobs", "0"}, 2,
       "dirlume: --jobs: must be a whole number from 1 to 256, not '0'; try 'dirlume build --help'"},
      {"a number left out", "", {"build", "--jobs"}, 2,
       "dirlume: --jobs: needs a value; try 'dirlume build --help'"},
      {"an option given twice", "", convert({"-o", "other.html"}), 2,
       "dirlume: --output: may be given once only; try 'dirlume convert --help'"},
      // A folder that may not be written.
      {"a page in a locked folder", "", convert({}, "one.lst", "locked/page.html"), 75,
       "dirlume: locked/page.html: user " + user +
           " may not write in locked; give -o a page in a folder that may be written (error 75)",
       true},
      {"an output folder in a locked folder",
       "title = \"Lantern\"\noutput = \"locked/www\"\nlink_prefix = \"files/\"\n" + oneArea,
       {"build", "site.toml"}, 75,
       "dirlume: locked/www: user " + user +
           " may not write in locked; set output in site.toml to a folder that may be written (error 75)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && !canBeRefused()) {
      std::cout << "not checked, as no folder refuses root without setpriv: " << c.what << '\n';
      continue;
    }
    fs::remove(scratch / "site.toml");
    if (!c.siteFile.empty()) writeFile(scratch / "site.toml", c.siteFile);
    const Result result = run(c.arguments, c.unprivileged);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, c.line + "\n");
    EXPECT_FALSE(fs::exists(scratch / "page.html"));
  }
}

TEST_F(Messages, TheBuildsHelpSaysWhereTheSiteFileIsDescribed) {
  ChildProcess program({DIRLUME_BINARY, "build", "--help"}, {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  ASSERT_EQ(program.wait(), std::optional<int>(0));
  EXPECT_NE(program.output().find("Usage: dirlume build [OPTIONS] [SITE]"), std::string::npos) << program.output();
  EXPECT_NE(program.output().find("described in dirlume.toml(5): man dirlume.toml."), std::string::npos)
      << program.output();
}

}  // namespace
}  // namespace dirlume

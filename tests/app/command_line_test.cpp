#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dirlume {
namespace {

TEST(CommandLine, NoArgumentsHelpAndVersionChooseTheirAction) {
  struct Case {
    std::vector<std::string_view> arguments;
    CommandAction action;
    std::string message;  // found in the message; the whole of it when `wholeMessage`
    bool wholeMessage;
  };
  const std::vector<Case> cases = {
      {{}, CommandAction::run, "", false},
      {{"--help"}, CommandAction::showHelp, "Usage: dirlume", false},
      {{"-h"}, CommandAction::showHelp, "Usage: dirlume", false},
      {{"convert", "--help"}, CommandAction::showHelp, "Usage: dirlume convert", false},
      {{"build", "-h"}, CommandAction::showHelp, "Usage: dirlume build", false},
      {{"init", "--help"}, CommandAction::showHelp, "Usage: dirlume init", false},
      {{"--version"}, CommandAction::showVersion, "dirlume 2.02R\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "no arguments" : std::string(c.arguments.front()));
    CommandChoice choice = parseCommandLine(c.arguments);
    EXPECT_EQ(choice.action, c.action);
    if (c.action == CommandAction::showHelp) {
      EXPECT_TRUE(choice.message.ends_with('\n'));
    }
    if (c.wholeMessage) {
      EXPECT_EQ(choice.message, c.message);
    } else {
      EXPECT_NE(choice.message.find(c.message), std::string::npos) << choice.message;
    }
  }
}

TEST(CommandLine, AnythingElseIsAUsageErrorOnOneLineWithAPointerToHelp) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view pointer;
  };
  const std::vector<Case> cases = {
      {{"listing.lst"}, "try 'dirlume --help'"},
      {{""}, "try 'dirlume --help'"},
      {{"--bogus"}, "try 'dirlume --help'"},
      {{"convert"}, "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "--output"}, "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm", "--format", "fancy"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm", "--link-case", "upper"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm", "--lang", "en_US"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm", "--charset", "CP866"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--format", "modern"},
       "try 'dirlume convert --help'"},
      // The numbers the site file refuses.
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm", "--header-lines", "abc"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm", "--border", "-3"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm", "--border", "32768"},
       "try 'dirlume convert --help'"},
      {{"convert", "a.lst", "-o", "a.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
        "--back-link", "i.htm", "--header-lines", "&H4"},
       "try 'dirlume convert --help'"},
      {{"build", "a.toml", "b.toml"}, "try 'dirlume build --help'"},
      {{"build", "--jobs", "0"}, "try 'dirlume build --help'"},
      {{"build", "--jobs", "many"}, "try 'dirlume build --help'"},
      {{"init", "a", "b"}, "try 'dirlume init --help'"},
      {{"init", ""}, "try 'dirlume init --help'"},
      {{"init", "--force"}, "try 'dirlume init --help'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments.back()));
    CommandChoice choice = parseCommandLine(c.arguments);
    EXPECT_EQ(choice.action, CommandAction::usageError);
    ASSERT_FALSE(choice.message.empty());
    EXPECT_EQ(choice.message.find('\n'), choice.message.size() - 1) << choice.message;
    EXPECT_TRUE(choice.message.starts_with("dirlume: ")) << choice.message;
    EXPECT_NE(choice.message.find(c.pointer), std::string::npos) << choice.message;
  }
}

TEST(CommandLine, SubcommandsTakeTheirOptions) {
  CommandChoice convert = parseCommandLine({"convert", "FILES.DIR", "--output", "files.htm", "--title", "Files",
                                            "--link-prefix", "dl/", "--back-text", "Back", "--back-link",
                                            "index.htm", "--header-lines", "4", "--border", "2", "--background",
                                            "bg.gif", "--format", "classic"});
  ASSERT_EQ(convert.action, CommandAction::convert);
  const ConvertOptions& c = convert.convert;
  EXPECT_EQ(c.listing, "FILES.DIR");
  EXPECT_EQ(c.output, "files.htm");
  EXPECT_EQ(c.title, "Files");
  EXPECT_EQ(c.linkPrefix, "dl/");
  EXPECT_EQ(c.backText, "Back");
  EXPECT_EQ(c.backLink, "index.htm");
  EXPECT_EQ(c.headerLines, "4");
  EXPECT_EQ(c.border, "2");
  EXPECT_EQ(c.background, "bg.gif");
  EXPECT_EQ(c.format, "classic");
  EXPECT_EQ(c.language, "en");
  EXPECT_EQ(c.linkCase, "lower");
  EXPECT_EQ(c.charset, "cp437");

  CommandChoice modern = parseCommandLine({"convert", "FILES.DIR", "-o", "files.htm", "--title", "Files",
                                           "--link-prefix", "dl/", "--back-text", "Back", "--back-link", "index.htm",
                                           "--format", "modern", "--lang", "sr-Latn-RS", "--link-case", "as-is",
                                           "--charset", "iso-8859-1"});
  ASSERT_EQ(modern.action, CommandAction::convert) << modern.message;
  EXPECT_EQ(modern.convert.format, "modern");
  EXPECT_EQ(modern.convert.language, "sr-Latn-RS");
  EXPECT_EQ(modern.convert.linkCase, "as-is");
  EXPECT_EQ(modern.convert.charset, "iso-8859-1");

  // The numbers at their limits, and empty as the form's empty answers.
  for (const std::vector<std::string_view>& numbers :
       {std::vector<std::string_view>{"--border", "32767", "--header-lines", "0"},
        std::vector<std::string_view>{"--border", "", "--header-lines", ""}}) {
    std::vector<std::string_view> arguments = {"convert", "F.DIR", "-o", "f.htm", "--title", "T", "--link-prefix", "p/",
                                               "--back-text", "B", "--back-link", "i.htm"};
    arguments.insert(arguments.end(), numbers.begin(), numbers.end());
    const CommandChoice given = parseCommandLine(arguments);
    ASSERT_EQ(given.action, CommandAction::convert) << given.message;
    EXPECT_EQ(given.convert.border, numbers[1]);
    EXPECT_EQ(given.convert.headerLines, numbers[3]);
  }

  // The list of files has no link back, so it needs neither of its options.
  CommandChoice json = parseCommandLine(
      {"convert", "FILES.DIR", "-o", "files.json", "--title", "Files", "--link-prefix", "dl/", "--format", "json"});
  ASSERT_EQ(json.action, CommandAction::convert) << json.message;
  EXPECT_EQ(json.convert.format, "json");
  EXPECT_TRUE(json.convert.backText.empty());

  CommandChoice build = parseCommandLine({"build"});
  ASSERT_EQ(build.action, CommandAction::build);
  EXPECT_EQ(build.build.siteFile, "dirlume.toml");
  EXPECT_EQ(build.build.jobs, 0u);
  EXPECT_FALSE(build.build.force);
  CommandChoice forced = parseCommandLine({"build", "board.toml", "-j", "4", "--force", "--verbose"});
  ASSERT_EQ(forced.action, CommandAction::build);
  EXPECT_EQ(forced.build.siteFile, "board.toml");
  EXPECT_EQ(forced.build.jobs, 4u);
  EXPECT_TRUE(forced.build.force);
  EXPECT_TRUE(forced.build.verbose);

  CommandChoice here = parseCommandLine({"init"});
  ASSERT_EQ(here.action, CommandAction::init);
  EXPECT_EQ(here.init.folder, "");
  CommandChoice there = parseCommandLine({"init", "lists"});
  ASSERT_EQ(there.action, CommandAction::init);
  EXPECT_EQ(there.init.folder, "lists");
}

}  // namespace
}  // namespace dirlume

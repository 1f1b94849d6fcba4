/*
 * Turns argument lists into a CommandChoice through parseCommandLine and checks the action, the
 * message and the options that come back; jobsToRun, which settles how many jobs run, is checked
 * beside it. Arguments are given without the program's name, and the first one selects a
 * subcommand. The tests assert the action first and then read the options from the member of the
 * same subcommand, such as `build.build`. No files are created here, so parsing has to accept
 * names of listings and site files that do not exist.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace dirlume {
namespace {

// Help has to win over the check for required options: `convert --help` names neither a listing
// nor an output, yet it must show convert's own usage instead of a usage error.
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
    // front() of an empty vector is undefined, so the row without arguments needs a label of its
    // own.
    SCOPED_TRACE(c.arguments.empty() ? "no arguments" : std::string(c.arguments.front()));
    CommandChoice choice = parseCommandLine(c.arguments);
    EXPECT_EQ(choice.action, c.action);
    // Help rows compare only a part of the message, so the line end is checked separately. The
    // version row needs no such check, as its whole text, newline included, is compared below.
    if (c.action == CommandAction::showHelp) {
      EXPECT_TRUE(choice.message.ends_with('\n'));
    }
    if (c.wholeMessage) {
      EXPECT_EQ(choice.message, c.message);
    } else {
      // An empty expected text is found at position 0 of any string, so the row without arguments
      // checks nothing but its action.
      EXPECT_NE(choice.message.find(c.message), std::string::npos) << choice.message;
    }
  }
}

// Covers unknown words, missing or repeated operands, missing options and values out of range.
// Whatever the mistake, the message has the same shape, and its pointer names the subcommand once
// one was recognised, or the general help otherwise.
TEST(CommandLine, AnythingElseIsAUsageErrorOnOneLineWithAPointerToHelp) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view pointer;
  };
  // The longer convert rows are a complete command with one thing spoiled or left out, so the
  // error can have no other cause. Spelling counts: the charset "CP866" is refused in capitals,
  // and the language "en_US" for its underscore. Some numbers lie just past a limit: border 32768
  // follows the accepted 32767, and port 65536 is one more than 16 bits can hold. A new row should
  // likewise break a single rule.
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
      {{"build", "--jobs", "257"}, "try 'dirlume build --help'"},
      {{"build", "--wait", "-1"}, "try 'dirlume build --help'"},
      {{"build", "--wait", "soon"}, "try 'dirlume build --help'"},
      {{"serve", "--port", "65536"}, "try 'dirlume serve --help'"},
      {{"serve", "--port", "-1"}, "try 'dirlume serve --help'"},
      {{"serve", "--port", "http"}, "try 'dirlume serve --help'"},
      {{"serve", "--bind", ""}, "try 'dirlume serve --help'"},
      {{"serve", "a.toml", "b.toml"}, "try 'dirlume serve --help'"},
      {{"init", "a", "b"}, "try 'dirlume init --help'"},
      {{"init", ""}, "try 'dirlume init --help'"},
      {{"init", "--force"}, "try 'dirlume init --help'"},
  };
  for (const Case& c : cases) {
    // The last argument labels the row. No row is empty, not even the one holding an empty string,
    // so back() has an element to give.
    SCOPED_TRACE(std::string(c.arguments.back()));
    CommandChoice choice = parseCommandLine(c.arguments);
    EXPECT_EQ(choice.action, CommandAction::usageError);
    // Has to stop the case: for an empty message find() gives npos, and size() - 1 wraps around to
    // the same value, so the one-line check below would pass.
    ASSERT_FALSE(choice.message.empty());
    // The first newline must also be the last character, which rules out a second line as well as
    // a missing line end. For "dirlume: bad\n" the newline is at 12 and the size is 13.
    EXPECT_EQ(choice.message.find('\n'), choice.message.size() - 1) << choice.message;
    EXPECT_TRUE(choice.message.starts_with("dirlume: ")) << choice.message;
    EXPECT_NE(choice.message.find(c.pointer), std::string::npos) << choice.message;
  }
}

// Each subcommand is parsed with its defaults and with options given, in long and short spellings.
// The action is asserted before the fields, so a refused command line stops the test at once and
// not in a row of field mismatches.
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
  // Numbers stay text in ConvertOptions, which lets an empty answer be told apart from "0".
  EXPECT_EQ(c.headerLines, "4");
  EXPECT_EQ(c.border, "2");
  EXPECT_EQ(c.background, "bg.gif");
  EXPECT_EQ(c.format, "classic");
  // Language, link case and charset were not given above, so these are the defaults.
  EXPECT_EQ(c.language, "en");
  EXPECT_EQ(c.linkCase, "lower");
  EXPECT_EQ(c.charset, "cp437");

  // Gives each of those three a value other than its default, and uses `-o` for `--output`. The
  // language tag has three parts joined by hyphens.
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
    // Complete without the two numbers, so the values appended below decide whether the command is
    // accepted.
    std::vector<std::string_view> arguments = {"convert", "F.DIR", "-o", "f.htm", "--title", "T", "--link-prefix", "p/",
                                               "--back-text", "B", "--back-link", "i.htm"};
    arguments.insert(arguments.end(), numbers.begin(), numbers.end());
    const CommandChoice given = parseCommandLine(arguments);
    ASSERT_EQ(given.action, CommandAction::convert) << given.message;
    // `numbers` alternates option and value: index 1 is the border, index 3 the header lines. An
    // empty value is accepted and kept as empty here, whereas an empty title is a usage error.
    EXPECT_EQ(given.convert.border, numbers[1]);
    EXPECT_EQ(given.convert.headerLines, numbers[3]);
  }

  // The list of files has no link back, so it needs neither of its options.
  CommandChoice json = parseCommandLine(
      {"convert", "FILES.DIR", "-o", "files.json", "--title", "Files", "--link-prefix", "dl/", "--format", "json"});
  ASSERT_EQ(json.action, CommandAction::convert) << json.message;
  EXPECT_EQ(json.convert.format, "json");
  EXPECT_TRUE(json.convert.backText.empty());

  // Jobs of 0 means that no number was asked for, which jobsToRun later resolves. It cannot be
  // mistaken for a request, since `--jobs 0` is refused.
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
  EXPECT_EQ(forced.build.waitSeconds, std::nullopt) << "waits as long as it takes";
  // The wait is an optional, so a wait that was not given differs from any number of seconds, 0
  // included.
  CommandChoice many = parseCommandLine({"build", "--jobs", "128", "--wait", "30"});
  ASSERT_EQ(many.action, CommandAction::build) << many.message;
  EXPECT_EQ(many.build.jobs, 128u);
  EXPECT_EQ(many.build.waitSeconds, std::optional<unsigned>(30));

  // The default address is the IPv4 loopback, so listening on another interface takes an explicit
  // `--bind`.
  CommandChoice serve = parseCommandLine({"serve"});
  ASSERT_EQ(serve.action, CommandAction::serve);
  EXPECT_EQ(serve.serve.siteFile, "dirlume.toml");
  EXPECT_EQ(serve.serve.address, "127.0.0.1");
  EXPECT_EQ(serve.serve.port, 8080);
  EXPECT_EQ(serve.serve.jobs, 0u);
  EXPECT_FALSE(serve.serve.verbose);
  // Port 0 is valid, unlike 0 jobs: by socket convention it asks the system to pick a free port.
  // "::1" shows that an IPv6 address is taken without brackets.
  CommandChoice wide = parseCommandLine({"serve", "board.toml", "-p", "0", "--bind", "::1", "-j", "2", "-v"});
  ASSERT_EQ(wide.action, CommandAction::serve);
  EXPECT_EQ(wide.serve.siteFile, "board.toml");
  EXPECT_EQ(wide.serve.port, 0);
  EXPECT_EQ(wide.serve.address, "::1");
  EXPECT_EQ(wide.serve.jobs, 2u);
  EXPECT_TRUE(wide.serve.verbose);

  // An empty folder means that none was named; `init ""` is a usage error, so the two do not mix.
  CommandChoice here = parseCommandLine({"init"});
  ASSERT_EQ(here.action, CommandAction::init);
  EXPECT_EQ(here.init.folder, "");
  CommandChoice there = parseCommandLine({"init", "lists"});
  ASSERT_EQ(there.action, CommandAction::init);
  EXPECT_EQ(there.init.folder, "lists");
}

// A number that was asked for is used as it stands, even 128 on 2 processors. Only the number
// taken from the processors is capped by defaultJobsLimit.
TEST(CommandLine, JobsAreThoseAskedForOrTheProcessorsUpToALimit) {
  struct Case {
    unsigned asked, processors, jobs;
  };
  // A processor count of 0, which std::thread::hardware_concurrency() may return when it cannot
  // tell, still gives one job. The rows also bound the limit: 8 processors must give 8 jobs and
  // 128 must give the limit, so it has to lie between 8 and 128.
  const Case cases[] = {
      {0, 1, 1}, {0, 0, 1}, {0, 8, 8}, {0, defaultJobsLimit, defaultJobsLimit}, {0, 128, defaultJobsLimit},
      {3, 128, 3}, {128, 2, 128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jobsToRun(c.asked, c.processors), c.jobs) << c.asked << " asked, " << c.processors << " processors";
  }
}

}  // namespace
}  // namespace dirlume

namespace dirlume {
namespace {

// convert's texts go into the page as they are given: a link target that
// would run a script, or a character no page may hold, is a usage error
// that names the option.
TEST(CommandLine, ConvertRefusesLinksThatRunScriptsAndCharactersNoPageMayHold) {
  struct Case {
    std::string option;
    std::string value;
    bool accepted;
  };
  // A back link may be a mailto address but a link prefix may not, as file names are appended to
  // the prefix. "a:1/" is refused because the letter before the colon reads as a scheme. The tab
  // and the `&#106;` (a "j") are there because browsers drop tabs inside a URL and decode
  // character references in attributes, which would leave "javascript:". The en dash, bytes E2 80
  // 93, shows that other characters beyond ASCII pass.
  const std::vector<Case> cases = {
      {"--link-prefix", "https://bbs.example.org/files/", true},
      {"--link-prefix", "ftp://ftp.example.org/pub/", true},
      {"--link-prefix", "../files/", true},
      {"--link-prefix", "javascript:alert(document.domain)//", false},
      {"--link-prefix", "mailto:sysop@example.org?body=", false},
      {"--link-prefix", "a:1/", false},
      {"--link-prefix", "java\tscript:alert(1)", false},
      {"--back-link", "mailto:sysop@example.org", true},
      {"--back-link", "index.htm", true},
      {"--back-link", "javascript:history.back()", false},
      {"--back-link", "data:text/html,x", false},
      {"--back-link", "&#106;avascript:x", false},
      {"--title", "Files \xE2\x80\x93 new", true},
      {"--title", "Files \xEF\xBF\xBF", false},       // U+FFFF
      {"--title", "Files \xEF\xBF\xBE", false},       // U+FFFE
      {"--title", "Files \xC2\x85", false},           // U+0085
      {"--title", "Files \x01", false},
      {"--back-text", "Back \xEF\xBF\xBF", false},
      {"--back-link", "i\xC2\x85.htm", false},
      {"--link-prefix", "f\xEF\xB7\x90/", false},    // U+FDD0
      {"--background", "bg\xEF\xBF\xBE.gif", false},
      {"--background", "bg.gif", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.value);
    // Valid as it stands, so a refusal can come only from the value under test.
    std::vector<std::string> arguments = {"convert", "a.lst",       "-o",     "a.htm",       "--title",
                                          "T",       "--link-prefix", "p/",   "--back-text", "b",
                                          "--back-link", "i.htm"};
    const auto given = std::find(arguments.begin(), arguments.end(), c.option);
    // Only `--background` is absent from the base arguments and has to be appended. The other
    // options get their value replaced in place, so none is given twice.
    if (given == arguments.end()) {
      arguments.push_back(c.option);
      arguments.push_back(c.value);
    } else {
      *(given + 1) = c.value;
    }
    // The iterator pair builds a vector of views into `arguments`, whose strings must stay alive
    // and unchanged while they are in use.
    const CommandChoice choice = parseCommandLine({arguments.begin(), arguments.end()});
    if (c.accepted) {
      EXPECT_EQ(choice.action, CommandAction::convert) << choice.message;
      continue;
    }
    EXPECT_EQ(choice.action, CommandAction::usageError);
    // Naming the option proves that the tested value was refused, and not something else on the
    // command line.
    EXPECT_NE(choice.message.find(c.option), std::string::npos) << choice.message;
  }
}

}  // namespace
}  // namespace dirlume

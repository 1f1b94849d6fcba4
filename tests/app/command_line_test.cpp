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
      {{"--version"}, CommandAction::showVersion, "dirlume 2.02R\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "no arguments" : std::string(c.arguments.front()));
    CommandChoice choice = parseCommandLine(c.arguments);
    EXPECT_EQ(choice.action, c.action);
    if (c.wholeMessage) {
      EXPECT_EQ(choice.message, c.message);
    } else {
      EXPECT_NE(choice.message.find(c.message), std::string::npos) << choice.message;
    }
  }
}

TEST(CommandLine, AnythingElseIsAUsageErrorOnOneLine) {
  for (const auto& arguments : std::vector<std::vector<std::string_view>>{
           {"listing.lst"}, {"-h"}, {"--help", "--version"}, {"--version", "x"}, {""}}) {
    CommandChoice choice = parseCommandLine(arguments);
    EXPECT_EQ(choice.action, CommandAction::usageError);
    ASSERT_FALSE(choice.message.empty());
    EXPECT_EQ(choice.message.find('\n'), choice.message.size() - 1) << choice.message;
  }
}

}  // namespace
}  // namespace dirlume

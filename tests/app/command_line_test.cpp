#include "app/command_line.h"

#include <gtest/gtest.h>

namespace dirlume {
namespace {

TEST(CommandLine, NoArgumentsRunsTheForm) {
  EXPECT_EQ(parseCommandLine({}).action, CommandAction::run);
}

TEST(CommandLine, HelpAndVersion) {
  CommandChoice help = parseCommandLine({"--help"});
  EXPECT_EQ(help.action, CommandAction::showHelp);
  EXPECT_NE(help.message.find("Usage: dirlume"), std::string::npos);

  CommandChoice version = parseCommandLine({"--version"});
  EXPECT_EQ(version.action, CommandAction::showVersion);
  EXPECT_EQ(version.message, "dirlume 2.02R\n");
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

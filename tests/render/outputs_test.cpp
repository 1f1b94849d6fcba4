// The table of outputs: the names the command line and the site file take,
// which outputs are pages, and how the lists beside a page link.
#include "render/outputs.h"

#include <gtest/gtest.h>

namespace dirlume {
namespace {

TEST(Outputs, EveryNameNamesItsFormatAndOnlyPagesArePageFormats) {
  struct Case {
    const char* name;
    OutputFormat format;
    bool page;
  };
  const Case cases[] = {
      {"classic", OutputFormat::classic, true},
      {"modern", OutputFormat::modern, true},
      {"json", OutputFormat::json, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outputFormatNamed(c.name), c.format);
    EXPECT_EQ(nameOf(c.format), c.name);
    EXPECT_EQ(isPageFormat(c.format), c.page);
    EXPECT_EQ(pageFormatNamed(c.name).has_value(), c.page);
  }
  EXPECT_EQ(outputFormatNamed("Modern"), std::nullopt);
  EXPECT_EQ(outputFormatNames(), (std::vector<std::string>{"classic", "modern", "json"}));
  EXPECT_EQ(pageFormatChoices(), "\"classic\", \"modern\"");
}

TEST(Outputs, ListsBesideAClassicPageLinkItsLowerCasedNames) {
  EXPECT_EQ(linkCaseBeside(OutputFormat::classic, LinkCase::asIs), LinkCase::lower);
  EXPECT_EQ(linkCaseBeside(OutputFormat::modern, LinkCase::asIs), LinkCase::asIs);
  EXPECT_EQ(linkCaseBeside(OutputFormat::modern, LinkCase::lower), LinkCase::lower);
}

}  // namespace
}  // namespace dirlume

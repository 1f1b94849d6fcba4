// Every key of the site key table is described in dirlume.toml.5, in the
// section of each place it may stand, and the page describes no key there
// that the table does not let stand there.
//
// A key is described by a tagged paragraph of its section: a line
// ".B key" right after ".TP" or ".TQ".
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "site/site_file.h"
#include "site/site_keys.h"

namespace dirlume {
namespace {

constexpr std::string_view topSection = "KEYS AT THE TOP";
constexpr std::string_view areaSection = "KEYS OF AN AREA";

// The tagged keys of every section of the page, by section name.
using DescribedKeys = std::map<std::string, std::set<std::string>, std::less<>>;

DescribedKeys describedKeys(std::istream& page) {
  DescribedKeys keys;
  std::string section;
  bool tagNext = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      if (section.size() >= 2 && section.front() == '"' && section.back() == '"') {
        section = section.substr(1, section.size() - 2);
      }
      tagNext = false;
    } else if (line == ".TP" || line.starts_with(".TP ") || line == ".TQ") {
      tagNext = true;
    } else if (tagNext) {
      if (line.starts_with(".B ")) {
        std::istringstream words(line.substr(3));
        std::string key;
        words >> key;
        keys[section].insert(key);
      }
      tagNext = false;
    }
  }
  return keys;
}

class SiteKeysDocumented : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream page(DIRLUME_SITE_MAN_PAGE);
    ASSERT_TRUE(page) << "cannot read " << DIRLUME_SITE_MAN_PAGE;
    keys_ = describedKeys(page);
    ASSERT_FALSE(keys_[std::string(topSection)].empty()) << "no keys under " << topSection;
    ASSERT_FALSE(keys_[std::string(areaSection)].empty()) << "no keys under " << areaSection;
  }

  bool described(std::string_view section, std::string_view key) {
    return keys_[std::string(section)].contains(std::string(key));
  }

  DescribedKeys keys_;
};

TEST_F(SiteKeysDocumented, EveryKeyIsDescribedWhereverItMayStand) {
  ASSERT_FALSE(siteKeyTable().empty());
  for (const SiteKey& key : siteKeyTable()) {
    EXPECT_EQ(described(topSection, key.key), key.inSite)
        << key.key << (key.inSite ? " may stand at the top but is not described under "
                                  : " may not stand at the top but is described under ")
        << topSection;
    EXPECT_EQ(described(areaSection, key.key), key.inArea)
        << key.key << (key.inArea ? " may stand in an area but is not described under "
                                  : " may not stand in an area but is described under ")
        << areaSection;
  }
}

TEST_F(SiteKeysDocumented, EveryDescribedKeyIsInTheTable) {
  const std::pair<std::string_view, KeyScope> sections[] = {{topSection, KeyScope::site},
                                                            {areaSection, KeyScope::area}};
  for (const auto& [section, scope] : sections) {
    for (const std::string& key : keys_[std::string(section)]) {
      EXPECT_NE(findSiteKey(key, scope), nullptr) << key << " is described under " << section
                                                  << " but the site file does not take it there";
    }
  }
}

// The sample site file is a site file, and shows every key: set where the
// sample needs it, commented out at its default otherwise.
TEST(SampleSiteFile, ReadsAndShowsEveryKey) {
  ASSERT_NO_THROW(readSiteFile(DIRLUME_SAMPLE_SITE_FILE));
  std::ifstream file(DIRLUME_SAMPLE_SITE_FILE);
  std::set<std::string> shown;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("# ")) line.erase(0, 2);
    if (line == "[[area]]") shown.insert("area");
    if (const std::size_t equals = line.find(" = "); equals != std::string::npos) shown.insert(line.substr(0, equals));
  }
  for (const SiteKey& key : siteKeyTable()) {
    EXPECT_TRUE(shown.contains(std::string(key.key))) << key.key << " is not in " << DIRLUME_SAMPLE_SITE_FILE;
  }
}

}  // namespace
}  // namespace dirlume

// `dirlume convert --charset`: the real program on a small listing in code
// page 866 (Cyrillic). The modern page and the JSON list show its text in
// UTF-8; the classic page keeps the listing's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_program.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

const fs::path fixtures = fs::path(DIRLUME_SOURCE_DIR) / "tests" / "app" / "fixtures";
const fs::path listing = fixtures / "cp866.lst";
// The same listing in UTF-8 (iconv -f cp866 -t utf-8).
const fs::path utf8Listing = fixtures / "utf8.lst";

class ConvertCharset : public ::testing::Test {
 protected:
  // The file `convert` writes with `options` after the common ones; empty
  // when the run fails.
  std::string converted(const std::vector<std::string>& options, const fs::path& from = listing) {
    std::vector<std::string> arguments = {"convert",         from.string(),    "-o",          "out",
                                          "--title",         "Files",          "--link-prefix", "files/",
                                          "--header-lines",  "2"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    fs::remove(directory / "out");
    BatchProgram program(directory.path(), "", arguments);
    EXPECT_EQ(program.wait(), std::optional<int>(0)) << program.screen();
    return fs::exists(directory / "out") ? readFile(directory / "out") : std::string();
  }

  ScratchDirectory directory;
};

TEST_F(ConvertCharset, TheJsonListHoldsTheNamesLinksAndDescriptionsInUtf8) {
  const std::string list = converted({"--format", "json", "--charset", "cp866"});
  for (std::string_view part : {
           R"({"name":"ИГРА.ZIP","link":"files/%D0%98%D0%93%D0%A0%D0%90.zip","size":48128,)",
           R"("description":["Игра \"Лабиринт\" для всей семьи","Нужен VGA-адаптер."]})",
           R"({"name":"ПИСЬМО.TXT","link":"files/%D0%9F%D0%98%D0%A1%D0%AC%D0%9C%D0%9E.txt",)",
           R"({"name":"СТАРОЕ.ARJ","link":null,"size":null,"date":null,"offline":true,"description":["Удалён с диска"]})",
       }) {
    EXPECT_NE(list.find(part), std::string::npos) << part << "\n" << list;
  }
}

// Its columns are characters: the Cyrillic names, two bytes a letter, do
// not push the sizes and dates out of theirs.
TEST_F(ConvertCharset, TheSameListingInUtf8GivesTheSameFiles) {
  const std::string fromCp866 = converted({"--format", "json", "--charset", "cp866"});
  const std::string fromUtf8 = converted({"--format", "json", "--charset", "utf-8"}, utf8Listing);
  const std::string_view files = "\"files\":";
  ASSERT_NE(fromCp866.find(files), std::string::npos) << fromCp866;
  ASSERT_NE(fromUtf8.find(files), std::string::npos) << fromUtf8;
  EXPECT_EQ(fromUtf8.substr(fromUtf8.find(files)), fromCp866.substr(fromCp866.find(files)));
}

TEST_F(ConvertCharset, TheModernPageShowsTheBannerRowsAndHeadingInUtf8) {
  const std::string page = converted({"--format", "modern", "--back-text", "Back", "--back-link", "index.htm",
                                      "--charset", "cp866"});
  for (std::string_view part : {
           "<pre class=\"banner\" tabindex=\"0\" role=\"region\" aria-label=\"Banner\">Файловая область 7: Утилиты\n"
           "<span class=\"bg1 fgE\">Новые файлы за неделю</span></pre>",
           "<a href=\"files/%D0%98%D0%93%D0%A0%D0%90.zip\">ИГРА.ZIP</a>",
           "Игра &quot;Лабиринт&quot; для всей семьи<br>Нужен VGA-адаптер.",
           "<tr class=\"heading\"><th colspan=\"4\" scope=\"rowgroup\">  Письма и тексты</th></tr>",
           "Письмо сисопа &lt;важно&gt;",
           "<td class=\"name\">СТАРОЕ.ARJ</td><td class=\"size\">Нет</td><td class=\"date\">OFF-LINE</td>",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
  }
}

TEST_F(ConvertCharset, TheClassicPageIsTheSameWhateverTheCharset) {
  const std::vector<std::string> classic = {"--format", "classic", "--back-text", "Back", "--back-link", "index.htm"};
  std::vector<std::string> cp866 = classic;
  cp866.insert(cp866.end(), {"--charset", "cp866"});
  const std::string page = converted(classic);
  ASSERT_NE(page.find(">\x88\x83\x90\x80.zip<"), std::string::npos) << "the listing's own bytes";
  EXPECT_EQ(converted(cp866), page);
}

}  // namespace
}  // namespace dirlume

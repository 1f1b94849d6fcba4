// The nine typed answers of a run and the two numbers taken from them.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// Shown on the form's title line and written in the page footer.
inline constexpr std::string_view versionText = "2.02R";

struct Answers {
  std::string sourceFile;       // the listing to convert
  std::string pageTitle;        // extended with the date stamp once the title line is written
  std::string backgroundImage;  // may be empty
  std::string borderWidth;      // "0" when left empty; written into the page as typed
  std::string outputFile;       // the page file
  std::string fileLinkPrefix;   // put before every lower-cased file name in the links
  std::string backLinkText;
  std::string backLinkTarget;
  std::string headerLineCount;
  float borderWidthValue = 0;   // only echoed on the form
  float headerLinesToSkip = 0;  // the bound of the header-line skip
};

}  // namespace dirlume

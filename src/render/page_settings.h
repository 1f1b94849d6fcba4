// PageSettings: everything one page is made from, as a plain record. The
// entry form fills it in from the typed answers, the command line from its
// options; writing the page only reads it.
#pragma once

#include <string>

#include "render/link_case.h"
#include "render/page_defaults.h"
#include "render/page_format.h"

namespace dirlume {

struct PageSettings {
  std::string sourceFile;       // the listing to convert
  std::string pageTitle;        // the title element; the caption adds the date stamp to it
  std::string backgroundImage;  // may be empty
  std::string borderWidth;      // written into the page as given (defaultBorderWidth when left empty)
  std::string outputFile;       // the page file
  std::string fileLinkPrefix;   // put before every lower-cased file name in the links
  std::string backLinkText;
  std::string backLinkTarget;
  float headerLinesToSkip = 0;  // the bound of the header-line skip, in single precision
  PageFormat format = defaultPageFormat;
  // The modern page's own; the classic page is the same whatever they say.
  std::string language{defaultLanguage};  // the html element's lang
  LinkCase linkCase = defaultLinkCase;    // of the names in the file links
};

}  // namespace dirlume

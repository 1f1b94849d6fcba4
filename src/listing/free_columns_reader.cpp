#include "listing/free_columns_reader.h"

#include "listing/continuation_text.h"

namespace dirlume {

void FreeColumnsReader::bodyLine(std::string_view line) {
  if (isContinuation_(line)) {
    if (inRecord_) {
      events_.descriptionLine(continuationText(line));
    } else {
      events_.heading(line);
    }
    return;
  }
  if (inRecord_) events_.fileEnd();
  const std::optional<ListedFile> file = fileOf_(line, rules_.dateOrder);
  inRecord_ = file.has_value();
  if (inRecord_) {
    events_.fileStart(*file);
  } else {
    events_.heading(line);
  }
}

void FreeColumnsReader::end() {
  if (inRecord_) events_.fileEnd();
  inRecord_ = false;
}

}  // namespace dirlume

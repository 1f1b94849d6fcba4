/*
 * Turns body lines into events; inRecord_ remembers whether a file is open, so that its fileEnd is
 * sent once, before the next file or heading or from end().
 */
#include "listing/free_columns_reader.h"

namespace dirlume {

void FreeColumnsReader::bodyLine(std::string_view line) {
  if (isContinuation_(line, rules_)) {
    if (inRecord_) {
      events_.descriptionLine(textOf_(line, rules_));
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

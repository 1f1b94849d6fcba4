// Reading one answer: the edited line, the answer rule, and the retyping of
// a line that holds more than one value.
#include "console/field_input.h"

#include "console/answer_rule.h"
#include "console/line_editor.h"

namespace dirlume {

std::string readAnswer(Console& console, KeySource& keys, int row, int column) {
  console.locate(row, column);
  for (;;) {
    std::string line = editLine(console, keys);
    console.lineEnd();
    SplitAnswer answer = splitAnswer(line);
    if (!answer.leftOver) return std::move(answer.value);
    console.lineEnd();
    console.print("Redo from start");
    console.lineEnd();
  }
}

}  // namespace dirlume

#include "console/entry_form.h"

#include <array>
#include <string>

#include "build_settings.h"
#include "console/field_input.h"
#include "console/window.h"
#include "conversion/numbers.h"

namespace dirlume {
namespace {

constexpr int answerColumn = 30;

constexpr std::array<std::string_view, 9> labels = {
    "Filename to convert       : ",
    "Title of your page        : ",
    "Background pic to use     : ",
    "Table border width        : ",
    "Complete output file name : ",
    "Reference for each file   : ",
    "Back to name              : ",
    "Back to reference         : ",
    "Number of header lines    : ",
};

// Rows 1 to 13 across the whole screen, yellow on blue.
WindowSpec formWindowSpec() {
  return WindowSpec{.top = 1, .width = 79, .bottom = 12, .left = 1, .foreground = 14, .background = 9,
                    .frameStyle = 1, .fillFlag = 1, .message = "", .shadowFlag = 0,
                    .shadowForeground = 8, .shadowBackground = 8};
}

std::string ruleLine() {
  std::string rule(80, static_cast<char>(196));
  rule.front() = static_cast<char>(195);
  rule.back() = static_cast<char>(180);
  return rule;
}

std::string askUntilGiven(Console& console, KeySource& keys, int row) {
  std::string answer;
  while (answer.empty()) answer = readAnswer(console, keys, row, answerColumn);
  return answer;
}

}  // namespace

void showEntryForm(Console& console, std::string_view version) {
  console.clear();
  WindowSpec spec = formWindowSpec();
  drawWindow(console, spec);
  console.locate(2, 12);
  console.setColor(14, 1);
  console.printLine(std::string("DIRLUME converter - Version ").append(version).append(settings::titleCredit));
  console.printLine(ruleLine());
  console.printLine("");
  for (std::size_t index = 0; index < labels.size(); ++index) {
    console.locate(4 + static_cast<int>(index), 2);
    console.printLine(labels[index]);
  }
  console.locate(14, 1);
  console.setColor(4, 7);
  console.printLine(settings::contactLine);
  console.setColor(14, 1);
}

void askAnswers(Console& console, KeySource& keys, Answers& answers) {
  answers.sourceFile = askUntilGiven(console, keys, 4);
  answers.pageTitle = askUntilGiven(console, keys, 5);
  answers.backgroundImage = readAnswer(console, keys, 6, answerColumn);

  answers.borderWidth = readAnswer(console, keys, 7, answerColumn);
  if (answers.borderWidth.empty()) answers.borderWidth.assign(1, '0');
  answers.borderWidthValue = toSingle(parseNumber(answers.borderWidth));
  console.locate(7, 29);
  console.printNumber(answers.borderWidthValue, true);

  answers.outputFile = askUntilGiven(console, keys, 8);
  answers.fileLinkPrefix = askUntilGiven(console, keys, 9);
  answers.backLinkText = askUntilGiven(console, keys, 10);
  answers.backLinkTarget = askUntilGiven(console, keys, 11);
  answers.headerLineCount = askUntilGiven(console, keys, 12);
}

}  // namespace dirlume

#include "console/entry_form.h"

#include <array>
#include <string>

#include "build_settings.h"
#include "console/field_input.h"
#include "console/palette.h"
#include "console/window.h"
#include "text/numbers.h"

namespace dirlume {
namespace {

// The window covers rows 1 to 13 across the whole screen: the title and the
// rule line at the top, the last question on the last row inside.
constexpr int formTopRow = 1;
constexpr int formBottomRow = questions.back().row;
// The title is on the first row inside the frame, from this column.
constexpr int titleRow = formTopRow + 1;
constexpr int titleColumn = 12;
// The title's line end leaves the cursor at the start of the rule line, and
// the questions follow right under it.
constexpr int ruleRow = titleRow + 1;
static_assert(questions.front().row == ruleRow + 1);
// The first row under the frame's bottom border.
constexpr int contactRow = formBottomRow + 2;

// Code page 437 line pieces of the rule: it joins the side lines of the frame.
constexpr char ruleLeftEnd = static_cast<char>(195);   // ├
constexpr char ruleHorizontal = static_cast<char>(196);  // ─
constexpr char ruleRightEnd = static_cast<char>(180);  // ┤

WindowLayout formWindowLayout() {
  return WindowLayout{.top = formTopRow, .width = fullWidthWindow, .bottom = formBottomRow, .left = 1,
                      .foreground = formWindowColours.foreground, .background = formWindowColours.background,
                      .frameStyle = FrameStyle::singleLine, .fill = Fill::filled, .message = "", .shadow = false,
                      .shadowForeground = shadowColours.foreground, .shadowBackground = shadowColours.background};
}

std::string ruleLine() {
  std::string rule(screenColumns, ruleHorizontal);
  rule.front() = ruleLeftEnd;
  rule.back() = ruleRightEnd;
  return rule;
}

FormAnswer ask(Console& console, KeySource& keys, const QuestionLayout& question) {
  FormAnswer answer;
  answer.text = readAnswer(console, keys, question.row, answerColumn);
  while (question.required && answer.text.empty()) answer.text = readAnswer(console, keys, question.row, answerColumn);
  if (!question.numeric) return answer;
  if (answer.text.empty()) answer.text.assign(1, '0');
  answer.number = toSingle(parseNumber(answer.text));
  if (!question.required) {
    console.locate(question.row, answerColumn - 1);
    console.printNumber(answer.number, true);
  }
  return answer;
}

}  // namespace

void showEntryForm(Console& console) {
  console.clear();
  WindowLayout layout = formWindowLayout();
  drawWindow(console, layout);
  console.locate(titleRow, titleColumn);
  console.setColor(formTextColours);
  console.printLine(std::string("DIRLUME converter - Version ").append(settings::versionText).append(settings::titleCredit));
  console.printLine(ruleLine());
  console.printLine("");
  for (const QuestionLayout& question : questions) {
    console.locate(question.row, labelColumn);
    console.printLine(question.label);
  }
  console.locate(contactRow, 1);
  console.setColor(contactLineColours);
  console.printLine(settings::contactLine);
  console.setColor(formTextColours);
}

void leaveEntryForm(Console& console) {
  console.setColor(plainColours);
  console.locate(contactRow + 1, 1);
}

FormAnswers askAnswers(Console& console, KeySource& keys) {
  FormAnswers form;
  for (std::size_t index = 0; index < questionCount; ++index) form.answers[index] = ask(console, keys, questions[index]);
  return form;
}

}  // namespace dirlume

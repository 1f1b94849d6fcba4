#include "console/entry_form.h"

#include <array>
#include <string>

#include "build_settings.h"
#include "console/field_input.h"
#include "console/window.h"
#include "text/numbers.h"

namespace dirlume {
namespace {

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
  WindowSpec spec = formWindowSpec();
  drawWindow(console, spec);
  console.locate(2, 12);
  console.setColor(14, 1);
  console.printLine(std::string("DIRLUME converter - Version ").append(settings::versionText).append(settings::titleCredit));
  console.printLine(ruleLine());
  console.printLine("");
  for (const QuestionLayout& question : questions) {
    console.locate(question.row, 2);
    console.printLine(question.label);
  }
  console.locate(14, 1);
  console.setColor(4, 7);
  console.printLine(settings::contactLine);
  console.setColor(14, 1);
}

FormAnswers askAnswers(Console& console, KeySource& keys) {
  FormAnswers form;
  for (std::size_t index = 0; index < questionCount; ++index) form.answers[index] = ask(console, keys, questions[index]);
  return form;
}

}  // namespace dirlume

// The entry form: the framed window with its title, labels and contact
// line, the table of its nine questions, and the answers typed into it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"

namespace dirlume {

// The questions in the order they are asked.
enum class Question : std::size_t {
  listingFile, pageTitle, backgroundImage, borderWidth, pageFile,
  linkPrefix, backLinkText, backLinkTarget, headerLines,
};
inline constexpr std::size_t questionCount = 9;

struct QuestionLayout {
  std::string_view label;  // written at labelColumn of its row
  int row;                 // the answer is typed at answerColumn of this row
  bool required;           // an empty answer is asked again
  bool numeric;            // the answer is read as a number once it is given
};

// Where every label starts: the first column inside the frame.
inline constexpr int labelColumn = 2;
// Where every answer is typed: just after the longest label.
inline constexpr int answerColumn = 30;

// Row by row, rows 4 to 12. An optional number left empty is 0, and its
// value is shown back on the form just before the answer.
inline constexpr std::array<QuestionLayout, questionCount> questions = {{
    {"Filename to convert       : ", 4, true, false},
    {"Title of your page        : ", 5, true, false},
    {"Background pic to use     : ", 6, false, false},
    {"Table border width        : ", 7, false, true},
    {"Complete output file name : ", 8, true, false},
    {"Reference for each file   : ", 9, true, false},
    {"Back to name              : ", 10, true, false},
    {"Back to reference         : ", 11, true, false},
    {"Number of header lines    : ", 12, true, true},
}};

struct FormAnswer {
  std::string text;  // as typed, after the answer rule; "0" for an optional number left empty
  float number = 0;  // the value of a numeric answer, in single precision
};

struct FormAnswers {
  std::array<FormAnswer, questionCount> answers;
  const FormAnswer& operator[](Question question) const { return answers[static_cast<std::size_t>(question)]; }
};

// Clears the screen and draws the form; leaves the colours of the form.
void showEntryForm(Console& console);

// After a completed run: the plain colours, and the cursor at the start of
// the row below the contact line, where the shell's prompt will come.
void leaveEntryForm(Console& console);

// Asks the nine questions in order. A numeric answer is read as soon as it
// is given, so that a number too large (error 6) or a misplaced type
// character (13) stops the run there.
FormAnswers askAnswers(Console& console, KeySource& keys);

}  // namespace dirlume

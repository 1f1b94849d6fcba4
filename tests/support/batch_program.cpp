/*
 * Prepares the input file, starts the real program on it and reads back what the program wrote.
 * The input must be complete before the child starts, because the child's streams are opened at
 * that moment and nothing is added later.
 */
#include "support/batch_program.h"

#include "support/scratch_files.h"
#include "support/text_lines.h"

namespace dirlume {

std::string answerLines(const std::vector<std::string>& answers, const std::string& lineEnd) {
  std::string text;
  for (const std::string& answer : answers) text += answer + lineEnd;
  return text;
}

BatchProgram::BatchProgram(const std::filesystem::path& workingDirectory, const std::string& input,
                           const std::vector<std::string>& arguments)
    : screen_(workingDirectory / "screen.txt") {
  const std::filesystem::path answers = workingDirectory / "answers.txt";
  writeFile(answers, input);
  std::vector<std::string> command{DIRLUME_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  child_.emplace(command, ChildSetup{.input = answers, .output = screen_, .directory = workingDirectory});
}

std::string BatchProgram::screen() const { return readFile(screen_); }

// Reads the file afresh on each call, so a row asked for early shows what was written by then.
std::string BatchProgram::screenRow(int number) const { return lineOf(screen(), number); }

}  // namespace dirlume

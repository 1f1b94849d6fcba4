#include "errors/failure_line.h"

#include "errors/error_messages.h"

namespace dirlume {

std::string failureLine(int number, std::string_view subject, std::string_view context) {
  return failureLine(FailureWords{number, subject, {}}, context);
}

std::string failureLine(const FailureWords& words, std::string_view context, std::string_view hint) {
  std::string line = "dirlume: ";
  if (!context.empty()) line.append(context).append(": ");
  if (!words.subject.empty()) line.append(words.subject).append(": ");
  line.append(words.detail.empty() ? standardErrorText(words.number) : words.detail);
  if (!hint.empty()) line.append("; ").append(hint);
  line.append(" (error ").append(std::to_string(words.number)).append(")");
  return line;
}

}  // namespace dirlume

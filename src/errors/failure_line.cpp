/*
 * Builds the line piece by piece and leaves out an empty context or subject along with its colon,
 * so that 53 alone gives "dirlume: File not found (error 53)".
 */
#include "errors/failure_line.h"

#include "errors/error_messages.h"

namespace dirlume {

std::string failureLine(int number, std::string_view subject, std::string_view context, std::string_view text) {
  std::string line = "dirlume: ";
  if (!context.empty()) line.append(context).append(": ");
  if (!subject.empty()) line.append(subject).append(": ");
  line.append(text.empty() ? standardErrorText(number) : text);
  line.append(" (error ").append(std::to_string(number)).append(")");
  return line;
}

}  // namespace dirlume

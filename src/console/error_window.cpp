#include "console/error_window.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "console/window.h"
#include "errors/error_messages.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// Rows 14 to 17 across the whole screen, yellow on red, over the contact line.
WindowSpec errorWindowSpec() {
  return WindowSpec{.top = 14, .width = 79, .bottom = 16, .left = 1, .foreground = 14, .background = 4,
                    .frameStyle = 1, .fillFlag = 1, .message = "", .shadowFlag = 0,
                    .shadowForeground = 8, .shadowBackground = 8};
}

void showErrorWindow(Console& console, int errorNumber) {
  WindowSpec spec = errorWindowSpec();
  drawWindow(console, spec);
  console.setColor(14, 4);
  const auto number = static_cast<std::int16_t>(errorNumber);
  if (auto meaning = errorMeaning(errorNumber)) {
    console.locate(15, 25);
    console.print("Error code [");
    console.printNumber(number, false);
    console.printLine("] has occurred");
    console.locate(16, 23);
    console.printLine(meaning->line);
    if (meaning->restoresScreen) {
      console.setColor(7, 0);
      console.locate(19, 1);
    }
  } else {
    console.locate(15, 20);
    console.print("Unknown error code [");
    console.printNumber(number, false);
    console.printLine("] please notify author");
    console.setColor(7, 0);
    console.locate(19, 1);
  }
}

}  // namespace

int errorTrap(Console& console, KeySource& keys, int errorNumber) {
  try {
    showErrorWindow(console, errorNumber);
  } catch (const RunError& error) {
    return reportErrorInTrap(console, keys, error.number());
  }
  console.finish();
  return errorNumber;
}

int reportErrorInTrap(Console& console, KeySource& keys, int errorNumber) {
  console.lineEnd();
  console.print(std::string(standardErrorText(errorNumber)) + " in the error trap");
  console.lineEnd();
  console.print("Hit any key to return to system");
  keys.pause(std::chrono::milliseconds(250));
  keys.discardTypeahead();
  try {
    keys.readKey();
  } catch (const RunError&) {
    // Unattended input has run out: there is no key to wait for.
  }
  console.lineEnd();
  console.finish();
  return errorNumber;
}

}  // namespace dirlume

#include "console/error_window.h"

#include <cstdint>
#include <string>

#include "console/key_to_end.h"
#include "console/window.h"
#include "errors/error_messages.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// The window covers rows 14 to 17 across the whole screen, over the contact
// line of the form; its two texts are on the rows inside.
constexpr int errorTopRow = 14;
constexpr int errorBottomRow = 16;
constexpr int headlineRow = errorTopRow + 1;
constexpr int meaningRow = headlineRow + 1;
// The columns that set each text about the middle of the window.
constexpr int headlineColumn = 25;
constexpr int meaningColumn = 23;
constexpr int unknownHeadlineColumn = 20;
// Where the cursor is left when the screen is given back: two rows under the
// bottom border, so that what the shell writes next stands apart.
constexpr int afterWindowRow = errorBottomRow + 3;

WindowLayout errorWindowLayout() {
  return WindowLayout{.top = errorTopRow, .width = fullWidthWindow, .bottom = errorBottomRow, .left = 1,
                      .foreground = errorWindowColours.foreground, .background = errorWindowColours.background,
                      .frameStyle = FrameStyle::singleLine, .fill = Fill::filled, .message = "", .shadow = false,
                      .shadowForeground = shadowColours.foreground, .shadowBackground = shadowColours.background};
}

void showErrorWindow(Console& console, int errorNumber) {
  WindowLayout layout = errorWindowLayout();
  drawWindow(console, layout);
  console.setColor(errorWindowColours);
  const auto number = static_cast<std::int16_t>(errorNumber);
  if (auto meaning = errorMeaning(errorNumber)) {
    console.locate(headlineRow, headlineColumn);
    console.print("Error code [");
    console.printNumber(number, false);
    console.printLine("] has occurred");
    console.locate(meaningRow, meaningColumn);
    console.printLine(meaning->line);
    if (meaning->restoresScreen) {
      console.setColor(plainColours);
      console.locate(afterWindowRow, 1);
    }
  } else {
    console.locate(headlineRow, unknownHeadlineColumn);
    console.print("Unknown error code [");
    console.printNumber(number, false);
    console.printLine("] please notify author");
    console.setColor(plainColours);
    console.locate(afterWindowRow, 1);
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
  // Unattended input that has run out leaves no key to wait for, and the run
  // still has to end here.
  waitForKeyToEnd(console, keys, InputRunOut::endsTheWait);
  console.finish();
  return errorNumber;
}

}  // namespace dirlume

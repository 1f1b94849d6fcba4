/*
 * Shows an error number in a window on the console and hands back the number the run failed with.
 * If the drawing itself raises a RunError, a plainer report in bare lines takes over and waits for
 * a key. Both ways finish the console before they return.
 */
#include "errors/error_trap.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "console/window.h"
#include "errors/error_messages.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// The message is placed at the fixed rows 15 and 16, so moving this window means moving those
// positions too.
WindowSpec errorWindowSpec() {
  WindowSpec spec;
  spec.top = 14;
  spec.width = 79;
  spec.bottom = 16;
  spec.left = 1;
  spec.foreground = 14;
  spec.background = 4;
  spec.frameStyle = 1;
  spec.fillFlag = 1;
  spec.shadowFlag = 0;
  spec.shadowForeground = 8;
  spec.shadowBackground = 8;
  return spec;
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
    // For 62 and 76 this is false, so the colours set above, 14 on 4, stay in force.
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
    // The later number replaces the first: if 53 was being shown and the drawing raised 5, the
    // caller gets 5.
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
  // The pause and the discard come before the read, so that a key pressed too early does not
  // answer the prompt.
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

#include "listing/display_macros.h"

namespace dirlume {
namespace {

// What may follow a macro's name before its closing "@".
enum class Argument {
  none,   // @CLS@
  count,  // a number is required: @DELAY:nn@ (tenths of a second), @POS:nn@ (a column)
  width,  // a field width may follow: @USER@ or @USER:20@
};

struct DisplayMacro {
  std::string_view name;
  Argument argument;
};

// The macros PCBoard acts on when it shows a display file or a listing.
// Their names are upper case; anything else between two "@" is text.
constexpr DisplayMacro displayMacros[] = {
    // The screen and the pace of the display.
    {"CLS", Argument::none},        // clear the screen
    {"MORE", Argument::none},       // prompt "More?" and wait
    {"PAUSE", Argument::none},      // wait for a key
    {"WAIT", Argument::none},       // "Press Enter to continue"
    {"AUTOMORE", Argument::none},   // "More?" at each full screen from here on
    {"QON", Argument::none},        // the caller may stop the display
    {"QOFF", Argument::none},       // ... or may not
    {"BEEP", Argument::none},       // sound the caller's bell
    {"HANGUP", Argument::none},     // end the call
    {"DELAY", Argument::count},     // wait nn tenths of a second
    {"POS", Argument::count},       // move the cursor to column nn
    {"CLREOL", Argument::none},     // clear to the end of the line
    {"XON", Argument::none},        // @X codes switched on ...
    {"XOFF", Argument::none},       // ... and off

    // The caller.
    {"USER", Argument::width},
    {"FIRST", Argument::width},
    {"FIRSTU", Argument::width},
    {"CITY", Argument::width},
    {"SECURITY", Argument::width},
    {"EXPDATE", Argument::width},
    {"EXPDAYS", Argument::width},
    {"LASTDATEON", Argument::width},
    {"LASTTIMEON", Argument::width},
    {"NUMCALLS", Argument::width},
    {"NUMTIMESON", Argument::width},
    {"TIMELEFT", Argument::width},
    {"MINLEFT", Argument::width},
    {"TIMEUSED", Argument::width},
    {"BPS", Argument::width},
    {"DATAPHONE", Argument::width},
    {"HOMEPHONE", Argument::width},
    {"NUMUPLD", Argument::width},
    {"NUMDNLD", Argument::width},
    {"UPBYTES", Argument::width},
    {"DNBYTES", Argument::width},
    {"DLBYTESLEFT", Argument::width},
    {"DLFILESLEFT", Argument::width},

    // The board and this call.
    {"BOARDNAME", Argument::width},
    {"SYSOPNAME", Argument::width},
    {"SYSDATE", Argument::width},
    {"SYSTIME", Argument::width},
    {"NODE", Argument::width},
    {"INCONF", Argument::width},
    {"CONFNAME", Argument::width},
    {"CONFNUM", Argument::width},
    {"EVENT", Argument::width},
    {"LASTCALLERNODE", Argument::width},
    {"LASTCALLERSYSTEM", Argument::width},
    {"NUMDIR", Argument::width},
    {"HIGHMSGNUM", Argument::width},
    {"LOWMSGNUM", Argument::width},
    {"OPTEXT", Argument::width},
    {"WHO", Argument::none},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of ":digits" at the start of `text` (up to `maxDigits`
// digits), 0 when there is none.
std::size_t numberArgumentLength(std::string_view text) {
  constexpr std::size_t maxDigits = 3;  // columns and widths of an 80-column screen
  if (text.empty() || text[0] != ':') return 0;
  std::size_t digits = 0;
  while (digits < maxDigits && 1 + digits < text.size() && isDigit(text[1 + digits])) ++digits;
  return digits == 0 ? 0 : 1 + digits;
}

}  // namespace

std::size_t displayMacroLength(std::string_view text) {
  if (text.size() < 3 || text[0] != '@') return 0;
  for (const DisplayMacro& macro : displayMacros) {
    std::string_view rest = text.substr(1);
    if (!rest.starts_with(macro.name)) continue;
    rest.remove_prefix(macro.name.size());
    std::size_t argument = 0;
    if (macro.argument != Argument::none) {
      argument = numberArgumentLength(rest);
      if (argument == 0 && macro.argument == Argument::count) continue;
    }
    if (argument < rest.size() && rest[argument] == '@') return 1 + macro.name.size() + argument + 1;
  }
  return 0;
}

}  // namespace dirlume

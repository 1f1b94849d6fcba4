/*
 * Sends the final screen's text in a single write, empty for a blank screen.
 */
#include "console/text_display.h"

#include "console/screen_text.h"

namespace dirlume {

void TextDisplay::finish(const Screen& screen) { output_.write(screenText(screen)); }

}  // namespace dirlume

#!/bin/sh
# Runs atspi.test.mjs as a screen reader's machine would have it: an X
# server of its own (xvfb-run) and a D-Bus session with the accessibility
# bus (dbus-run-session, which starts at-spi-bus-launcher on demand). Ends
# with 77, which CTest reports as skipped, where a tool is missing.
python=${DIRLUME_PYTHON:-/usr/bin/python3}
firefox=${DIRLUME_FIREFOX:-/usr/bin/firefox-esr}
missing=""
for program in xvfb-run xauth dbus-run-session node; do
  command -v "$program" >/dev/null 2>&1 || missing="$missing $program"
done
[ -x "$firefox" ] || missing="$missing firefox-esr"
[ -x /usr/libexec/at-spi-bus-launcher ] || missing="$missing at-spi2-core"
"$python" -c 'import pyatspi' 2>/dev/null || missing="$missing python3-pyatspi"
if [ -n "$missing" ]; then
  echo "skipped: browser_atspi needs$missing"
  exit 77
fi
# The tree is read as the session's own: no bridge turned off, no other bus.
unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- node --test "$(dirname "$0")/atspi.test.mjs"

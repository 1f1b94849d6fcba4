#!/usr/bin/env bash
# Makes the pictures of README.md from real runs of the program:
#   docs/entry-form.png     the entry form in an 80x25 tmux pane, typed key by key
#                           and captured with its colours
#   docs/sample-page.png    the page made from examples/utilities.lst in Chromium
#   docs/modern-light.png   a modern page of the sample's files under a banner
#   docs/modern-narrow-dark.png  with @X colour codes and heading rows: light
#                           at 1280 px, and dark at 360 px (a phone)
#   docs/modern-print.png   the first printed sheet of examples/utilities.lst's
#                           modern page, as Chromium prints it
# Usage: docs/make_pictures.sh [path of the built dirlume, default build/dirlume]
# DIRLUME_PICTURES chooses which to make: any of "form sample modern"
# (default all three).
# Needs tmux, python3, chromium (or DIRLUME_CHROMIUM), a monospace font with
# box-drawing glyphs (fonts-dejavu-core), and for the modern pictures node
# with puppeteer-core from `npm ci` (PUPPETEER_SKIP_DOWNLOAD=1: it drives the
# same chromium).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/dirlume}")
[ -x "$binary" ] || { echo "no dirlume program at $binary" >&2; exit 1; }
chromium=${DIRLUME_CHROMIUM:-$(command -v chromium || true)}
[ -n "$chromium" ] || { echo "chromium not found: install Debian's chromium" >&2; exit 1; }
pictures=" ${DIRLUME_PICTURES:-form sample modern} "
wanted() { [[ "$pictures" == *" $1 "* ]]; }
made=()

work=$(mktemp -d)
socket="$work/tmux.sock"  # a server of its own, gone with the directory
session="form"
cleanup() {
  tmux -S "$socket" kill-session -t "$session" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The answers that README.md gives for the sample listing, in form order.
answers=(examples/utilities.lst 'Utilities and Tools' '' 2 utilities.htm files/
  'Back to the file areas' index.htm 4)

browser=("$chromium" --headless --disable-gpu --disable-quic --no-first-run
  --disable-background-networking --disable-component-update --disable-sync
  --hide-scrollbars --force-device-scale-factor=1 --user-data-dir="$work/profile")
[ "$(id -u)" -eq 0 ] && browser+=(--no-sandbox)

screenshot() {  # html file, png file, width, height
  timeout 60 "${browser[@]}" --window-size="$3,$4" --screenshot="$2" "file://$1" 2>"$work/chromium.log" ||
    { cat "$work/chromium.log" >&2; exit 1; }
}

# Waits until `test_command` succeeds, for at most 10 seconds.
wait_until() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "gave up waiting for: $*" >&2
  exit 1
}
pane() { tmux -S "$socket" "$@"; }
cursor_at() { [ "$(pane display -p -t "$session" '#{cursor_y} #{cursor_x}')" = "$(($1 - 1)) $(($2 - 1))" ]; }
row_shows() { pane capture-pane -p -t "$session" | sed -n "$1p" | grep -qF -- "$2"; }

# ---- The entry form, typed in tmux ----
if wanted form; then
mkdir -p "$work/form/examples"
cp "$root/examples/utilities.lst" "$work/form/examples/"
printf 'set -g status off\n' >"$work/tmux.conf"
LC_ALL=C.UTF-8 tmux -u -S "$socket" -f "$work/tmux.conf" new-session -d -s "$session" -x 80 -y 25 \
  -c "$work/form" "'$binary'; echo \$? > '$work/status'; sleep 120"

for i in "${!answers[@]}"; do
  row=$((4 + i))
  wait_until cursor_at "$row" 30
  if [ -n "${answers[$i]}" ]; then
    pane send-keys -t "$session" -l -- "${answers[$i]}"
    wait_until row_shows "$row" ": ${answers[$i]}"
  fi
  pane send-keys -t "$session" Enter
done
wait_until test -s "$work/status"
[ "$(cat "$work/status")" = 0 ] || { echo "the form run ended with status $(cat "$work/status")" >&2; exit 1; }
[ -s "$work/form/utilities.htm" ] || { echo "the form run wrote no page" >&2; exit 1; }
pane capture-pane -p -e -N -t "$session" >"$work/form.ans"
pane kill-session -t "$session"

# The coloured capture as an HTML page: SGR colours on the VGA text-mode palette.
python3 - "$work/form.ans" "$work/form.htm" <<'PYTHON'
import html, re, sys

# The VGA colours in the order of the SGR colour numbers (black, red, green,
# brown/yellow, blue, magenta, cyan, grey/white), dark ones first.
vga = ["#000000", "#AA0000", "#00AA00", "#AA5500", "#0000AA", "#AA00AA", "#00AAAA", "#AAAAAA",
       "#555555", "#FF5555", "#55FF55", "#FFFF55", "#5555FF", "#FF55FF", "#55FFFF", "#FFFFFF"]

def xterm(n):  # a colour of the 256-colour set
    if n < 16:
        return vga[n]
    if n < 232:
        n -= 16
        level = lambda v: 0 if v == 0 else 55 + 40 * v
        return "#%02X%02X%02X" % (level(n // 36), level(n // 6 % 6), level(n % 6))
    grey = 8 + 10 * (n - 232)
    return "#%02X%02X%02X" % (grey, grey, grey)

class Style:
    def __init__(self):
        self.reset()
    def reset(self):
        self.fg, self.bg, self.bold, self.reverse = 7, 0, False, False
    def apply(self, codes):
        codes = [int(c) if c else 0 for c in codes.split(";")] if codes else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0: self.reset()
            elif c == 1: self.bold = True
            elif c == 22: self.bold = False
            elif c == 7: self.reverse = True
            elif c == 27: self.reverse = False
            elif 30 <= c <= 37: self.fg = c - 30
            elif 90 <= c <= 97: self.fg = c - 90 + 8
            elif c == 39: self.fg = 7
            elif 40 <= c <= 47: self.bg = c - 40
            elif 100 <= c <= 107: self.bg = c - 100 + 8
            elif c == 49: self.bg = 0
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                setattr(self, "fg" if c == 38 else "bg", ("x", codes[i + 2])); i += 2
            elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
                rgb = "#%02X%02X%02X" % tuple(codes[i + 2:i + 5])
                setattr(self, "fg" if c == 38 else "bg", ("rgb", rgb)); i += 4
            i += 1
    def colour(self, value, brighten):
        if isinstance(value, tuple):
            return xterm(value[1]) if value[0] == "x" else value[1]
        return vga[value + 8 if brighten and value < 8 else value]
    def css(self):
        fg, bg = self.colour(self.fg, self.bold), self.colour(self.bg, False)
        if self.reverse:
            fg, bg = bg, fg
        return "color:%s;background:%s" % (fg, bg)

style, rows = Style(), []
for line in open(sys.argv[1], encoding="utf-8").read().split("\n")[:25]:
    out, cells = [], 0
    for part in re.split(r"(\x1b\[[0-9;]*[A-Za-z])", line):
        if part.startswith("\x1b["):
            if part.endswith("m"):
                style.apply(part[2:-1])
        elif part:
            text = part[:80 - cells]
            cells += len(text)
            out.append('<span style="%s">%s</span>' % (style.css(), html.escape(text)))
    if cells < 80:
        out.append(" " * (80 - cells))
    rows.append("".join(out))
rows += [" " * 80] * (25 - len(rows))

page = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; background: #000; }
pre { margin: 0; padding: 8px; color: #AAAAAA; background: #000;
      font: 16px/19px "DejaVu Sans Mono", monospace; }
</style></head><body><pre>%s</pre></body></html>
""" % "\n".join(rows)
open(sys.argv[2], "w", encoding="utf-8").write(page)
PYTHON
screenshot "$work/form.htm" "$root/docs/entry-form.png" 787 491
made+=("$root/docs/entry-form.png")
fi

# ---- The sample page, converted in batch mode ----
if wanted sample; then
mkdir -p "$work/batch/examples"
cp "$root/examples/utilities.lst" "$work/batch/examples/"
(cd "$work/batch" && printf '%s\n' "${answers[@]}" | "$binary" >screen.txt) ||
  { echo "the batch run failed" >&2; exit 1; }
screenshot "$work/batch/utilities.htm" "$root/docs/sample-page.png" 900 400
made+=("$root/docs/sample-page.png")
fi

# ---- The modern page, converted with dirlume convert --format modern ----
# The sample's files as PCBoard shows them: a banner of four header lines in
# @X colours, heading rows between groups of files (one in code page 437 box
# characters), a colour code at the end of a description (a colour lasts to
# the end of its cell), an OFF-LINE file and a line that PCBoard runs as a
# script (left out).
if wanted modern; then
[ -d "$root/node_modules/puppeteer-core" ] ||
  { echo "puppeteer-core not found: run 'PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts' in $root" >&2; exit 1; }
mkdir -p "$work/modern"
bar=$(printf '\xCD%.0s' $(seq 78))  # = in code page 437
rule=$(printf '\xC4%.0s' $(seq 3))  # - in code page 437
file_line() { printf '%-12s %8s  %-8s %s\r\n' "$@"; }
more() { printf '%31s| %s\r\n' '' "$1"; }
{
  printf '@X1F%-78s@X07\r\n' '                    THE LANTERN ROOM BBS  -  File Area 3'
  printf '@X0E  Utilities and Tools          @X0BUpload new files to area 9, @X0Athank you!@X07\r\n'
  printf '@X08%s@X07\r\n' "$bar"
  printf '@X07  Dates are MM-DD-YY.  Files marked @X0CNEW@X07 came in this week.\r\n'
  printf '@X0B%s Door games and mail %s@X07\r\n' "$rule" "$rule"
  file_line LANTERN.ZIP 48213 03-14-96 'Lantern Room door game, version 1.3'
  more 'Needs a FOSSIL driver. Includes <SYSOP.DOC>.'
  file_line QWKPACK.ARJ 112840 11-02-95 'Offline mail packer for QWK bundles'
  file_line CAFEMENU.ZIP 15360 02-11-96 $'Menu editor for the caf\x82 door  @X0CNEW'
  printf '!NEWFILES.PPE\r\n'
  printf '@X0B%s Modems and terminals %s@X07\r\n' "$rule" "$rule"
  file_line MODEMCHK.ZIP 20455 07-30-95 'Checks modem init strings & result codes'
  file_line BAUDRATE.TXT 912 12-24-95 'Cheat sheet: baud rate vs. bits per second'
  file_line ANSIDRAW.ZIP 301776 02-29-96 'ANSI art editor with 16-colour palette'
  more 'Saves .ANS and .BIN; mouse optional.'
  file_line TELIX351.ZIP 318720 OFF-LINE 'Telix 3.51 terminal, ask the sysop for it'
  file_line TIDEWAVE.EXE 7702 01-15-96 'Tide table calculator <beta>'
  more 'Coastal stations only; enter your own'
  more 'harmonic constants for the rest.'
} >"$work/modern/UTILS.DIR"
"$binary" convert "$work/modern/UTILS.DIR" -o "$work/modern/utils.html" --format modern \
  --title 'Utilities and Tools' --link-prefix files/utils/ --back-text 'Back to the file areas' \
  --back-link index.html --header-lines 4 ||
  { echo "the modern conversion failed" >&2; exit 1; }
# The printed page: the shipped sample listing as README.md converts it.
"$binary" convert "$root/examples/utilities.lst" -o "$work/modern/printed.html" --format modern \
  --title 'Utilities and Tools' --link-prefix files/utils/ --back-text 'Back to the file areas' \
  --back-link index.html --header-lines 4 ||
  { echo "the conversion of the sample failed" >&2; exit 1; }
(cd "$root" && DIRLUME_CHROMIUM="$chromium" timeout 120 node docs/modern_pictures.mjs "$work/modern/utils.html" \
  "$work/modern/printed.html" docs) ||
  { echo "the modern pictures could not be taken" >&2; exit 1; }
made+=("$root/docs/modern-light.png" "$root/docs/modern-narrow-dark.png" "$root/docs/modern-print.png")
fi

[ "${#made[@]}" -gt 0 ] || { echo "no pictures chosen: DIRLUME_PICTURES is \"${DIRLUME_PICTURES:-}\"" >&2; exit 1; }
ls -l "${made[@]}"

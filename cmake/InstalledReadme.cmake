# The README.md that is installed: the source's, with the links to files
# that are not installed (the man pages' sources, which are installed as man
# pages) made plain text, and every part from a line <!-- source only --> to
# a line <!-- /source only --> left out (the build from the source, the
# notes for those who work on the program). Run with -DSOURCE=README.md
# -DTARGET=FILE.
file(READ "${SOURCE}" text)
set(start "<!-- source only -->\n")
set(stop "<!-- /source only -->\n")
string(LENGTH "${stop}" stop_length)
string(FIND "${text}" "${start}" from)
while(from GREATER -1)
  string(SUBSTRING "${text}" ${from} -1 rest)
  string(FIND "${rest}" "${stop}" to)
  if(to EQUAL -1)
    message(FATAL_ERROR "${SOURCE}: ${start} without ${stop}")
  endif()
  math(EXPR after "${to} + ${stop_length}")
  string(SUBSTRING "${text}" 0 ${from} before)
  string(SUBSTRING "${rest}" ${after} -1 rest)
  set(text "${before}${rest}")
  string(FIND "${text}" "${start}" from)
endwhile()
foreach(target dirlume.1 dirlume.toml.5)
  string(REPLACE "." "\\." pattern "${target}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\(${pattern}\\)" "\\1" text "${text}")
endforeach()
file(WRITE "${TARGET}" "${text}")

# Writes a C++ header holding the text of a file as a std::string_view, a
# raw string literal in namespace dirlume:
#
#   cmake -DINPUT=FILE -DOUTPUT=HEADER -DNAME=NAME -P embed_text.cmake
#
# FILE opens with a comment for whoever edits it, a /* */ comment or lines
# of //, and the first empty line ends it. The comment is left out: the text
# begins with the line end of that empty line and runs to the end of FILE,
# its last line end included.
cmake_minimum_required(VERSION 3.22)

foreach(setting INPUT OUTPUT NAME)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "embed_text.cmake: -D${setting}= is missing")
  endif()
endforeach()

get_filename_component(file_name "${INPUT}" NAME)
file(READ "${INPUT}" content)
# CMake reads text without its carriage returns; the page is to get the
# file's own bytes.
string(LENGTH "${content}" read_length)
file(SIZE "${INPUT}" file_size)
if(NOT read_length EQUAL file_size)
  message(FATAL_ERROR "${INPUT}: holds carriage returns, which CMake would leave out of the text")
endif()

string(FIND "${content}" "\n\n" comment_end)
if(comment_end EQUAL -1)
  message(FATAL_ERROR "${INPUT}: no empty line after the opening comment")
endif()
math(EXPR comment_end "${comment_end} + 1")
string(SUBSTRING "${content}" 0 ${comment_end} comment)
string(SUBSTRING "${content}" ${comment_end} -1 text)

# What stands before the empty line must be comment alone, or it would be
# lost from the text without a word.
string(FIND "${comment}" "*/" first_close)
string(LENGTH "${comment}" comment_length)
math(EXPR last_close "${comment_length} - 3")
if(comment MATCHES "^/\\*")
  if(NOT first_close EQUAL last_close OR NOT comment MATCHES "\\*/\n$")
    message(FATAL_ERROR "${INPUT}: the opening /* */ comment must end its last line before the empty line")
  endif()
elseif(NOT comment MATCHES "^(//[^\n]*\n)+$")
  message(FATAL_ERROR "${INPUT}: every line before the first empty line must be a // comment")
endif()

set(delimiter "embedded")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT}: holds )${delimiter}\", which would end the raw string literal")
endif()

file(WRITE "${OUTPUT}"
  "// The text of ${file_name} after its opening comment, written by\n"
  "// cmake/embed_text.cmake at build time; edit ${file_name}, not this.\n"
  "#pragma once\n"
  "\n"
  "#include <string_view>\n"
  "\n"
  "namespace dirlume {\n"
  "\n"
  "inline constexpr std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";\n"
  "\n"
  "}  // namespace dirlume\n")

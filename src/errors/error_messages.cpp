/*
 * Looks up the wording for an error number in two constant tables. One holds the longer meaning
 * lines, which only some numbers have; the other holds a short text for more of them. Each lookup
 * has its own answer for a number without a row. The views handed out point at string literals, so
 * callers may keep them for the whole run.
 */
#include "errors/error_messages.h"

#include <algorithm>

#include "errors/run_error.h"

namespace dirlume {
namespace {

// The number is the key, and it should stay unique in the table: the search stops at the first
// match, so a second row would never be found.
struct MeaningEntry {
  int number;
  ErrorMeaning meaning;
};

// Some lines end with a blank and some do not; they are shown exactly so.
constexpr MeaningEntry meanings[] = {
    {badFileNameOrNumber, {"Meaning : Bad file name or number", true}},
    {fileNotFound, {"Meaning : File not found ", true}},
    {diskFull, {"Meaning : Your disk is full", true}},
    {inputPastEnd, {"Meaning : Input past end of file", false}},
    {badFileName, {"Meaning : Bad file name", true}},
    {permissionDenied, {"Meaning : Permission denied ", true}},
    {diskNotReady, {"Meaning : DISK NOT READY ", true}},
    {diskMediaError, {"Meaning : Disk or media error ", true}},
    {pathFileAccessError, {"Meaning : Path / file access error ", true}},
    {pathNotFound, {"Meaning : Path not found ", false}},
};

struct TextEntry {
  int number;
  std::string_view text;
};

// Each number in the table of meanings has a row here too, but not the other way round: 57 has a
// text and no meaning line.
constexpr TextEntry standardTexts[] = {
    {illegalFunctionCall, "Illegal function call"},
    {overflow, "Overflow"},
    {typeMismatch, "Type mismatch"},
    {outOfStringSpace, "Out of string space"},
    {writeFault, "Device fault"},
    {badFileNameOrNumber, "Bad file name or number"},
    {fileNotFound, "File not found"},
    {deviceIoError, "Device I/O error"},
    {diskFull, "Disk full"},
    {inputPastEnd, "Input past end of file"},
    {badFileName, "Bad file name"},
    {tooManyFiles, "Too many files"},
    {deviceUnavailable, "Device unavailable"},
    {permissionDenied, "Permission denied"},
    {diskNotReady, "Disk not ready"},
    {diskMediaError, "Disk-media error"},
    {pathFileAccessError, "Path/File access error"},
    {pathNotFound, "Path not found"},
};

}  // namespace

std::optional<ErrorMeaning> errorMeaning(int errorNumber) {
  const auto found = std::ranges::find(meanings, errorNumber, &MeaningEntry::number);
  if (found == std::ranges::end(meanings)) return std::nullopt;
  return found->meaning;
}

// Gives a text for any number: 53 gives "File not found", while 99, which has no row, gives
// "Unprintable error".
std::string_view standardErrorText(int errorNumber) {
  const auto found = std::ranges::find(standardTexts, errorNumber, &TextEntry::number);
  return found == std::ranges::end(standardTexts) ? "Unprintable error" : found->text;
}

}  // namespace dirlume

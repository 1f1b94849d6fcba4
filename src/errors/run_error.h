// Numbered run-time errors: every console, file, text and number failure is
// thrown as a RunError carrying its number, and ends in the one error trap;
// running out of memory is numbered too. This folder is the leaf every layer
// may use; it uses nothing.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace dirlume {

// The error numbers the program raises, named by their cause.
enum ErrorNumber : int {
  illegalFunctionCall = 5,   // a console position or colour out of range, a text over 32,767 bytes
  overflow = 6,              // a typed number too large
  typeMismatch = 13,         // a misplaced type character after a typed number
  outOfStringSpace = 14,     // the store for texts is exhausted
  badFileNameOrNumber = 52,
  fileNotFound = 53,
  deviceIoError = 57,        // any other disk failure: a read or write error
  diskFull = 61,
  inputPastEnd = 62,         // a line read when nothing is left to read
  badFileName = 64,
  tooManyFiles = 67,         // the page file cannot be created: no free descriptor, no entry
  deviceUnavailable = 68,    // the terminal cannot be set up
  permissionDenied = 70,     // a lock or sharing violation, a read-only file system
  pathFileAccessError = 75,  // access refused: read-only file, a directory, not a regular file
  pathNotFound = 76,         // a directory on the path does not exist
};

// Numbers that nothing raises but that the error trap still knows, with a
// text or a meaning line of their own.
enum TrapOnlyErrorNumber : int {
  writeFault = 25,
  diskNotReady = 71,
  diskMediaError = 72,
};

// The longest text the program handles, in bytes.
inline constexpr long maxTextLength = 32767;

class RunError : public std::exception {
 public:
  explicit RunError(int number) noexcept : number_(number) {}
  RunError(int number, std::string_view subject) : number_(number), words_(std::make_shared<Words>(Words{std::string(subject), {}})) {}
  RunError(int number, std::string_view subject, std::string_view detail)
      : number_(number), words_(std::make_shared<Words>(Words{std::string(subject), std::string(detail)})) {}
  int number() const noexcept { return number_; }
  // The file or setting the failure is about, as the user named it; empty
  // when nothing more than the number is known.
  std::string_view subject() const noexcept { return words_ ? std::string_view(words_->subject) : std::string_view(); }
  // What went wrong in words, where more is known than the number says
  // ("has 1 line, fewer than the 5 header lines to leave out"); empty
  // otherwise.
  std::string_view detail() const noexcept { return words_ ? std::string_view(words_->detail) : std::string_view(); }
  // This error, about `subject` unless it already names what it is about.
  RunError about(std::string_view subject) const {
    return !this->subject().empty() ? *this : RunError(number_, subject, detail());
  }
  const char* what() const noexcept override { return "dirlume run-time error"; }

 private:
  struct Words {
    std::string subject;
    std::string detail;
  };
  int number_;
  // Shared, so that copying the error never throws.
  std::shared_ptr<const Words> words_;
};

[[noreturn]] inline void raiseError(int number) { throw RunError(number); }

// Runs `action` and gives what it gives; running out of memory in it is
// raised as error 14, so that every failure with a number comes out of it as
// a RunError. What `action` allocated has been let go by then.
template <typename Action>
decltype(auto) runNumbered(Action&& action) {
  try {
    return std::forward<Action>(action)();
  } catch (const std::bad_alloc&) {
    raiseError(outOfStringSpace);
  }
}

// Thrown when the user breaks off the run with Ctrl-C (or Ctrl-Break) while
// typing an answer; the break message has already been shown.
struct BreakRequested {};

}  // namespace dirlume

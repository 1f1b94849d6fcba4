// Running the real program in a real terminal emulator: a detached tmux
// session of 80x25 with keys sent in and the pane read back (as text or with
// its colours).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_files.h"
#include "support/wait_until.h"

namespace dirlume {

bool tmuxAvailable();

// Skips the running test when tmux is missing.
#define DIRLUME_SKIP_WITHOUT_TMUX() \
  if (!::dirlume::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed; this test needs a real terminal"

// A place in the pane, 1-based like the program's screen.
struct PanePlace {
  int row = 0;
  int column = 0;
  friend bool operator==(const PanePlace&, const PanePlace&) = default;
};
std::ostream& operator<<(std::ostream& out, const PanePlace& place);

// One cell of `capture-pane -e`: its glyph, the SGR colours it was shown
// in (39 and 49 for the terminal's defaults; 256-colour forms of the 16
// colours are given back as 30-37/90-97 and 40-47/100-107) and its blink.
struct PaneCell {
  std::string glyph;
  int foreground = 39;
  int background = 49;
  bool blink = false;
};

// The rows of a coloured capture, cell by cell.
std::vector<std::vector<PaneCell>> colouredRows(const std::string& capture);

// A tmux server of its own (its socket in a scratch directory of its own),
// holding one session whose only pane is `columns` x `rows` and runs
// `command` through the shell. The server is killed and its socket removed
// when the object goes.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Text typed as it is, each byte a key.
  void type(std::string_view text);
  // Keys by their tmux names: "Enter", "Home", "IC", "DC", "BSpace", "C-Left", "C-c".
  void press(const std::vector<std::string>& keys);
  // Appends every byte the pane's program writes from now on to `file`.
  void pipeOutput(const std::filesystem::path& file);
  // Gives the window (and so the pane) a new size, as a user dragging it would.
  void resize(int columns, int rows);

  // The pane as text, one line per row (trailing blanks removed by tmux).
  std::string capture();
  // The pane with its colours as SGR sequences, every row 80 cells long.
  std::string captureColours();
  // Row 1 to `rows` of the plain capture; empty for a row tmux left out.
  std::string row(int number);
  PanePlace cursor();
  // A tmux format of the pane, such as "#{cursor_flag}" or "#{pane_tty}".
  std::string paneFormat(const std::string& format);

  bool waitForText(std::string_view text, std::chrono::milliseconds limit = patientWait);
  bool waitForCursor(PanePlace place, std::chrono::milliseconds limit = patientWait);

 private:
  ToolResult tmux(std::vector<std::string> arguments);

  ScratchDirectory socketDirectory_;
  std::string socket_;
  bool started_ = false;
};

// The program under test in a tmux pane, between two `stty -a` of the pane's
// terminal, run as a child of a shell that records its exit status. The
// pane stays open after the run, showing what the program left on it.
// Nothing but the program itself writes into its working directory.
class ProgramInPane {
 public:
  // Runs `program` with `directory` as its working directory in a pane of
  // `columns` x `rows`.
  ProgramInPane(const ScratchDirectory& directory, const std::string& program, int columns = 80, int rows = 25);

  TmuxSession& pane() { return *session_; }
  bool started() const { return session_->started(); }
  // The program's process id, once it has started.
  std::optional<int> pid();
  // The exit status, once the program has ended and the modes are recorded.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = patientWait);
  bool ended() const;
  // `stty -a` of the pane before the program started and after it ended.
  std::string modesBefore() const;
  std::string modesAfter() const;
  // `stty -a` of the pane's terminal now, seen from outside the pane.
  std::string modesNow();
  // What the program wrote to standard error.
  std::string errorOutput() const;

 private:
  // The wrapper's own files (script, modes, pid, status), kept apart from
  // the program's working directory.
  ScratchDirectory records_;
  std::optional<TmuxSession> session_;
};

}  // namespace dirlume

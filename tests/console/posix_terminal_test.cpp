/*
 * Checks the terminal object on a pseudo-terminal pair, then through a demo program run inside
 * tmux. The terminal under test opens on the device side, while the test types into the controller
 * side and reads back what a screen would have received. The fixture records the device's modes
 * before a terminal is built, so a test can compare them once the terminal has gone or its process
 * has ended. Typed bytes pass through the kernel's queue, so the helpers poll with a limit instead
 * of expecting them at once.
 */
#include "console/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/ansi_display.h"
#include "system/exit_actions.h"
#include "errors/run_error.h"
#include "support/frame_rows.h"
#include "support/raised_error.h"
#include "support/tmux_session.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: the program side (`device`) stands for the user's
// terminal, and the test types and reads the screen on the other side.
class PseudoTerminal {
 public:
  // grantpt and unlockpt have to come before the device is opened. On a failure the constructor
  // returns with device_ still -1, which open() reports and the fixture turns into a skipped test.
  // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process.
  PseudoTerminal() {
    controller_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (controller_ < 0 || ::grantpt(controller_) != 0 || ::unlockpt(controller_) != 0) return;
    const char* name = ::ptsname(controller_);
    if (name != nullptr) device_ = ::open(name, O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (device_ >= 0) ::close(device_);
    closeController();
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool open() const { return device_ >= 0; }
  int device() const { return device_; }

  void type(std::string_view bytes) { ASSERT_EQ(::write(controller_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Waits until `count` typed bytes are ready to be read on the device.
  bool waitForTyped(int count) {
    // FIONREAD counts the bytes queued on the device without taking them out, so the terminal
    // under test can still read or discard them.
    return waitUntil([&] {
      int ready = 0;
      return ::ioctl(device_, FIONREAD, &ready) == 0 && ready >= count;
    }, 5s);
  }
  // Everything the program wrote that arrives within `wait`.
  std::string screenBytes(std::chrono::milliseconds wait = 200ms) {
    std::string bytes;
    pollfd readable{controller_, POLLIN, 0};
    // The first poll waits the full time for output to begin. After a chunk the limit drops to 20
    // ms, so the reading ends at the first short silence instead of waiting the whole time again.
    while (::poll(&readable, 1, static_cast<int>(wait.count())) > 0) {
      char chunk[256];
      ssize_t count = ::read(controller_, chunk, sizeof chunk);
      if (count <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(count));
      wait = 20ms;
    }
    return bytes;
  }
  void closeController() {
    if (controller_ >= 0) ::close(controller_);
    // The reset lets a test hang up early: the destructor calls this again and must not close a
    // number that may belong to another file by then.
    controller_ = -1;
  }
  void setSize(int rows, int columns) {
    winsize window{};
    window.ws_row = static_cast<unsigned short>(rows);
    window.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(::ioctl(controller_, TIOCSWINSZ, &window), 0);
  }

 private:
  int controller_ = -1;
  int device_ = -1;
};

termios modesOf(int fd) {
  termios modes{};
  EXPECT_EQ(::tcgetattr(fd, &modes), 0);
  return modes;
}

void expectSameModes(const termios& actual, const termios& expected) {
  EXPECT_EQ(actual.c_iflag, expected.c_iflag);
  EXPECT_EQ(actual.c_oflag, expected.c_oflag);
  EXPECT_EQ(actual.c_cflag, expected.c_cflag);
  EXPECT_EQ(actual.c_lflag, expected.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(actual.c_cc[i], expected.c_cc[i]) << "c_cc[" << i << "]";
}

class PosixTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pty.open()) GTEST_SKIP() << "no pseudo-terminal available";
    original = modesOf(pty.device());
  }
  PseudoTerminal pty;
  termios original{};
};

TEST_F(PosixTerminalTest, RawWhileAliveAndOriginalModesWithRestoreBytesAfter) {
  {
    PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
    termios raw = modesOf(pty.device());
    // ISIG off makes Ctrl-C a byte instead of a signal, and ICANON off delivers bytes before Enter
    // is pressed.
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    // With ICRNL off, Enter stays 13 and can be told from Ctrl-J, which is 10. IXON off lets
    // Ctrl-S and Ctrl-Q through, and ISTRIP off keeps the eighth bit.
    EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(raw.c_cflag & PARENB, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_oflag, original.c_oflag);
  }
  expectSameModes(modesOf(pty.device()), original);
  // The whole output equals the restore bytes, so building the terminal must write nothing of its
  // own.
  EXPECT_EQ(pty.screenBytes(), ansiRestoreBytes);
}

TEST_F(PosixTerminalTest, ControlKeysArriveAsTheirOwnBytesWithoutEcho) {
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-V, Enter, Ctrl-J, Ctrl-Z, Ctrl-\, Ctrl-D,
  // Backspace and a byte with the eighth bit set.
  const std::vector<int> typed = {3, 19, 17, 22, 13, 10, 26, 28, 4, 127, 255};
  std::string bytes;
  // Byte 255 is the telling one: taken as a signed char it would read back as -1, which readByte
  // returns when no key came.
  for (int byte : typed) bytes += static_cast<char>(byte);
  pty.type(bytes);
  std::vector<int> read;
  for (std::size_t i = 0; i < typed.size(); ++i) read.push_back(terminal.readByte(2000));
  EXPECT_EQ(read, typed);
  EXPECT_EQ(terminal.readByte(0), -1);
  EXPECT_EQ(pty.screenBytes(50ms), "") << "typed bytes were echoed";
}

TEST_F(PosixTerminalTest, ReadByteWaitsForItsTimeoutOrForever) {
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
  EXPECT_EQ(terminal.readByte(0), -1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.readByte(120), -1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 110ms);

  std::thread typist([this] {
    std::this_thread::sleep_for(100ms);
    pty.type("k");
  });
  EXPECT_EQ(terminal.readByte(-1), 'k');
  typist.join();
}

TEST_F(PosixTerminalTest, HungUpTerminalRaisesDeviceIoErrorInsteadOfWaiting) {
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
  pty.closeController();
  // The three values wait without limit, not at all, and up to a second. A hang-up taken for a
  // mere lack of keys would block the first for good and make the others return -1.
  for (int timeout : {-1, 0, 1000}) {
    EXPECT_EQ(errorOf([&] { terminal.readByte(timeout); }), deviceIoError) << "timeout " << timeout;
  }
}

TEST_F(PosixTerminalTest, DiscardInputDropsKeysTypedAheadAndAlreadyBuffered) {
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
  pty.type("abc");
  EXPECT_EQ(terminal.readByte(2000), 'a');  // "bc" now waits in the buffer
  pty.type("def");
  // Without this wait the new bytes might reach the queue after the discard, and the next read
  // would find them. The discard has to empty both the terminal's own buffer and the kernel's
  // queue.
  ASSERT_TRUE(pty.waitForTyped(3));
  terminal.discardInput();
  EXPECT_EQ(terminal.readByte(50), -1);
  pty.type("g");
  EXPECT_EQ(terminal.readByte(2000), 'g');
}

TEST_F(PosixTerminalTest, WritesReachTheTerminalUnchanged) {
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
  // No line feed is among these bytes: the user's output modes stay in force, and ONLCR would turn
  // one into CR LF.
  const std::string bytes = "\x1b[2J\x1b[1;1H\xe2\x94\x8c\xe2\x94\x80\a";
  terminal.write(bytes);
  EXPECT_EQ(pty.screenBytes(), bytes);
}

TEST_F(PosixTerminalTest, SizeIsTheTerminalWindow) {
  pty.setSize(20, 70);
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
  EXPECT_EQ(terminal.size(), (TerminalSize{20, 70}));
  pty.setSize(0, 0);
  EXPECT_EQ(terminal.size(), std::nullopt);
}

// A change of window size is taken in only while the terminal waits for a
// key that has not come yet, whether the change came before the wait or
// during it, and the wait goes on after it.
TEST_F(PosixTerminalTest, WindowChangeIsHandledWhileAKeyIsAwaited) {
  {
    PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
    int changes = 0;
    terminal.onWindowChange([&] {
      ++changes;
      terminal.write("drawn again");
    });
    // raise delivers the signal to this thread before it returns unless the signal is blocked, so
    // a handler that called back directly would already have made the count 1.
    std::raise(SIGWINCH);
    EXPECT_EQ(changes, 0) << "handled outside a wait for a key";
    // The change does not count as a key: the wait runs on to its timeout and returns -1.
    EXPECT_EQ(terminal.readByte(100), -1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pty.screenBytes(), "drawn again");

    // kill addresses the whole process, and a new thread inherits the signal mask of the thread
    // that starts it. The second pause gives readByte time to handle the change and wait again
    // before the key arrives.
    std::thread resizer([this] {
      std::this_thread::sleep_for(50ms);
      ::kill(::getpid(), SIGWINCH);
      std::this_thread::sleep_for(50ms);
      pty.type("m");
    });
    EXPECT_EQ(terminal.readByte(-1), 'm');
    resizer.join();
    EXPECT_EQ(changes, 2);
  }
  sigset_t mask;
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, nullptr, &mask), 0);
  EXPECT_FALSE(sigismember(&mask, SIGWINCH)) << "the signal mask was not given back";
}

TEST(SmallTerminalWarning, OnlyWhenTheScreenDoesNotFit) {
  struct Case {
    TerminalSize size;
    std::optional<std::string> warning;
  };
  // TerminalSize holds rows first, while the message gives columns first: {20, 70} reads 70x20.
  // The last two cases fall short by a single row and a single column.
  const std::vector<Case> cases = {
      {{25, 80}, std::nullopt},
      {{60, 200}, std::nullopt},
      {{20, 70}, "dirlume: this terminal was 70x20; the screen needs 80x25, so part of it was not visible"},
      {{24, 80}, "dirlume: this terminal was 80x24; the screen needs 80x25, so part of it was not visible"},
      {{50, 79}, "dirlume: this terminal was 79x50; the screen needs 80x25, so part of it was not visible"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(smallTerminalWarning(c.size), c.warning) << c.size.columns << "x" << c.size.rows;
  }
}

TEST(PosixTerminal, RefusesWhatIsNotATerminal) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(errorOf([&] { PosixTerminal terminal(pipeEnds[0], pipeEnds[1], ansiRestoreBytes); }), deviceUnavailable)
      << "a pipe was taken for a terminal";
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// A fatal signal while the terminal is raw: the handler puts the modes back
// and writes the restore bytes before the process ends.
using PosixTerminalDeathTest = PosixTerminalTest;

TEST_F(PosixTerminalDeathTest, SignalRestoresTheTerminal) {
  // The statement runs in a child process that shares the pseudo-terminal, so the parent can look
  // at the device afterwards. SIGTERM is 15, so the child must end with 128 + 15 = 143. Were the
  // signal to return, _Exit(0) would give 0 and skip the destructor, which therefore cannot hide a
  // handler that restored nothing.
  EXPECT_EXIT(
      {
        exitActions::installSignalHandlers();
        PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  expectSameModes(modesOf(pty.device()), original);
  EXPECT_EQ(pty.screenBytes(), ansiRestoreBytes);
}

// The demonstration program in a real terminal emulator: tmux.
class ScreenDemoTest : public ::testing::Test {
 protected:
  void SetUp() override { DIRLUME_SKIP_WITHOUT_TMUX(); }

  // The demo has drawn everything and waits for its key with the cursor
  // shown after the prompt.
  static bool waitingForKey(TmuxSession& pane) {
    // The three conditions are needed together, since the prompt's text can be on the screen
    // before the cursor is in place and shown.
    return waitUntil([&] {
      return pane.capture().find("Press a key:") != std::string::npos && pane.cursor() == PanePlace{10, 18} &&
             pane.paneFormat("#{cursor_flag}") == "1";
    });
  }

  ScratchDirectory directory;
};

TEST_F(ScreenDemoTest, DrawsTheWindowInColourAndGivesTheTerminalBack) {
  ProgramInPane demo(directory, DIRLUME_SCREEN_DEMO);
  ASSERT_TRUE(demo.started());
  TmuxSession& pane = demo.pane();
  ASSERT_TRUE(waitingForKey(pane)) << pane.capture();

  EXPECT_EQ(pane.row(1), "\u250c" + frameLine() + "\u2510");
  EXPECT_EQ(pane.row(13), "\u2514" + frameLine() + "\u2518");
  EXPECT_NE(pane.row(5).find("Pictures: \u263a\u2665\u2302\u2591\u2592\u2593\u2588"), std::string::npos)
      << pane.row(5);

  // These cells count from 0 while pane.row counts from 1: cells[12] is the bottom border that
  // row(13) read above.
  std::vector<std::vector<PaneCell>> cells = colouredRows(pane.captureColours());
  ASSERT_GE(cells.size(), 13u);
  for (int row : {0, 1, 6, 12}) {
    const std::vector<PaneCell>& line = cells[static_cast<std::size_t>(row)];
    ASSERT_GE(line.size(), 80u) << "row " << row + 1;
    if (row == 1 || row == 6) {
      EXPECT_EQ(line[0].glyph, "\u2502") << "row " << row + 1;
      EXPECT_EQ(line[79].glyph, "\u2502") << "row " << row + 1;
    }
    for (std::size_t column : {std::size_t{0}, std::size_t{40}, std::size_t{79}}) {
      const PaneCell& cell = line[column];
      EXPECT_EQ(cell.foreground, 93) << "row " << row + 1 << ", column " << column + 1;
      EXPECT_EQ(cell.background, 44) << "row " << row + 1 << ", column " << column + 1;
      EXPECT_FALSE(cell.blink);
    }
  }
  const PaneCell blinking = cells[6].at(4);
  EXPECT_EQ(blinking.glyph, "B");
  EXPECT_EQ(blinking.foreground, 97);
  EXPECT_EQ(blinking.background, 41);
  EXPECT_TRUE(blinking.blink);

  // Ctrl-C is a key like any other while the terminal is raw: the demo
  // reads it and ends normally instead of being interrupted.
  pane.press({"C-c"});
  EXPECT_EQ(demo.waitForExit(), std::optional<int>(0)) << "the demo did not end after a key";
  EXPECT_EQ(demo.errorOutput(), "");
  // Guards the next comparison, which two empty strings would pass.
  EXPECT_FALSE(demo.modesBefore().empty());
  EXPECT_EQ(demo.modesAfter(), demo.modesBefore());
}

TEST_F(ScreenDemoTest, SmallTerminalIsReportedAfterTheRun) {
  ProgramInPane demo(directory, DIRLUME_SCREEN_DEMO, 70, 20);
  ASSERT_TRUE(demo.started());
  // The cursor place waited for, 10 and 18, also lies inside 20 rows by 70 columns, so the same
  // wait works here.
  ASSERT_TRUE(waitingForKey(demo.pane())) << demo.pane().capture();
  demo.pane().type("x");
  EXPECT_EQ(demo.waitForExit(), std::optional<int>(0)) << "the demo did not end after a key";
  EXPECT_EQ(demo.errorOutput(),
            "dirlume: this terminal was 70x20; the screen needs 80x25, so part of it was not visible\n");
  EXPECT_EQ(demo.modesAfter(), demo.modesBefore());
}

}  // namespace
}  // namespace dirlume

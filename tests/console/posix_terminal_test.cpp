#include "console/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/ansi_display.h"
#include "errors/exit_cleanup.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: the program side (`device`) stands for the user's
// terminal, and the test types and reads the screen on the other side.
class PseudoTerminal {
 public:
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
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
      int ready = 0;
      if (::ioctl(device_, FIONREAD, &ready) == 0 && ready >= count) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // Everything the program wrote that arrives within `wait`.
  std::string screenBytes(std::chrono::milliseconds wait = 200ms) {
    std::string bytes;
    pollfd readable{controller_, POLLIN, 0};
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
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(raw.c_cflag & PARENB, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_oflag, original.c_oflag);
  }
  expectSameModes(modesOf(pty.device()), original);
  EXPECT_EQ(pty.screenBytes(), ansiRestoreBytes);
}

TEST_F(PosixTerminalTest, ControlKeysArriveAsTheirOwnBytesWithoutEcho) {
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-V, Enter, Ctrl-J, Ctrl-Z, Ctrl-\, Ctrl-D,
  // Backspace and a byte with the eighth bit set.
  const std::vector<int> typed = {3, 19, 17, 22, 13, 10, 26, 28, 4, 127, 255};
  std::string bytes;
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
  for (int timeout : {-1, 0, 1000}) {
    try {
      terminal.readByte(timeout);
      ADD_FAILURE() << "a read from a hung-up terminal gave a byte, timeout " << timeout;
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), deviceIoError);
    }
  }
}

TEST_F(PosixTerminalTest, DiscardInputDropsKeysTypedAheadAndAlreadyBuffered) {
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
  pty.type("abc");
  EXPECT_EQ(terminal.readByte(2000), 'a');  // "bc" now waits in the buffer
  pty.type("def");
  ASSERT_TRUE(pty.waitForTyped(3));
  terminal.discardInput();
  EXPECT_EQ(terminal.readByte(50), -1);
  pty.type("g");
  EXPECT_EQ(terminal.readByte(2000), 'g');
}

TEST_F(PosixTerminalTest, WritesReachTheTerminalUnchanged) {
  PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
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

TEST(SmallTerminalWarning, OnlyWhenTheScreenDoesNotFit) {
  struct Case {
    TerminalSize size;
    std::optional<std::string> warning;
  };
  const std::vector<Case> cases = {
      {{25, 80}, std::nullopt},
      {{60, 200}, std::nullopt},
      {{20, 70}, "dirlume: this terminal is 70x20; the screen needs 80x25, so part of it was not visible"},
      {{24, 80}, "dirlume: this terminal is 80x24; the screen needs 80x25, so part of it was not visible"},
      {{50, 79}, "dirlume: this terminal is 79x50; the screen needs 80x25, so part of it was not visible"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(smallTerminalWarning(c.size), c.warning) << c.size.columns << "x" << c.size.rows;
  }
}

TEST(PosixTerminal, RefusesWhatIsNotATerminal) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  try {
    PosixTerminal terminal(pipeEnds[0], pipeEnds[1], ansiRestoreBytes);
    ADD_FAILURE() << "a pipe was taken for a terminal";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), deviceUnavailable);
  }
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// A fatal signal while the terminal is raw: the handler puts the modes back
// and writes the restore bytes before the process ends.
TEST_F(PosixTerminalTest, SignalRestoresTheTerminal) {
  EXPECT_EXIT(
      {
        exitCleanup::installSignalHandlers();
        PosixTerminal terminal(pty.device(), pty.device(), ansiRestoreBytes);
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  expectSameModes(modesOf(pty.device()), original);
  EXPECT_EQ(pty.screenBytes(), ansiRestoreBytes);
}

// The demonstration program in a real terminal emulator: tmux.
class TmuxSession {
 public:
  TmuxSession(const std::string& name, int columns, int rows, const std::string& command)
      : tmux_("tmux -L " + name + " -f /dev/null") {
    started_ = run(tmux_ + " new-session -d -s " + name + " -x " + std::to_string(columns) + " -y " +
                   std::to_string(rows) + " " + quoted(command)) == 0;
  }
  ~TmuxSession() { run(tmux_ + " kill-server 2>/dev/null"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  std::string capture(bool withColours) { return output(tmux_ + " capture-pane -p" + (withColours ? " -e" : "")); }
  std::string cursor() { return output(tmux_ + " display-message -p '#{cursor_x},#{cursor_y},#{cursor_flag}'"); }
  void sendKeys(const std::string& keys) { run(tmux_ + " send-keys " + keys); }

  static std::string quoted(const std::string& text) { return "'" + text + "'"; }
  static int run(const std::string& command) { return std::system(command.c_str()); }
  static std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char chunk[4096];
      std::size_t count;
      while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, count);
      ::pclose(pipe);
    }
    return text;
  }

 private:
  std::string tmux_;
  bool started_ = false;
};

bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit = 10s) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One character of a captured line with the SGR colours tmux gave it.
struct ShownGlyph {
  std::string text;
  int foreground = 39;
  int background = 49;
  bool blink = false;
};

// The lines of `capture-pane -e`, glyph by glyph; tmux sends only colour
// changes, so a line goes on in the colours the line above ended with.
std::vector<std::vector<ShownGlyph>> colouredLines(const std::string& text) {
  std::vector<std::vector<ShownGlyph>> lines(1);
  ShownGlyph pen;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      lines.emplace_back();
      ++i;
      continue;
    }
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = text.find('m', i);
      if (end == std::string::npos) break;
      std::vector<int> values;
      std::stringstream parameters(text.substr(i + 2, end - i - 2));
      for (std::string value; std::getline(parameters, value, ';');) values.push_back(value.empty() ? 0 : std::stoi(value));
      if (values.empty()) values.push_back(0);
      for (std::size_t v = 0; v < values.size(); ++v) {
        int value = values[v];
        if (value == 0) {
          pen = ShownGlyph{};
        } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97) || value == 39) {
          pen.foreground = value;
        } else if ((value >= 40 && value <= 47) || value == 49) {
          pen.background = value;
        } else if (value == 5) {
          pen.blink = true;
        } else if (value == 25) {
          pen.blink = false;
        } else if ((value == 38 || value == 48) && v + 2 < values.size() && values[v + 1] == 5) {
          // A palette colour: 0-7 and 8-15 written the 256-colour way.
          int colour = values[v + 2];
          int sgr = (colour < 8 ? 30 + colour : 90 + colour - 8) + (value == 48 ? 10 : 0);
          if (value == 38) {
            pen.foreground = sgr;
          } else {
            pen.background = sgr;
          }
          v += 2;
        }
      }
      i = end + 1;
      continue;
    }
    unsigned char byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
    ShownGlyph glyph = pen;
    glyph.text = text.substr(i, length);
    lines.back().push_back(glyph);
    i += length;
  }
  return lines;
}

class ScreenDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef DIRLUME_SCREEN_DEMO
    GTEST_SKIP() << "screen_demo is not part of this build";
#else
    if (TmuxSession::run("command -v tmux >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "tmux is not installed; the real-terminal test needs it";
    }
    char pattern[] = "/tmp/dirlume-demo-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory = pattern;
    session = "dirlume-demo-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
#endif
  }
  void TearDown() override {
    if (!directory.empty()) std::filesystem::remove_all(directory);
  }

  // The demo in a pane of the given size, between two `stty -a`; the exit
  // status file is written last.
  std::unique_ptr<TmuxSession> start(int columns, int rows) {
    const std::string dir = directory.string();
    std::string command = "stty -a > " + dir + "/before; " + DIRLUME_SCREEN_DEMO + " 2> " + dir +
                          "/stderr; echo $? > " + dir + "/status.tmp; stty -a > " + dir + "/after; mv " + dir +
                          "/status.tmp " + dir + "/status";
    return std::make_unique<TmuxSession>(session, columns, rows, command);
  }
  // The demo has drawn everything and waits for its key with the cursor shown
  // after the prompt (row 10, column 18; tmux counts from 0).
  bool waitingForKey(TmuxSession& tmux) {
    return waitFor([&] {
      return tmux.capture(false).find("Press a key:") != std::string::npos && tmux.cursor() == "17,9,1\n";
    });
  }
  bool ended() {
    return waitFor([&] { return std::filesystem::exists(directory / "status"); });
  }

  std::filesystem::path directory;
  std::string session;
};

#ifdef DIRLUME_SCREEN_DEMO
TEST_F(ScreenDemoTest, DrawsTheWindowInColourAndGivesTheTerminalBack) {
  auto tmux = start(80, 25);
  ASSERT_TRUE(tmux->started());
  ASSERT_TRUE(waitingForKey(*tmux)) << tmux->capture(false);
  std::vector<std::string> lines = linesOf(tmux->capture(false));
  ASSERT_GE(lines.size(), 13u);

  const std::string horizontal = "\u2500";
  std::string top = "\u250c", bottom = "\u2514";
  for (int i = 0; i < 78; ++i) {
    top += horizontal;
    bottom += horizontal;
  }
  EXPECT_EQ(lines[0], top + "\u2510");
  EXPECT_EQ(lines[12], bottom + "\u2518");
  EXPECT_NE(lines[4].find("Pictures: \u263a\u2665\u2302\u2591\u2592\u2593\u2588"), std::string::npos) << lines[4];

  std::vector<std::vector<ShownGlyph>> coloured = colouredLines(tmux->capture(true));
  ASSERT_GE(coloured.size(), 13u);
  for (int row : {0, 1, 6, 12}) {
    const std::vector<ShownGlyph>& glyphs = coloured[static_cast<std::size_t>(row)];
    ASSERT_GE(glyphs.size(), 80u) << "row " << row + 1;
    if (row == 1 || row == 6) {
      EXPECT_EQ(glyphs[0].text, "\u2502") << "row " << row + 1;
      EXPECT_EQ(glyphs[79].text, "\u2502") << "row " << row + 1;
    }
    for (std::size_t column : {std::size_t{0}, std::size_t{40}, std::size_t{79}}) {
      const ShownGlyph& glyph = glyphs[column];
      EXPECT_EQ(glyph.foreground, 93) << "row " << row + 1 << ", column " << column + 1;
      EXPECT_EQ(glyph.background, 44) << "row " << row + 1 << ", column " << column + 1;
      EXPECT_FALSE(glyph.blink);
    }
  }
  const ShownGlyph blinking = coloured[6].at(4);
  EXPECT_EQ(blinking.text, "B");
  EXPECT_EQ(blinking.foreground, 97);
  EXPECT_EQ(blinking.background, 41);
  EXPECT_TRUE(blinking.blink);

  // Ctrl-C is a key like any other while the terminal is raw: the demo
  // reads it and ends normally instead of being interrupted.
  tmux->sendKeys("C-c");
  ASSERT_TRUE(ended()) << "the demo did not end after a key";
  EXPECT_EQ(fileText(directory / "status"), "0\n");
  EXPECT_EQ(fileText(directory / "stderr"), "");
  std::string before = fileText(directory / "before");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(fileText(directory / "after"), before);
}

TEST_F(ScreenDemoTest, SmallTerminalIsReportedAfterTheRun) {
  auto tmux = start(70, 20);
  ASSERT_TRUE(tmux->started());
  ASSERT_TRUE(waitingForKey(*tmux)) << tmux->capture(false);
  tmux->sendKeys("x");
  ASSERT_TRUE(ended()) << "the demo did not end after a key";
  EXPECT_EQ(fileText(directory / "status"), "0\n");
  EXPECT_EQ(fileText(directory / "stderr"),
            "dirlume: this terminal is 70x20; the screen needs 80x25, so part of it was not visible\n");
  EXPECT_EQ(fileText(directory / "after"), fileText(directory / "before"));
}
#endif

}  // namespace
}  // namespace dirlume

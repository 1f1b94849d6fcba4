// tmux driven as a program of its own, argument by argument, so that typed
// text needs no shell quoting; the pane read back as text and as colours.
#include "support/tmux_session.h"

#include <cstdlib>
#include <ostream>
#include <sstream>

#include "support/text_lines.h"

namespace dirlume {
namespace {

// The SGR parameters between "\x1b[" and "m", an empty field counting as 0.
std::vector<int> sgrValues(std::string_view parameters) {
  std::vector<int> values;
  std::stringstream in{std::string(parameters)};
  for (std::string value; std::getline(in, value, ';');) {
    values.push_back(value.empty() ? 0 : std::atoi(value.c_str()));
  }
  // A bare "\x1b[m" has no fields at all and means a reset, the same as 0.
  if (values.empty()) values.push_back(0);
  return values;
}

// Changes only what the values name: the pen keeps its other attributes, and codes not handled
// here, such as 1 for bold, are passed over.
void applySgr(const std::vector<int>& values, PaneCell& pen) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    int value = values[i];
    if (value == 0) {
      pen = PaneCell{};
    } else if (value == 5 || value == 25) {
      pen.blink = value == 5;
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97) || value == 39) {
      pen.foreground = value;
    } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107) || value == 49) {
      pen.background = value;
    } else if ((value == 38 || value == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      int colour = values[i + 2];
      // Indexed colours 0-7 map to 30-37 and 8-15 to 90-97: colour 12 becomes 94, or 104 as a
      // background.
      int sgr = colour < 8 ? 30 + colour : 90 + colour - 8;
      if (value == 38) {
        pen.foreground = sgr;
      } else {
        pen.background = sgr + 10;
      }
      // Steps over the 5 and the colour index, which would otherwise be read as codes of their
      // own, the 5 as blink.
      i += 2;
    }
  }
}

std::string trimmedLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

bool tmuxAvailable() {
  // The static runs tmux once per process; later calls reuse the answer.
  static const bool available = runTool({"tmux", "-V"}).status == 0;
  return available;
}

std::ostream& operator<<(std::ostream& out, const PanePlace& place) {
  return out << "row " << place.row << ", column " << place.column;
}

// The pen outlives line ends, so a colour set in one row still holds in the next until a sequence
// changes it. A capture that ends in a line feed gives one extra, empty row at the end.
std::vector<std::vector<PaneCell>> colouredRows(const std::string& capture) {
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell pen;
  for (std::size_t i = 0; i < capture.size();) {
    if (capture[i] == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (capture[i] == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      // The first of these letters ends the sequence. Those ending in something other than m are
      // skipped without making a cell.
      std::size_t end = capture.find_first_of("ABCDEFGHJKSTfhlmsu", i + 2);
      // A sequence cut off by the end of the capture ends the parse with the cells read so far.
      if (end == std::string::npos) break;
      if (capture[end] == 'm') applySgr(sgrValues(std::string_view(capture).substr(i + 2, end - i - 2)), pen);
      i = end + 1;
      continue;
    }
    auto byte = static_cast<unsigned char>(capture[i]);
    // The UTF-8 lead byte tells how many bytes make the glyph: 0xe2, which begins the box-drawing
    // characters, gives 3. A cell therefore holds a whole character, not a byte.
    std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
    PaneCell cell = pen;
    cell.glyph = capture.substr(i, length);
    rows.back().push_back(cell);
    i += length;
  }
  return rows;
}

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
  socket_ = (socketDirectory_ / "socket").string();
  // Success here means that tmux made the session; it says nothing of how the command in it fares.
  started_ = tmux({"new-session", "-d", "-s", "run", "-x", std::to_string(columns), "-y", std::to_string(rows),
                   command})
                 .status == 0;
}

// The members go after this body, so the server is stopped while its socket directory still
// exists.
TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

ToolResult TmuxSession::tmux(std::vector<std::string> arguments) {
  // The private socket keeps these calls away from a tmux the user is running, and /dev/null as
  // the configuration keeps personal settings out of the tests.
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
  return runTool(arguments);
}

// With -l tmux takes the text literally: "Enter" arrives as five letters, whereas press() sends
// the key of that name.
void TmuxSession::type(std::string_view text) { tmux({"send-keys", "-t", "run", "-l", std::string(text)}); }

void TmuxSession::press(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "run"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

void TmuxSession::pipeOutput(const std::filesystem::path& file) {
  tmux({"pipe-pane", "-t", "run", "-O", "cat >> '" + file.string() + "'"});
}

void TmuxSession::resize(int columns, int rows) {
  tmux({"resize-window", "-t", "run", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::capture() { return tmux({"capture-pane", "-p", "-t", "run"}).output; }

// -e adds the colour sequences and -N keeps trailing spaces, so that colouredRows() also sees the
// blank cells at the end of a row.
std::string TmuxSession::captureColours() { return tmux({"capture-pane", "-p", "-e", "-N", "-t", "run"}).output; }

std::string TmuxSession::row(int number) { return lineOf(capture(), number); }

// tmux counts from 0, so the answer "4 10" becomes row 5, column 11. An unreadable answer gives 0,
// 0, which is no place in the pane.
PanePlace TmuxSession::cursor() {
  std::string place = paneFormat("#{cursor_y} #{cursor_x}");
  PanePlace result;
  std::stringstream in(place);
  if (in >> result.row >> result.column) {
    ++result.row;
    ++result.column;
  } else {
    result = PanePlace{};
  }
  return result;
}

std::string TmuxSession::paneFormat(const std::string& format) {
  return trimmedLine(tmux({"display-message", "-p", "-t", "run", format}).output);
}

bool TmuxSession::waitForText(std::string_view text, std::chrono::milliseconds limit) {
  // Takes a fresh capture at each poll, so text that appears and is overwritten between two polls
  // can be missed.
  return waitUntil([&] { return capture().find(text) != std::string::npos; }, limit);
}

bool TmuxSession::waitForCursor(PanePlace place, std::chrono::milliseconds limit) {
  return waitUntil([&] { return cursor() == place; }, limit);
}

ProgramInPane::ProgramInPane(const ScratchDirectory& directory, const std::string& program, int columns, int rows) {
  // The status file is renamed into place last, after the closing stty, so its existence tells
  // that the modes are recorded too. The pid file is also written under another name and then
  // moved, so a reader does not find it half written.
  const std::filesystem::path& records = records_.path();
  // The inner shell writes its own pid and then becomes the program, so the
  // pid is the program's; the outer shell waits for it and records how it
  // ended, then keeps the pane open.
  std::string script = "cd '" + directory.path().string() + "' || exit 1\n" +
                       "stty -a > '" + (records / "before").string() + "'\n" +
                       "sh -c 'echo $$ > \"$1.tmp\" && mv \"$1.tmp\" \"$1\" && exec \"$0\"' '" + program + "' '" +
                       (records / "pid").string() + "' 2> '" + (records / "stderr").string() + "'\n" +
                       "echo $? > '" + (records / "status.tmp").string() + "'\n" +
                       "stty -a > '" + (records / "after").string() + "'\n" +
                       "mv '" + (records / "status.tmp").string() + "' '" + (records / "status").string() + "'\n" +
                       "exec sleep 3600\n";
  writeFile(records / "run.sh", script);
  // The session starts here, not in an initializer, because its shell needs run.sh on disk. Being
  // declared after records_, it is also destroyed first, which stops the pane before its files are
  // removed.
  session_.emplace("sh '" + (records / "run.sh").string() + "'", columns, rows);
}

std::optional<int> ProgramInPane::pid() {
  const std::filesystem::path file = records_ / "pid";
  if (!waitUntil([&] { return std::filesystem::exists(file); })) return std::nullopt;
  // atoi gives 0 for text that is no number, so such a file counts as having no pid.
  int value = std::atoi(readFile(file).c_str());
  if (value <= 0) return std::nullopt;
  return value;
}

std::optional<int> ProgramInPane::waitForExit(std::chrono::milliseconds limit) {
  const std::filesystem::path file = records_ / "status";
  if (!waitUntil([&] { return std::filesystem::exists(file); }, limit)) return std::nullopt;
  // This is the shell's $?, so a program ended by a signal shows as 128 plus its number: 143 for
  // SIGTERM (15).
  return std::atoi(readFile(file).c_str());
}

// Looks once without waiting, unlike waitForExit().
bool ProgramInPane::ended() const { return std::filesystem::exists(records_ / "status"); }

std::string ProgramInPane::modesBefore() const { return readFile(records_ / "before"); }

std::string ProgramInPane::modesAfter() const { return readFile(records_ / "after"); }

std::string ProgramInPane::modesNow() {
  // Asks tmux for the pane's terminal device and has stty open it, so nothing is typed into the
  // pane and the running program is not disturbed.
  return runTool({"stty", "-a", "-F", session_->paneFormat("#{pane_tty}")}).output;
}

std::string ProgramInPane::errorOutput() const { return readFile(records_ / "stderr"); }

}  // namespace dirlume

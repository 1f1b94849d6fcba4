// Faults a run has to survive: a disk that fills up while the page is
// written, a listing that cannot be read to its end, memory that runs out,
// and the signals that end the program while the form waits for a key or
// while the page is being written. Whatever happens, a page that was there before stays byte for
// byte as it was, and no temporary file is left beside it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/batch_program.h"
#include "support/child_process.h"
#include "support/frame_rows.h"
#include "support/memory_files.h"
#include "support/memory_run.h"
#include "support/pages_in_the_writing.h"
#include "support/small_tmpfs.h"
#include "support/tmux_session.h"

namespace dirlume {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What stood in the page file before the run: not a page at all, with line
// ends and a byte that no page holds, so that any change shows.
const std::string oldPage = "the old page\r\nkept as it was\n\xfe\r\n";

// The listing's two header lines.
const std::string listingHeader = "Files of the week\r\n-----------------\r\n";

// `count` file lines in the listing layout, every fourth with a
// continuation line below it, starting with file number `first`.
std::string listingRows(int count, int first = 1) {
  std::string rows;
  char line[128];
  for (int i = first; i < first + count; ++i) {
    std::snprintf(line, sizeof line, "FILE%04d.ZIP %8d  03-14-96 Door game number %d for the <BBS>\r\n", i % 10000,
                  1000 + i % 90000, i);
    rows += line;
    if (i % 4 == 0) rows += "                               | Needs a FOSSIL driver.\r\n";
  }
  return rows;
}

// ---------------------------------------------------------------------------
// In memory: the failure injected into the page sink or the listing source.

// A typical run of `listing` over the old page.
struct FaultRun : MemoryRun<> {
  explicit FaultRun(const std::string& listing) {
    files.files["files.lst"] = listing;
    files.files["index.htm"] = oldPage;
    files.listingChunkSize = 512;
    answer(formAnswers());
  }
  const SinkRecord& page() { return files.pages["index.htm"]; }
};

const std::string memoryListing = listingHeader + listingRows(40);

// The form rows of a completed run, to compare a failed run's rows with.
std::vector<std::string> formRowsOfACleanRun() {
  FaultRun clean(memoryListing);
  EXPECT_EQ(clean.go(), 0);
  std::vector<std::string> rows;
  for (int row = 1; row <= 13; ++row) rows.push_back(clean.row(row));
  return rows;
}

// The error window on rows 14 to 17 over the form, which stays as it was.
void expectErrorWindow(const FaultRun& run, int row15Column, const std::string& row15, const std::string& row16,
                       const std::vector<std::string>& formRows, const std::string& label) {
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(run.row(row), formRows[row - 1]) << label << ", row " << row;
  EXPECT_EQ(run.row(14), "┌" + frameLine() + "┐") << label;
  EXPECT_EQ(run.row(15), framedRow(row15Column, row15)) << label;
  EXPECT_EQ(run.row(16), row16.empty() ? framedRow(2, "") : framedRow(23, row16)) << label;
  EXPECT_EQ(run.row(17), "└" + frameLine() + "┘") << label;
  EXPECT_EQ(run.display.finishedScreen.cursor, (CursorPlace{19, 1})) << label;
  EXPECT_EQ(run.console.attribute(), 7) << label;
}

TEST(FaultsInMemory, FullDiskAnywhereInThePageEndsWith61AndKeepsTheOldPage) {
  const std::vector<std::string> formRows = formRowsOfACleanRun();
  FaultRun clean(memoryListing);
  ASSERT_EQ(clean.go(), 0);
  const std::size_t pageSize = clean.files.files["index.htm"].size();
  ASSERT_GT(pageSize, 8 * 512U) << "the listing must give a page of many blocks";
  ASSERT_NE(pageSize % 512, 0U) << "the last block must be a partial one, written at closing";

  struct Case {
    const char* name;
    std::optional<std::size_t> acceptedBytes;  // the disk's room; none: full only when committing
  };
  const std::vector<Case> cases = {
      {"within the page head", 100},
      {"among the rows", 4 * 512 + 100},
      {"in the last, partly filled block written at closing", pageSize - 1},
      {"when the page is committed", std::nullopt},
  };
  for (const Case& c : cases) {
    FaultRun run(memoryListing);
    if (c.acceptedBytes) {
      run.files.failWriting("index.htm", {*c.acceptedBytes, diskFull});
    } else {
      run.files.failCommitting("index.htm", diskFull);
    }
    EXPECT_EQ(run.go(), diskFull) << c.name;
    // The disk took exactly what it had room for: the fault struck where meant.
    EXPECT_EQ(run.page().bytes.size(), c.acceptedBytes.value_or(pageSize)) << c.name;
    EXPECT_FALSE(run.page().committed) << c.name;
    EXPECT_FALSE(run.page().open) << c.name << ": the page must be let go before the trap";
    EXPECT_EQ(run.files.files["index.htm"], oldPage) << c.name;
    expectErrorWindow(run, 25, "Error code [ 61 ] has occurred", "Meaning : Your disk is full", formRows, c.name);
  }
}

TEST(FaultsInMemory, ReadErrorInTheListingEndsWith57AndKeepsTheOldPage) {
  const std::vector<std::string> formRows = formRowsOfACleanRun();
  struct Case {
    const char* name;
    std::size_t readableBytes;  // the read that would start here fails
  };
  const std::vector<Case> cases = {
      {"while the header lines are skipped", 10},
      {"in the middle of the rows", memoryListing.size() / 2},
      {"in the last block", memoryListing.size() - 5},
  };
  for (const Case& c : cases) {
    FaultRun run(memoryListing);
    run.files.failReading("files.lst", {c.readableBytes, deviceIoError});
    EXPECT_EQ(run.go(), deviceIoError) << c.name;
    EXPECT_FALSE(run.page().committed) << c.name;
    EXPECT_FALSE(run.page().open) << c.name;
    EXPECT_EQ(run.files.files["index.htm"], oldPage) << c.name;
    expectErrorWindow(run, 20, "Unknown error code [ 57 ] please notify author", "", formRows, c.name);
  }
}

// ---------------------------------------------------------------------------
// The real program, unattended: answers on standard input, the final screen
// on standard output.

TEST(FaultsOfTheRealProgram, FullDiskEndsWith61AndLeavesNoTrace) {
  struct Case {
    const char* name;
    bool pageExists;
  };
  for (const Case& c : {Case{"replacing a page", true}, Case{"creating a page", false}}) {
    ScratchDirectory directory;
    SmallTmpfs disk(directory / "site");
    if (!disk.mounted()) GTEST_SKIP() << "no small tmpfs to fill: " << disk.reason();
    // About 230 bytes of page for each file line: far more than 64 KiB.
    writeFile(directory / "files.lst", listingHeader + listingRows(1200));
    if (c.pageExists) writeFile(directory / "site/index.htm", oldPage);

    BatchProgram run(directory.path(), answerLines(formAnswers("files.lst", "site/index.htm")));
    EXPECT_EQ(run.wait(), std::optional<int>(diskFull)) << c.name;
    EXPECT_EQ(run.screenRow(15), framedRow(25, "Error code [ 61 ] has occurred")) << c.name;
    EXPECT_EQ(run.screenRow(16), framedRow(23, "Meaning : Your disk is full")) << c.name;
    if (c.pageExists) {
      EXPECT_EQ(readFile(directory / "site/index.htm"), oldPage) << c.name;
      EXPECT_EQ(namesIn(directory / "site"), std::vector<std::string>{"index.htm"}) << c.name;
    } else {
      EXPECT_EQ(namesIn(directory / "site"), std::vector<std::string>{}) << c.name;
    }
  }
}

// /proc/self/mem is a regular file whose first bytes (address 0, never
// mapped) cannot be read: the kernel answers EIO, a real read error.
TEST(FaultsOfTheRealProgram, ReadErrorOfTheListingEndsWith57) {
  ScratchDirectory directory;
  writeFile(directory / "index.htm", oldPage);
  std::vector<std::string> answers = formAnswers("/proc/self/mem", "index.htm");
  answers.back() = "0";

  BatchProgram run(directory.path(), answerLines(answers));
  EXPECT_EQ(run.wait(), std::optional<int>(deviceIoError));
  EXPECT_EQ(run.screenRow(15), framedRow(20, "Unknown error code [ 57 ] please notify author"));
  EXPECT_EQ(readFile(directory / "index.htm"), oldPage);
  EXPECT_EQ(directory.hiddenNames(), std::vector<std::string>{});
}

const std::string smallListing = listingHeader + listingRows(3);

// A listing that takes about half a second to convert, many times the
// polling step of the test. Blocks of whole lines are written one after the
// other, so memory holds only one block.
constexpr std::size_t largeListingBytes = std::size_t{96} << 20;

void writeLargeListing(const fs::path& path) {
  std::string block;
  for (int first = 1; block.size() < (std::size_t{1} << 20); first += 100) block += listingRows(100, first);
  std::ofstream out(path, std::ios::binary);
  out << listingHeader;
  for (std::size_t written = 0; written < largeListingBytes; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  ASSERT_TRUE(out.good()) << "cannot write the large listing";
}

// The page file that the process `pid` is writing in `directory`, if any.
std::optional<PageInTheWriting> temporaryPageIn(pid_t pid, const fs::path& directory) {
  std::vector<PageInTheWriting> pages = pagesInTheWriting(pid, directory, ".index.htm.");
  if (pages.empty()) return std::nullopt;
  return pages.front();
}

// Ends a run of the large listing with `signalNumber` while rows are going
// into the temporary file.
void expectSignalWhileWritingRemovesTheTemporaryFile(int signalNumber) {
  ScratchDirectory directory;
  fs::create_directory(directory / "site");
  writeLargeListing(directory / "big.lst");
  writeFile(directory / "site/index.htm", oldPage);

  BatchProgram run(directory.path(), answerLines(formAnswers("big.lst", "site/index.htm")));
  // Wait until rows are going into the temporary file, then end the run.
  std::optional<PageInTheWriting> temporary;
  std::uintmax_t sizeAtSignal = 0;
  ASSERT_TRUE(waitUntil([&] {
    temporary = temporaryPageIn(run.pid(), directory / "site");
    sizeAtSignal = temporary ? temporary->size : 0;
    return sizeAtSignal >= (1U << 20) || !run.running();
  })) << "the temporary page file did not grow";
  ASSERT_TRUE(run.running()) << "the run ended before it could be signalled; the listing is too small";
  ASSERT_EQ(::kill(run.pid(), signalNumber), 0);

  EXPECT_EQ(run.wait(), std::optional<int>(signalNumber == SIGKILL ? -1 : 128 + signalNumber));
  EXPECT_LT(sizeAtSignal, largeListingBytes) << "the signal came after the conversion";
  if (temporary && temporary->named) {
    EXPECT_FALSE(fs::exists(temporary->path)) << temporary->path.string();
  }
  EXPECT_EQ(namesIn(directory / "site"), std::vector<std::string>{"index.htm"});
  EXPECT_EQ(readFile(directory / "site/index.htm"), oldPage);
}

TEST(FaultsOfTheRealProgram, SigtermWhileThePageIsWrittenRemovesTheTemporaryFile) {
  expectSignalWhileWritingRemovesTheTemporaryFile(SIGTERM);
}

// No handler runs for SIGKILL, and none would after a power cut: the page is
// written into a file that has no name until it is complete.
TEST(FaultsOfTheRealProgram, SigkillWhileThePageIsWrittenLeavesNothingButTheOldPage) {
  expectSignalWhileWritingRemovesTheTemporaryFile(SIGKILL);
}

std::string signalName(const ::testing::TestParamInfo<int>& info) {
  if (info.param >= SIGRTMIN && info.param <= SIGRTMAX) return "SIGRTMIN_" + std::to_string(info.param - SIGRTMIN);
  const char* abbreviation = ::sigabbrev_np(info.param);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal" + std::to_string(info.param);
}

// Every signal whose default is to end the process, but the ones a fault of
// the program itself raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
// SIGABRT, SIGSYS), which keep their core dump.
const auto otherEndingSignals = ::testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
                                                  SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX);

class OtherSignalWhileWriting : public ::testing::TestWithParam<int> {};

TEST_P(OtherSignalWhileWriting, RemovesTheTemporaryFileAndEndsWith128PlusTheSignal) {
  expectSignalWhileWritingRemovesTheTemporaryFile(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, OtherSignalWhileWriting, otherEndingSignals, signalName);

// What nohup does for SIGHUP, and a non-interactive shell for SIGINT (and
// SIGQUIT) in a background job: a signal ignored when the program starts
// stays ignored, and the run goes on to its page.
TEST(FaultsOfTheRealProgram, SignalIgnoredAtTheStartStaysIgnored) {
  for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT}) {
    const std::string label = signalName(::testing::TestParamInfo<int>(signalNumber, 0));
    ScratchDirectory directory;
    writeLargeListing(directory / "big.lst");
    writeFile(directory / "index.htm", oldPage);
    std::optional<BatchProgram> run;
    {
      // Only the program starts with the signal ignored.
      struct sigaction ignore {};
      struct sigaction previous {};
      ignore.sa_handler = SIG_IGN;
      ASSERT_EQ(::sigaction(signalNumber, &ignore, &previous), 0);
      run.emplace(directory.path(), answerLines(formAnswers("big.lst", "index.htm")));
      ASSERT_EQ(::sigaction(signalNumber, &previous, nullptr), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return temporaryPageIn(run->pid(), directory.path()).has_value() || !run->running(); }));
    ASSERT_TRUE(run->running()) << label << ": the run ended before it could be signalled";
    ASSERT_EQ(::kill(run->pid(), signalNumber), 0);

    EXPECT_EQ(run->wait(), std::optional<int>(0)) << label;
    EXPECT_NE(readFile(directory / "index.htm"), oldPage) << label;
    EXPECT_EQ(directory.hiddenNames(), std::vector<std::string>{}) << label;
  }
}

// A file-size limit reached while the page is written is a full disk (61),
// not a death by SIGXFSZ, and the old page stays.
TEST(FaultsOfTheRealProgram, FileSizeLimitEndsWith61AndKeepsTheOldPage) {
  ScratchDirectory directory;
  writeFile(directory / "files.lst", listingHeader + listingRows(1200));
  writeFile(directory / "index.htm", oldPage);
  const std::string answers = answerLines(formAnswers("files.lst", "index.htm"));
  writeFile(directory / "answers.txt", answers);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  std::optional<BatchProgram> run;
  {
    // Only the program is started under the limit.
    rlimit limited = previous;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    run.emplace(directory.path(), answers);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);
  }
  EXPECT_EQ(run->wait(), std::optional<int>(diskFull));
  EXPECT_EQ(run->screenRow(15), framedRow(25, "Error code [ 61 ] has occurred"));
  EXPECT_EQ(readFile(directory / "index.htm"), oldPage);
  EXPECT_EQ(directory.hiddenNames(), std::vector<std::string>{});
}

// Where standard output goes in a run that cannot write its screen.
enum class ScreenOutput { pipeWithoutReader, fullDevice, closed };

// The program with its answers from `answers` and its standard output as
// `output` says; what it writes to standard error goes to `errors`. Gives
// the raw wait status.
int runWithBrokenScreen(const fs::path& directory, const std::string& answers, const fs::path& errors,
                        ScreenOutput output = ScreenOutput::pipeWithoutReader) {
  writeFile(directory / "answers.txt", answers);
  const std::string answersName = (directory / "answers.txt").string();
  const std::string errorsName = errors.string();
  const std::string directoryName = directory.string();
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  ::close(pipeEnds[0]);
  pid_t child = ::fork();
  if (child == 0) {
    int in = ::open(answersName.c_str(), O_RDONLY);
    int err = ::open(errorsName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int out = output == ScreenOutput::fullDevice ? ::open("/dev/full", O_WRONLY) : pipeEnds[1];
    if (in < 0 || err < 0 || out < 0 || ::chdir(directoryName.c_str()) != 0) ::_exit(126);
    if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    if (output == ScreenOutput::closed) ::close(STDOUT_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    ::execl(DIRLUME_BINARY, DIRLUME_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return status;
}

int runIntoClosedPipe(const fs::path& directory, const std::string& answers, const fs::path& errors) {
  return runWithBrokenScreen(directory, answers, errors, ScreenOutput::pipeWithoutReader);
}

// A screen that cannot be written once the run is over changes nothing of
// its outcome: the exit status is still the run's own, and the screen's
// failure is one line on standard error.
TEST(FaultsOfTheRealProgram, ScreenThatCannotBeWrittenLeavesTheRunsOwnStatus) {
  struct Output {
    const char* label;
    ScreenOutput output;
  };
  const Output outputs[] = {
      {"a pipe whose reader has gone", ScreenOutput::pipeWithoutReader},
      {"a full device", ScreenOutput::fullDevice},
      {"closed", ScreenOutput::closed},
  };
  struct Run {
    const char* label;
    const char* listing;
    int status;
  };
  const Run runs[] = {{"page made", "files.lst", 0}, {"no such listing", "absent.lst", fileNotFound}};
  const std::string errorLine = "dirlume: the screen could not be written: Device I/O error (error 57)\n";
  for (const Output& output : outputs) {
    for (const Run& run : runs) {
      SCOPED_TRACE(std::string(output.label) + ", " + run.label);
      ScratchDirectory directory;
      writeFile(directory / "files.lst", smallListing);
      writeFile(directory / "index.htm", oldPage);
      const int status = runWithBrokenScreen(directory.path(), answerLines(formAnswers(run.listing, "index.htm")),
                                             directory / "errors.txt", output.output);
      ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
      EXPECT_EQ(WEXITSTATUS(status), run.status);
      EXPECT_EQ(readFile(directory / "errors.txt"), errorLine);
      EXPECT_EQ(readFile(directory / "index.htm") == oldPage, run.status != 0);
      EXPECT_EQ(directory.names(), (std::vector<std::string>{"answers.txt", "errors.txt", "files.lst", "index.htm"}));
    }
  }
}

// A closed output pipe is a write error that is reported, not a silent
// death by SIGPIPE; the page was made before the screen went out.
TEST(FaultsOfTheRealProgram, ClosedOutputPipeIsAWriteErrorNotASilentDeath) {
  ScratchDirectory directory;
  writeFile(directory / "files.lst", smallListing);
  const int status = runIntoClosedPipe(directory.path(), answerLines(formAnswers("files.lst", "index.htm")),
                                       directory / "errors.txt");
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(readFile(directory / "errors.txt"), "");
  EXPECT_TRUE(fs::exists(directory / "index.htm"));
}

// The environment of the child processes started while it lives.
class ChildEnvironment {
 public:
  ChildEnvironment(std::initializer_list<std::pair<const char*, std::string>> variables) {
    for (const auto& [name, value] : variables) {
      names_.push_back(name);
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~ChildEnvironment() {
    for (const char* name : names_) ::unsetenv(name);
  }
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;

 private:
  std::vector<const char*> names_;
};

// The exit status says whether the page was replaced: a signal that comes
// once the new page is in place no longer fails the run, and one that comes
// before still does, with the old page kept.
TEST(FaultsOfTheRealProgram, SignalWhileThePageIsCommittedEndsTheRunAsThePageStands) {
  struct Case {
    const char* moment;
    int signalNumber;
    bool replaced;
  };
  const Case cases[] = {
      {"sync", SIGTERM, false},
      {"renamed", SIGTERM, true},
      {"renamed", SIGHUP, true},
      {"renamed", SIGINT, true},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.moment) + ", signal " + std::to_string(c.signalNumber);
    ScratchDirectory directory;
    writeFile(directory / "files.lst", listingHeader + listingRows(50));
    writeFile(directory / "index.htm", oldPage);
    std::optional<BatchProgram> run;
    {
      ChildEnvironment environment{{"LD_PRELOAD", DIRLUME_SIGNAL_AT_COMMIT},
                                   {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                   {"DIRLUME_TEST_SIGNAL_AT", c.moment},
                                   {"DIRLUME_TEST_SIGNAL", std::to_string(c.signalNumber)}};
      run.emplace(directory.path(), answerLines(formAnswers("files.lst", "index.htm")));
    }
    EXPECT_EQ(run->wait(), std::optional<int>(c.replaced ? 0 : 128 + c.signalNumber)) << label;
    EXPECT_EQ(readFile(directory / "index.htm") == oldPage, !c.replaced) << label;
    EXPECT_EQ(directory.hiddenNames(), std::vector<std::string>{}) << label;
  }
}

// The page's write-back is started every 8 MiB while it is written, each
// step once and in order, so that the sync at commit has little left to do.
TEST(FaultsOfTheRealProgram, WriteBackOfThePageStartsEvery8MiB) {
  constexpr long long step = 8LL << 20;
  ScratchDirectory directory;
  ScratchDirectory records;
  writeFile(directory / "files.lst", listingHeader + listingRows(90000));
  writeFile(directory / "index.htm", oldPage);
  std::optional<BatchProgram> run;
  {
    ChildEnvironment environment{{"LD_PRELOAD", DIRLUME_WRITE_BACK_LOG},
                                 {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                 {"DIRLUME_TEST_WRITE_BACK_LOG", (records / "calls").string()}};
    run.emplace(directory.path(), answerLines(formAnswers("files.lst", "index.htm")));
  }
  ASSERT_EQ(run->wait(), std::optional<int>(0));
  const auto pageSize = static_cast<long long>(fs::file_size(directory / "index.htm"));
  ASSERT_GE(pageSize, 2 * step) << "the page must span more than one step";
  std::string expected;
  for (long long start = 0; start + step <= pageSize; start += step) {
    expected += std::to_string(start) + " " + std::to_string(step) + " 2\n";
  }
  EXPECT_EQ(fs::exists(records / "calls") ? readFile(records / "calls") : "", expected);
}

// Memory that runs out while the site file is read ends the build as every
// other numbered failure does: one line, its number as the exit status, and
// nothing written.
TEST(FaultsOfTheRealProgram, BuildThatRunsOutOfMemoryEndsWith14) {
  constexpr std::size_t largestAllocation = 1 << 20;
  ScratchDirectory directory;
  const std::string comment = "# " + std::string(2 * largestAllocation, 'x') + "\n";
  writeFile(directory / "board.toml",
            comment + "title = \"Board\"\noutput = \"www\"\nlink_prefix = \"f/\"\n"
                      "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\nlisting = \"files.lst\"\n");
  writeFile(directory / "files.lst", smallListing);
  std::optional<ChildProcess> build;
  {
    ChildEnvironment environment{{"LD_PRELOAD", DIRLUME_ALLOCATION_LIMIT},
                                 {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                 {"DIRLUME_TEST_LARGEST_ALLOCATION", std::to_string(largestAllocation)}};
    build.emplace(std::vector<std::string>{DIRLUME_BINARY, "build", "board.toml"},
                  ChildSetup{.input = "/dev/null", .output = {}, .directory = directory.path()});
  }
  EXPECT_EQ(build->wait(), std::optional<int>(outOfStringSpace));
  EXPECT_EQ(build->errors(), "dirlume: Out of string space (error 14)\n");
  EXPECT_EQ(build->output(), "");
  EXPECT_EQ(directory.names(), (std::vector<std::string>{"board.toml", "files.lst"}));
}

// ---------------------------------------------------------------------------
// The real program in a terminal, ended by a signal while the form waits.

class SignalAtTheForm : public ::testing::TestWithParam<int> {};

TEST_P(SignalAtTheForm, EndsWith128PlusTheSignalAndGivesTheTerminalBack) {
  DIRLUME_SKIP_WITHOUT_TMUX();
  const int signalNumber = GetParam();
  ScratchDirectory directory;
  writeFile(directory / "files.lst", smallListing);
  ProgramInPane program(directory, DIRLUME_BINARY);
  ASSERT_TRUE(program.started());
  TmuxSession& pane = program.pane();

  ASSERT_TRUE(pane.waitForCursor({4, 30})) << pane.capture();
  pane.type("files.lst");
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForCursor({5, 30})) << pane.capture();
  pane.type("My page");
  ASSERT_TRUE(pane.waitForCursor({5, 37})) << pane.capture();
  // The program has the terminal raw and its autowrap off while it waits.
  const std::string rawModes = program.modesNow();
  EXPECT_NE(rawModes.find("-icanon"), std::string::npos) << rawModes;
  EXPECT_NE(rawModes.find("-echo "), std::string::npos) << rawModes;
  EXPECT_EQ(pane.paneFormat("#{wrap_flag}"), "0");

  std::optional<int> pid = program.pid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(::kill(*pid, signalNumber), 0);

  EXPECT_EQ(program.waitForExit(), std::optional<int>(128 + signalNumber));
  EXPECT_EQ(program.modesAfter(), program.modesBefore());
  EXPECT_EQ(pane.paneFormat("#{cursor_flag} #{wrap_flag}"), "1 1") << "cursor shown and autowrap on again";
  EXPECT_EQ(directory.names(), std::vector<std::string>{"files.lst"}) << "no page and no temporary file";
  EXPECT_EQ(program.errorOutput(), "");
}


INSTANTIATE_TEST_SUITE_P(Signals, SignalAtTheForm, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT), signalName);
INSTANTIATE_TEST_SUITE_P(OtherSignals, SignalAtTheForm, otherEndingSignals, signalName);

}  // namespace
}  // namespace dirlume

// Whole-board builds against a hostile local user and a careless sysop:
// another user's links and output folder, the lock taken by another user,
// signals ignored by the caller, a build killed outright, and many jobs at
// once where the file system has no unnamed files. The tests of another
// user make one (SecondUser) and are skipped when not run as root.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/board_build.h"
#include "files/posix_board_files.h"
#include "site/site_file.h"
#include "support/child_process.h"
#include "support/pages_in_the_writing.h"
#include "support/sample_board.h"
#include "support/scratch_files.h"
#include "support/second_user.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string footer = "<div align=center><p></p></div>";
const CalendarDate today{2024, 3, 10};

// Every entry below `folder`, hidden ones included, as relative paths.
std::set<std::string> entriesBelow(const fs::path& folder) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries.insert(entry.path().lexically_relative(folder).string());
  }
  return entries;
}

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class HostileBuild : public ::testing::Test {
 protected:
  HostileBuild() {
    // Another user must be able to reach the folders of the test.
    fs::permissions(scratch.path(), fs::perms(0755));
    writeSite("www");
    writeFile(scratch / "utils.lst", "Utilities\r\n" + boardFileLine("ARJ.EXE", 1000, "01-15-96", "Packer"));
    writeFile(scratch / "games.lst", "Games\r\n" + boardFileLine("DOOM.ZIP", 2048, "12-31-93", "Doom"));
  }

  // The sample site, building into `output` (relative to the scratch
  // folder), with `extra` areas after its own.
  void writeSite(const std::string& output, const std::string& extra = {}) {
    std::string site = sampleSiteText;
    site.replace(site.find("\"www\""), 5, "\"" + output + "\"");
    site.append(extra);
    writeFile(scratch / "board.toml", site);
  }

  // Areas big0 ... whose listings are large enough that a build is still
  // writing when a test stops it.
  void addBigAreas(int areas, int lines) {
    std::string big = "Big\r\n";
    for (int line = 0; line < lines; ++line) {
      big += boardFileLine(std::string("F").append(std::to_string(line)).append(".ZIP"), line, "01-15-96", "A file");
    }
    std::string extra;
    for (int area = 0; area < areas; ++area) {
      const std::string name = std::string("big").append(std::to_string(area));
      writeFile(scratch / (name + ".lst"), big);
      extra.append("[[area]]\nname = \"").append(name).append("\"\ntitle = \"Big\"\nlisting = \"").append(name).append(".lst\"\n");
    }
    writeSite("www", extra);
  }

  struct Run {
    int status;
    std::string errors;
  };
  // `dirlume build board.toml ARGUMENTS`, behind `wrapper` (nohup ...).
  Run build(const std::vector<std::string>& arguments = {}) {
    ChildProcess program(command(arguments), {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    const auto status = program.wait();
    return {status.value_or(-2), program.errors()};
  }
  std::vector<std::string> command(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& wrapper = {}) const {
    std::vector<std::string> line = wrapper;
    line.insert(line.end(), {DIRLUME_BINARY, "build", "board.toml"});
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
  }

  ScratchDirectory scratch;
};

TEST_F(HostileBuild, OtherUsersLinksAndFoldersAreRefusedBeforeAnythingIsWritten) {
  SecondUser bob;
  if (!bob.made()) GTEST_SKIP() << bob.whyNot();
  // root's own file, which bob would have the build overwrite.
  fs::create_directory(scratch / "secret");
  fs::permissions(scratch / "secret", fs::perms(0700));
  const fs::path keep = scratch / "secret/keep.txt";
  writeFile(keep, "root's own file");
  // A sticky folder that everyone may write to, like /tmp.
  fs::create_directory(scratch / "shared");
  fs::permissions(scratch / "shared", fs::perms(01777));

  // Folders of root's that bob may write in for a moment, and then not.
  auto plantInRootsFolder = [&](const std::string& folder, const std::function<int()>& plant) {
    fs::create_directory(scratch / folder);
    fs::permissions(scratch / folder, fs::perms(0777));
    const int planted = bob.run(plant);
    fs::permissions(scratch / folder, fs::perms(0755));
    return planted;
  };
  auto bobsLink = [&](const fs::path& target, const fs::path& link) {
    return bob.run([=] { return ::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1; });
  };

  struct Case {
    const char* what;
    std::string output;
    std::function<int()> plant;
  };
  const Case cases[] = {
      {"bob's folder in a sticky folder, its index a link to root's file", "shared/bobwww",
       [&] {
         return bob.run([&] {
           const std::string folder = (scratch / "shared/bobwww").string();
           if (::mkdir(folder.c_str(), 0755) != 0) return 1;
           return ::symlink(keep.c_str(), (folder + "/index.html").c_str()) == 0 ? 0 : 2;
         });
       }},
      {"bob's link as the index in root's folder", "rootwww",
       [&] { return plantInRootsFolder("rootwww", [&] { return ::symlink(keep.c_str(), (scratch / "rootwww/index.html").c_str()); }); }},
      {"bob's link as the state file in root's folder", "rootstate",
       [&] {
         return plantInRootsFolder("rootstate",
                                   [&] { return ::symlink(keep.c_str(), (scratch / "rootstate/.dirlume-state").c_str()); });
       }},
      {"bob's link as the output folder", "shared/bobout",
       [&] {
         fs::create_directory(scratch / "rootout");
         return bobsLink(scratch / "rootout", scratch / "shared/bobout");
       }},
      {"bob's link on the way to the output folder", "shared/bobvia/www",
       [&] {
         fs::create_directory(scratch / "rootvia");
         return bobsLink(scratch / "rootvia", scratch / "shared/bobvia");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.plant(), 0);
    writeSite(c.output);
    const std::set<std::string> before = entriesBelow(scratch.path());
    const Run run = build();
    EXPECT_EQ(run.status, 75);
    EXPECT_NE(run.errors.find("Path/File access error (error 75)"), std::string::npos) << run.errors;
    EXPECT_EQ(entriesBelow(scratch.path()), before) << "nothing written";
    EXPECT_EQ(readFile(keep), "root's own file");
  }

  // root's own link to a folder of root's is followed as ever.
  fs::create_directory(scratch / "rootreal");
  fs::create_directory_symlink(scratch / "rootreal", scratch / "shared/rootlink");
  writeSite("shared/rootlink");
  EXPECT_EQ(build().status, 0);
  EXPECT_TRUE(fs::exists(scratch / "rootreal/index.html"));
}

// A process of `user` holding a read lock on `file`, opened for reading
// only; it says "held" once it has the lock.
ChildProcess readLockAs(const SecondUser& user, const fs::path& file) {
  return ChildProcess::calling([&user, file] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid()) != 0 || ::setuid(user.uid()) != 0) return 1;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) return 2;
    std::printf("held\n");
    std::fflush(stdout);
    ::pause();
    return 0;
  });
}

TEST_F(HostileBuild, AnotherUserCannotStallTheBuildAndWaitGivesUp) {
  SecondUser bob;
  if (!bob.made()) GTEST_SKIP() << bob.whyNot();
  // The lock file as a build before this one left it: anyone could read it.
  fs::create_directory(scratch / "www");
  const fs::path lock = scratch / "www/.dirlume.lock";
  writeFile(lock, "");
  fs::permissions(lock, fs::perms(0644));

  // bob takes the two locks a reader may take: a shared flock and a record
  // lock for reading.
  ChildProcess flocked(bob.command({"flock", "--shared", lock.string(), "-c", "echo held; exec sleep 60"}));
  ChildProcess recordLocked = readLockAs(bob, lock);
  ASSERT_TRUE(waitUntil([&] { return flocked.output() == "held\n" && recordLocked.output() == "held\n"; }))
      << flocked.errors() << recordLocked.errors();

  // The record lock holds the build up: it says so, and gives up in time.
  const auto started = std::chrono::steady_clock::now();
  const Run gaveUp = build({"--wait", "1"});
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(gaveUp.status, 4);
  EXPECT_EQ(gaveUp.errors,
            "dirlume: waiting for the other build of www\n"
            "dirlume: gave up waiting for the other build of www after 1 second (--wait); nothing was built\n");
  EXPECT_EQ(namesIn(scratch / "www"), std::vector<std::string>{".dirlume.lock"});

  // The flock is no lock of the build's at all, and from now on bob cannot
  // open the lock file to take any.
  recordLocked.kill();
  EXPECT_EQ(build({"--wait", "5"}).status, 0);
  EXPECT_TRUE(fs::exists(scratch / "www/index.html"));
  EXPECT_EQ(modeOf(lock), 0600u);
  EXPECT_EQ(bob.run([&] { return ::open(lock.c_str(), O_RDONLY | O_CLOEXEC) < 0 && errno == EACCES ? 0 : 1; }), 0);
  flocked.kill();
}

TEST_F(HostileBuild, SignalsIgnoredByTheCallerStayIgnored) {
  addBigAreas(4, 150000);
  ASSERT_EQ(build().status, 0);
  struct Case {
    const char* what;
    std::vector<std::string> wrapper;
    int signalNumber;
  };
  const std::string ignoreInterrupts = "trap '' INT QUIT; exec \"$@\"";
  const Case cases[] = {
      {"nohup, SIGHUP", {"nohup"}, SIGHUP},
      {"a script's background job, SIGINT", {"sh", "-c", ignoreInterrupts, "sh"}, SIGINT},
      {"a script's background job, SIGQUIT", {"sh", "-c", ignoreInterrupts, "sh"}, SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildProcess program(command({"--force", "--jobs", "2"}, c.wrapper),
                         {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    ASSERT_TRUE(waitUntil([&] { return !pagesInTheWriting(program.pid(), scratch / "www", ".big").empty(); }));
    ::kill(program.pid(), c.signalNumber);
    EXPECT_EQ(program.wait(), std::optional<int>(0)) << program.errors();
    EXPECT_EQ(hiddenNamesIn(scratch / "www"), (std::vector<std::string>{".dirlume-state", ".dirlume.lock"}));
    for (int area = 0; area < 4; ++area) {
      EXPECT_TRUE(readFile(scratch / "www" / ("big" + std::to_string(area) + ".html")).ends_with(footer)) << area;
    }
  }
}

TEST_F(HostileBuild, BuildKilledOutrightLeavesHiddenFilesThatTheNextBuildRemoves) {
  addBigAreas(4, 150000);
  ASSERT_EQ(build().status, 0);
  const std::string unrelated = ".big0.html.backup.1";
  writeFile(scratch / "www" / unrelated, "the sysop's");
  // The build writes under hidden names from the start, as where the file
  // system has no unnamed files, and is killed in the middle.
  ChildProcess killed = ChildProcess::calling(
      [] {
        const Site site = readSiteFile("board.toml");
        PosixBoardFiles files({.unnamedTemporaries = false});
        const auto lock = lockBoard(files, site, {});
        buildBoard({site, files, today, 2, true, nullptr, nullptr});
        return 0;
      },
      {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  ASSERT_TRUE(waitUntil([&] {
    for (const PageInTheWriting& page : pagesInTheWriting(killed.pid(), scratch / "www", ".big")) {
      if (page.named && page.size > 0 && page.path.filename() != unrelated) return true;
    }
    return false;
  }));
  ::kill(killed.pid(), SIGKILL);
  killed.wait();
  std::vector<std::string> left = hiddenNamesIn(scratch / "www");
  ASSERT_GT(left.size(), 4u) << "the kill left hidden page copies";

  EXPECT_EQ(build().status, 0);
  EXPECT_EQ(hiddenNamesIn(scratch / "www"),
            (std::vector<std::string>{".big0.html.backup.1", ".dirlume-state", ".dirlume.lock"}));
  EXPECT_EQ(readFile(scratch / "www" / unrelated), "the sysop's");
}

// Board files that hand everything but their jobs' files to `files`; the
// wrappers below change only how a job writes.
class ForwardingBoardFiles : public BoardFiles {
 public:
  explicit ForwardingBoardFiles(BoardFiles& files) : files_(files) {}
  std::optional<FileTime> fileTime(const std::string& path) override { return files_.fileTime(path); }
  void makeFolder(const std::string& path) override { files_.makeFolder(path); }
  void refuseForeignLinks(const std::string& path) override { files_.refuseForeignLinks(path); }
  std::unique_ptr<ByteSource> openFile(const std::string& path) override { return files_.openFile(path); }
  std::unique_ptr<BuildLock> lockFolder(const std::string& folder, const LockWait& wait) override {
    return files_.lockFolder(folder, wait);
  }
  void removeLeftovers(const std::string& folder, const std::vector<std::string>& names) override {
    files_.removeLeftovers(folder, names);
  }
  void removeFilesNamed(const std::string& folder, const std::function<bool(std::string_view)>& stale) override {
    files_.removeFilesNamed(folder, stale);
  }
  void settleRemovals() noexcept override { files_.settleRemovals(); }

 protected:
  BoardFiles& files_;
};

// The real board files, whose process is killed outright (SIGKILL, as a
// power cut ends it) at a moment of the committer's: when the first output
// a worker finished comes to be synced, before anything of it is in place,
// or just after its rename.
enum class CrashMoment { beforeSync, afterRename };

class CrashingCommits final : public ForwardingBoardFiles {
 public:
  CrashingCommits(BoardFiles& files, CrashMoment moment) : ForwardingBoardFiles(files), moment_(moment) {}
  std::unique_ptr<FileSystem> jobFiles() override { return files_.jobFiles(); }
  std::unique_ptr<FileSystem> jobFiles(OutputHandover handover) override {
    return files_.jobFiles([this, handover](std::unique_ptr<PendingOutput> output) {
      handover(std::make_unique<Crashing>(std::move(output), moment_));
    });
  }
  void syncFolder(const std::string& folder) override { files_.syncFolder(folder); }

 private:
  class Crashing final : public PendingOutput {
   public:
    Crashing(std::unique_ptr<PendingOutput> output, CrashMoment moment) : output_(std::move(output)), moment_(moment) {}
    void makeDurable() override {
      if (moment_ == CrashMoment::beforeSync) ::kill(::getpid(), SIGKILL);
      output_->makeDurable();
    }
    void place() override {
      output_->place();
      if (moment_ == CrashMoment::afterRename) ::kill(::getpid(), SIGKILL);
    }
    const std::string& folder() const override { return output_->folder(); }

   private:
    std::unique_ptr<PendingOutput> output_;
    CrashMoment moment_;
  };

  CrashMoment moment_;
};

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

// Whether the file is there or its temporary file is unnamed or hidden, a
// crash while the committer has a worker's output leaves each file the old
// one or the new one, complete, and the next build takes its leftovers away.
TEST_F(HostileBuild, CrashBetweenAWorkersWriteAndTheCommittersRenameLeavesTheOldFile) {
  addBigAreas(3, 20000);
  ASSERT_EQ(build().status, 0);
  struct Case {
    CrashMoment moment;
    bool unnamedTemporaries;
    std::size_t replaced;  // files of the output folder in place of the old ones
  };
  const Case cases[] = {
      {CrashMoment::beforeSync, true, 0},
      {CrashMoment::beforeSync, false, 0},
      {CrashMoment::afterRename, true, 1},
      {CrashMoment::afterRename, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.moment == CrashMoment::beforeSync ? "before the sync" : "after the rename") +
                 (c.unnamedTemporaries ? ", unnamed" : ", hidden"));
    // The files of the board, not the hidden ones of the build.
    const auto boardNames = [&] {
      std::vector<std::string> names = namesIn(scratch / "www");
      std::erase_if(names, [](const std::string& name) { return name.starts_with('.'); });
      return names;
    };
    std::map<std::string, ino_t> before;
    for (const std::string& name : boardNames()) before[name] = inodeOf(scratch / "www" / name);
    ChildProcess crashed = ChildProcess::calling(
        [&] {
          const Site site = readSiteFile("board.toml");
          PosixBoardFiles files({.unnamedTemporaries = c.unnamedTemporaries});
          CrashingCommits crashing(files, c.moment);
          const auto lock = lockBoard(crashing, site, {});
          buildBoard({site, crashing, today, 1, true, nullptr, nullptr});
          return 0;
        },
        {.input = "/dev/null", .output = {}, .directory = scratch.path()});
    EXPECT_EQ(crashed.wait(), std::optional<int>(-1));
    std::size_t replaced = 0;
    for (const std::string& name : boardNames()) {
      ASSERT_TRUE(before.contains(name)) << name;
      if (inodeOf(scratch / "www" / name) != before[name]) ++replaced;
      if (name.ends_with(".html")) {
        EXPECT_TRUE(readFile(scratch / "www" / name).ends_with(footer)) << name;
      }
    }
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(boardNames().size(), before.size());
    // Unnamed files leave nothing behind, whatever ends the process.
    if (c.unnamedTemporaries) {
      EXPECT_EQ(hiddenNamesIn(scratch / "www"), (std::vector<std::string>{".dirlume-state", ".dirlume.lock"}));
    }

    ASSERT_EQ(build().status, 0);
    EXPECT_EQ(hiddenNamesIn(scratch / "www"), (std::vector<std::string>{".dirlume-state", ".dirlume.lock"}));
  }
}

// The real board files, whose jobs all wait, once their outputs are open,
// until every job has its outputs open: as many temporary files at once as
// the build can have.
class EveryJobAtOnce final : public ForwardingBoardFiles {
 public:
  EveryJobAtOnce(BoardFiles& files, int jobs) : ForwardingBoardFiles(files), jobs_(jobs) {}
  std::unique_ptr<FileSystem> jobFiles() override { return std::make_unique<Job>(files_.jobFiles(), *this); }
  // How many jobs gave up waiting for the others.
  int tiredOfWaiting() const { return tiredOfWaiting_; }

 private:
  class Job final : public FileSystem {
   public:
    Job(std::unique_ptr<FileSystem> files, EveryJobAtOnce& board) : files_(std::move(files)), board_(board) {}
    std::unique_ptr<ByteSink> createOutput(const std::string& name) override { return files_->createOutput(name); }
    // The outputs of an area are created before its listing is opened.
    std::unique_ptr<ByteSource> openListing(const std::string& name) override {
      ++board_.arrived_;
      if (!waitUntil([&] { return board_.arrived_ >= board_.jobs_; }, 10s)) ++board_.tiredOfWaiting_;
      return files_->openListing(name);
    }

   private:
    std::unique_ptr<FileSystem> files_;
    EveryJobAtOnce& board_;
  };

  int jobs_;
  std::atomic<int> arrived_{0};
  std::atomic<int> tiredOfWaiting_{0};
};

TEST_F(HostileBuild, ManyJobsAtOnceWithoutUnnamedFiles) {
  constexpr int jobs = 128;
  std::string extra;
  for (int area = 0; area < jobs; ++area) {
    const std::string name = std::string("a").append(std::to_string(area));
    writeFile(scratch / (name + ".lst"), "Area\r\n" + boardFileLine("F.ZIP", area, "01-15-96", "A file"));
    extra.append("[[area]]\nname = \"").append(name).append("\"\ntitle = \"A\"\nlisting = \"").append(name).append(".lst\"\n");
  }
  writeSite("www", extra);
  const Site site = readSiteFile(scratch / "board.toml");
  PosixBoardFiles disk({.unnamedTemporaries = false});
  EveryJobAtOnce files(disk, jobs);
  BuildReport report;
  {
    const auto lock = lockBoard(files, site, {});
    report = buildBoard({site, files, today, jobs, false, nullptr, nullptr});
  }
  EXPECT_EQ(files.tiredOfWaiting(), 0) << "every job had both its outputs open at once";
  EXPECT_EQ(buildExitStatus(report), 0);
  for (const AreaResult& area : report.areas) EXPECT_EQ(area.outcome, AreaOutcome::written) << area.subject;
  EXPECT_EQ(hiddenNamesIn(scratch / "www"), (std::vector<std::string>{".dirlume-state", ".dirlume.lock"}));

  // And the program itself takes as many jobs.
  EXPECT_EQ(build({"--force", "--jobs", "128"}).status, 0);
}

// The files of this process open on something under `folder` whose last
// name has gone.
int openButRemovedBelow(const fs::path& folder) {
  const std::string prefix = fs::canonical(folder).string() + "/";
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code unreadable;
    const std::string target = fs::read_symlink(entry.path(), unreadable).string();
    if (target.starts_with(prefix) && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

// The real board files, noting when the build waits for the old files it
// replaced and how many are still open once it has.
class SettleWatch final : public ForwardingBoardFiles {
 public:
  SettleWatch(BoardFiles& files, fs::path folder) : ForwardingBoardFiles(files), folder_(std::move(folder)) {}
  std::unique_ptr<FileSystem> jobFiles() override { return files_.jobFiles(); }
  std::unique_ptr<FileSystem> jobFiles(OutputHandover handover) override { return files_.jobFiles(std::move(handover)); }
  void syncFolder(const std::string& folder) override { files_.syncFolder(folder); }
  void settleRemovals() noexcept override {
    files_.settleRemovals();
    ++settled;
    openOnceSettled = openButRemovedBelow(folder_);
  }
  int settled = 0;
  int openOnceSettled = -1;

 private:
  fs::path folder_;
};

// The old files a build replaced are let go off its committers' path, but
// before the build returns: then every one of them is freed.
TEST_F(HostileBuild, ABuildReturnsOnlyOnceTheFilesItReplacedAreLetGo) {
  addBigAreas(6, 20000);
  const Site site = readSiteFile(scratch / "board.toml");
  PosixBoardFiles disk;
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE(build == 0 ? "the first build" : "a build over it");
    SettleWatch files(disk, scratch / "www");
    const auto lock = lockBoard(files, site, {});
    const BuildReport report = buildBoard({site, files, today, 4, true, nullptr, nullptr});
    ASSERT_EQ(buildExitStatus(report), 0);
    EXPECT_EQ(files.settled, 1);
    EXPECT_EQ(files.openOnceSettled, 0);
    EXPECT_EQ(openButRemovedBelow(scratch / "www"), 0);
  }
  EXPECT_EQ(hiddenNamesIn(scratch / "www"), (std::vector<std::string>{".dirlume-state", ".dirlume.lock"}));
}

}  // namespace
}  // namespace dirlume

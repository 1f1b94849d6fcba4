// The real file layer against real files, each test in a fresh directory
// that is also the current directory.
#include "files/posix_file_system.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/old_file_removal.h"
#include "system/exit_actions.h"
#include "errors/run_error.h"
#include "support/child_process.h"
#include "support/memory_files.h"
#include "support/raised_error.h"
#include "support/scratch_files.h"
#include "support/small_tmpfs.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t blockSize = 64 * 1024;

// Every entry below `directory`, hidden ones included, as relative paths.
std::set<std::string> entriesBelow(const std::string& directory) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    entries.insert(entry.path().lexically_relative(directory).string());
  }
  return entries;
}

mode_t permissionsOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Bytes with line ends, code page 437 letters and every other byte value.
std::string pageBytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

void writeInBlocks(ByteSink& sink, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
    sink.write(bytes.data() + at, std::min(blockSize, bytes.size() - at));
  }
}

// Each test works in a scratch directory of its own as the current directory.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDirectory_ = fs::current_path();
    fs::current_path(directory_.path());
    previousUmask_ = ::umask(022);
  }

  void TearDown() override {
    ::umask(previousUmask_);
    fs::current_path(previousDirectory_);
  }

  PosixFileSystem files;

 private:
  ScratchDirectory directory_;
  fs::path previousDirectory_;
  mode_t previousUmask_ = 0;
};

TEST_F(PosixFileSystemTest, NewPageHoldsExactlyTheBytesUnderTheNameAsTyped) {
  // Neither upper-cased nor cut to a short name form.
  const std::string name = "My listing.page.html";
  const std::string bytes = pageBytes(3 * blockSize + 123);
  auto sink = files.createOutput(name);
  writeInBlocks(*sink, bytes);
  sink->commit();
  sink.reset();

  EXPECT_EQ(entriesBelow("."), std::set<std::string>{name});
  EXPECT_EQ(readFile(name), bytes);
  EXPECT_EQ(permissionsOf(name), 0644u) << "0666 less the umask 022";
}

TEST_F(PosixFileSystemTest, ReplacedPageHoldsOnlyTheNewBytesAndKeepsItsModeAndOwner) {
  writeFile("page.html", std::string(5000, 'o'));
  ASSERT_EQ(::chmod("page.html", 0604), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("page.html", 1234, 5678), 0);
  }

  auto sink = files.createOutput("page.html");
  sink->write("new\r\n", 5);
  sink->commit();

  EXPECT_EQ(readFile("page.html"), "new\r\n");
  EXPECT_EQ(permissionsOf("page.html"), 0604u);
  if (root) {
    struct stat info {};
    ASSERT_EQ(::stat("page.html", &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
  }
}

// The value of the extended attribute `name` of `path`; empty when it has none.
std::string attributeOf(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
  return value;
}

// An access ACL in the form the kernel keeps it as system.posix_acl_access:
// the owner rw-, user `user` r--, the owning group r--, mask r--, others ---.
std::string accessAclFor(std::uint32_t user) {
  constexpr std::uint32_t undefinedId = 0xffffffff;
  std::string acl;
  auto put = [&](auto value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    acl.append(bytes, sizeof value);
  };
  auto entry = [&](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
    put(tag);
    put(permissions);
    put(id);
  };
  put(std::uint32_t{2});  // the version
  entry(0x01, 6, undefinedId);
  entry(0x02, 4, user);
  entry(0x04, 4, undefinedId);
  entry(0x10, 4, undefinedId);
  entry(0x20, 0, undefinedId);
  return acl;
}

TEST_F(PosixFileSystemTest, ReplacedPageKeepsItsAccessAclAndExtendedAttributes) {
  const std::string userValue("mirror of area 3\0\xff", 18);
  const std::string acl = accessAclFor(1234);
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "hidden name");
    writeFile("page.html", "old page");
    ASSERT_EQ(::chmod("page.html", 0640), 0);
    if (::setxattr("page.html", "user.dirlume_test", userValue.data(), userValue.size(), 0) != 0) {
      GTEST_SKIP() << "this file system takes no user attributes: " << std::strerror(errno);
    }
    const bool aclSet = ::setxattr("page.html", "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;

    PosixFileSystem own({.unnamedTemporaries = unnamed});
    auto sink = own.createOutput("page.html");
    sink->write("new page", 8);
    sink->commit();

    EXPECT_EQ(readFile("page.html"), "new page");
    EXPECT_EQ(attributeOf("page.html", "user.dirlume_test"), userValue);
    EXPECT_EQ(permissionsOf("page.html"), 0640u);
    if (aclSet) {
      EXPECT_EQ(attributeOf("page.html", "system.posix_acl_access"), acl);
    } else {
      ADD_FAILURE() << "no ACL could be set for the test: " << std::strerror(errno);
    }
    // A new page takes nothing of the page it replaced before.
    fs::remove("page.html");
    auto fresh = own.createOutput("page.html");
    fresh->commit();
    EXPECT_EQ(attributeOf("page.html", "user.dirlume_test"), "");
    fs::remove("page.html");
  }
}

// Where the file system has no unnamed files, the page is written under a
// hidden name beside it.
TEST_F(PosixFileSystemTest, WritesToAHiddenFileBesideThePageUntilCommit) {
  fs::create_directory("site");
  writeFile("site/page.html", "old page");
  PosixFileSystem named({.unnamedTemporaries = false});

  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "dropped");
    auto sink = named.createOutput("site/page.html");
    sink->write("new page", 8);

    std::set<std::string> whileWriting = entriesBelow("site");
    ASSERT_EQ(whileWriting.size(), 2u);
    whileWriting.erase("page.html");
    ASSERT_EQ(whileWriting.size(), 1u) << "the page itself is still there";
    EXPECT_EQ(whileWriting.begin()->rfind(".page.html.", 0), 0u) << *whileWriting.begin();
    EXPECT_EQ(readFile("site/page.html"), "old page");

    if (commit) sink->commit();
    sink.reset();
    EXPECT_EQ(entriesBelow("site"), std::set<std::string>{"page.html"});
    EXPECT_EQ(readFile("site/page.html"), commit ? "new page" : "old page");
  }
}

// An unnamed file has nothing to leave behind, however the process ends:
// until commit there is no name of it in any directory.
TEST_F(PosixFileSystemTest, UnfinishedPageHasNoNameUntilCommit) {
  fs::create_directory("site");
  for (bool pageExists : {true, false}) {
    for (bool commit : {false, true}) {
      SCOPED_TRACE(std::string(pageExists ? "replacing, " : "creating, ") + (commit ? "committed" : "dropped"));
      fs::remove("site/page.html");
      if (pageExists) writeFile("site/page.html", "old page");
      const std::set<std::string> before = entriesBelow("site");
      auto sink = files.createOutput("site/page.html");
      writeInBlocks(*sink, pageBytes(2 * blockSize));

      EXPECT_EQ(entriesBelow("site"), before);
      if (commit) sink->commit();
      sink.reset();
      EXPECT_EQ(entriesBelow("site"), commit ? std::set<std::string>{"page.html"} : before);
      if (commit || pageExists) {
        EXPECT_EQ(readFile("site/page.html"), commit ? pageBytes(2 * blockSize) : "old page");
      }
    }
  }
}

TEST_F(PosixFileSystemTest, KilledRunLeavesNoTemporaryFile) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "hidden name");
    PosixFileSystem own({.unnamedTemporaries = unnamed});
    auto sink = own.createOutput("page.html");
    sink->write("half", 4);
    // What the signal handler does when the process is killed.
    exitActions::runAll();
    EXPECT_TRUE(entriesBelow(".").empty());
  }
}

TEST_F(PosixFileSystemTest, KilledRunLeavesNoTemporaryFileOfPagesWrittenAtOnce) {
  // A parallel build: every thread has its page open at the same moment
  // when the process is killed, and each page has its own file system, one
  // that names its files from the start.
  constexpr int threadCount = 12;
  std::barrier allOpen(threadCount + 1);
  std::barrier killed(threadCount + 1);
  std::vector<std::thread> threads;
  for (int i = 0; i < threadCount; ++i) {
    threads.emplace_back([&, i] {
      PosixFileSystem own({.unnamedTemporaries = false});
      auto sink = own.createOutput("page" + std::to_string(i) + ".html");
      sink->write("half", 4);
      allOpen.arrive_and_wait();
      killed.arrive_and_wait();
    });
  }
  allOpen.arrive_and_wait();
  ASSERT_EQ(entriesBelow(".").size(), static_cast<std::size_t>(threadCount));
  // What the signal handler does when the process is killed.
  exitActions::runAll();
  const std::set<std::string> left = entriesBelow(".");
  killed.arrive_and_wait();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(left, std::set<std::string>{});
}

TEST_F(PosixFileSystemTest, AnyNumberOfHiddenFilesAtOnceAreWrittenAndRemovedOnASignal) {
  // Far more than a build of few jobs has open: the hidden names of 128
  // jobs, each writing its page and its list, and more.
  constexpr int pageCount = 300;
  PosixFileSystem own({.unnamedTemporaries = false});
  std::vector<std::unique_ptr<ByteSink>> sinks;
  for (int i = 0; i < pageCount; ++i) {
    ASSERT_EQ(errorOf([&] { sinks.push_back(own.createOutput("page" + std::to_string(i) + ".html")); }), 0) << i;
    sinks.back()->write("half", 4);
  }
  EXPECT_EQ(entriesBelow(".").size(), static_cast<std::size_t>(pageCount));
  // What the signal handler does when the process is killed.
  exitActions::runAll();
  EXPECT_EQ(entriesBelow("."), std::set<std::string>{});
  sinks.clear();
  // The places are free again, and the pages commit as ever.
  for (int i = 0; i < pageCount; ++i) sinks.push_back(own.createOutput("page" + std::to_string(i) + ".html"));
  for (auto& sink : sinks) sink->commit();
  EXPECT_EQ(entriesBelow(".").size(), static_cast<std::size_t>(pageCount));
}

TEST_F(PosixFileSystemTest, PagesWrittenAtOnceFromManyThreadsAreEachComplete) {
  // More pages than are ever open at once, so that released places are
  // taken again.
  constexpr int threadCount = 16;
  constexpr int pagesEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([t] {
      PosixFileSystem own;
      for (int p = 0; p < pagesEach; ++p) {
        const std::string name = "page" + std::to_string(t) + "-" + std::to_string(p) + ".html";
        auto sink = own.createOutput(name);
        sink->write(name.data(), name.size());
        // Every other page is dropped unfinished.
        if (p % 2 == 0) sink->commit();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> expected;
  for (int t = 0; t < threadCount; ++t) {
    for (int p = 0; p < pagesEach; p += 2) expected.insert("page" + std::to_string(t) + "-" + std::to_string(p) + ".html");
  }
  EXPECT_EQ(entriesBelow("."), expected);
  for (const std::string& name : expected) EXPECT_EQ(readFile(name), name);
}

TEST_F(PosixFileSystemTest, SymbolicLinkIsReplacedThroughToTheFileItNames) {
  fs::create_directory("real");
  fs::create_directory("links");
  // Relative to the link's own directory, not to the current one.
  fs::create_symlink("../real/page.html", "links/page.html");

  for (bool unnamed : {true, false}) {
    for (bool targetExists : {true, false}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed file, " : "hidden name, ") +
                   (targetExists ? "existing target" : "dangling link"));
      fs::remove("real/page.html");
      if (targetExists) writeFile("real/page.html", "old page, longer than the new");

      PosixFileSystem own({.unnamedTemporaries = unnamed});
      auto sink = own.createOutput("links/page.html");
      sink->write("new", 3);
      if (!unnamed) {
        EXPECT_EQ(entriesBelow("real").size(), targetExists ? 2u : 1u) << "the temporary file lies beside the real file";
      }
      EXPECT_EQ(entriesBelow("links"), std::set<std::string>{"page.html"});
      sink->commit();

      EXPECT_TRUE(fs::is_symlink("links/page.html"));
      EXPECT_EQ(entriesBelow("links"), std::set<std::string>{"page.html"});
      EXPECT_EQ(entriesBelow("real"), std::set<std::string>{"page.html"});
      EXPECT_EQ(readFile("real/page.html"), "new");
    }
  }
}

// A file that is only ever created: whatever has its name stays as it is,
// whether it was there at the start or came while the file was written, a
// link included, and the link's target is neither made nor changed.
TEST_F(PosixFileSystemTest, FileCreatedOnlyNeverTakesTheNameFromAnything) {
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const std::vector<Case> cases = {
      {"a file", [] { writeFile("site.toml", "theirs"); }},
      {"a link to a file", [] {
         writeFile("target", "theirs");
         fs::create_symlink("target", "site.toml");
       }},
      {"a link that leads nowhere", [] { fs::create_symlink("target", "site.toml"); }},
  };
  for (bool unnamed : {true, false}) {
    PosixFileSystem own({.unnamedTemporaries = unnamed, .replaceExisting = false});
    for (const Case& c : cases) {
      for (bool meanwhile : {false, true}) {
        SCOPED_TRACE(std::string(unnamed ? "unnamed file, " : "hidden name, ") + c.what +
                     (meanwhile ? " planted while writing" : " there before"));
        fs::remove("site.toml");
        fs::remove("target");
        if (!meanwhile) {
          c.plant();
          const std::set<std::string> planted = entriesBelow(".");
          EXPECT_NE(errorOf([&] { own.createOutput("site.toml"); }), 0);
          EXPECT_EQ(entriesBelow("."), planted);
        } else {
          auto sink = own.createOutput("site.toml");
          sink->write("ours", 4);
          c.plant();
          std::set<std::string> planted = entriesBelow(".");
          std::erase_if(planted, [](const std::string& name) { return name.starts_with('.'); });
          EXPECT_NE(errorOf([&] { sink->commit(); }), 0);
          sink.reset();
          EXPECT_EQ(entriesBelow("."), planted) << "no temporary file is left either";
        }
        // Through the link, if it leads anywhere.
        if (fs::exists("site.toml")) {
          EXPECT_EQ(readFile("site.toml"), "theirs");
        }
      }
    }
    fs::remove("site.toml");
    fs::remove("target");
    auto sink = own.createOutput("site.toml");
    sink->write("ours", 4);
    sink->commit();
    sink.reset();
    EXPECT_EQ(entriesBelow("."), std::set<std::string>{"site.toml"});
    EXPECT_EQ(readFile("site.toml"), "ours");
  }
}

// Makes the symbolic link `link` to `target` as the user `uid` (from a child
// process, so that the test itself stays root); false if it could not.
bool linkAsUser(uid_t uid, gid_t gid, const std::string& target, const std::string& link) {
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(1);
    ::_exit(::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 2);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(PosixFileSystemTest, LinkInAStickySharedFolderIsFollowedOnlyWhereTheKernelWouldFollowIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "there is no user nobody to plant the link";
  const uid_t other = nobody->pw_uid;
  const gid_t otherGroup = nobody->pw_gid;
  // The other user must be able to reach the shared folders.
  ASSERT_EQ(::chmod(".", 0755), 0);
  fs::create_directory("mine");
  writeFile("mine/secret.conf", "root's own file");
  ASSERT_EQ(::chmod("mine/secret.conf", 0600), 0);

  struct Case {
    const char* label;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool targetExists;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link to root's file", 01777, 0, other, true, false},
      {"another user's dangling link", 01777, 0, other, false, false},
      {"the running user's own link", 01777, 0, 0, true, true},
      {"a link of the folder's owner", 01777, other, other, true, true},
      {"a shared folder that is not sticky", 0777, 0, other, true, true},
  };
  int folderNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string folder = "shared" + std::to_string(++folderNumber);
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const std::string target = fs::absolute(c.targetExists ? "mine/secret.conf" : "mine/created.conf").string();
    const std::string page = folder + "/index.htm";
    if (c.linkOwner == 0) {
      fs::create_symlink(target, page);
    } else {
      ASSERT_TRUE(linkAsUser(c.linkOwner, otherGroup, target, page));
    }
    const std::set<std::string> before = entriesBelow(".");

    int number = errorOf([&] {
      auto sink = files.createOutput(page);
      sink->write("the page", 8);
      sink->commit();
    });
    if (c.followed) {
      EXPECT_EQ(number, 0);
      EXPECT_EQ(readFile(target), "the page");
      writeFile("mine/secret.conf", "root's own file");
    } else {
      EXPECT_EQ(number, pathFileAccessError);
      EXPECT_EQ(entriesBelow("."), before);
      EXPECT_EQ(readFile("mine/secret.conf"), "root's own file");
    }
    EXPECT_TRUE(fs::is_symlink(page));
  }
}

TEST_F(PosixFileSystemTest, RefusedPagesRaiseTheirNumberAndChangeNothing) {
  fs::create_directory("folder");
  writeFile("plain.txt", "a file");
  writeFile("readonly.html", "kept");
  ASSERT_EQ(::chmod("readonly.html", 0444), 0);
  fs::create_symlink("loop.html", "loop.html");

  struct Case {
    const char* label;
    std::string name;
    int number;
  };
  const Case cases[] = {
      {"missing directory", "missing/page.html", pathNotFound},
      {"file used as a directory", "plain.txt/page.html", pathNotFound},
      {"read-only page, for root too", "readonly.html", pathFileAccessError},
      {"directory", "folder", pathFileAccessError},
      {"name ending in a slash", "newfolder/", pathFileAccessError},
      {"device", "/dev/null", pathFileAccessError},
      {"control byte", "page\x01.html", badFileName},
      {"zero byte", std::string("page\0.html", 10), badFileName},
      {"longer than a path", std::string(PATH_MAX, 'a'), badFileName},
      {"part longer than a directory entry", std::string(300, 'a'), badFileName},
      {"link loop", "loop.html", badFileName},
      {"empty", "", badFileNameOrNumber},
  };
  const std::set<std::string> before = entriesBelow(".");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(errorOf([&] { files.createOutput(c.name); }), c.number);
    EXPECT_EQ(entriesBelow("."), before);
  }
  EXPECT_EQ(readFile("readonly.html"), "kept");
}

// The names of a form run are code page 437 text, as typed; on disk they
// are UTF-8. Names given as the system gives them are taken as they are.
TEST_F(PosixFileSystemTest, CodePage437NamesAreOpenedAndCreatedInUtf8) {
  writeFile("caf\u00e9 \u2591.lst", "listing");
  PosixFileSystem formFiles({.namesInCodePage437 = true});
  auto source = formFiles.openListing("caf\x82 \xb0.lst");
  EXPECT_EQ(readAll(*source, blockSize), "listing");
  auto sink = formFiles.createOutput("\x9c" "ber caf\x82.htm");
  sink->write("page", 4);
  sink->commit();
  EXPECT_EQ(entriesBelow("."), (std::set<std::string>{"caf\u00e9 \u2591.lst", "\u00a3ber caf\u00e9.htm"}));

  // A name in UTF-8 given to the form's file layer is code page 437 codes.
  EXPECT_EQ(errorOf([&] { formFiles.openListing("caf\u00e9 \u2591.lst"); }), fileNotFound);
  EXPECT_EQ(errorOf([&] { files.openListing("caf\u00e9 \u2591.lst"); }), 0);
  EXPECT_EQ(errorOf([&] { files.openListing("caf\x82 \xb0.lst"); }), fileNotFound);
  // Control codes are refused before any conversion.
  EXPECT_EQ(errorOf([&] { formFiles.createOutput("page\x01.htm"); }), badFileName);
}

TEST_F(PosixFileSystemTest, ListingIsReadByteForByte) {
  const std::string bytes = pageBytes(2 * blockSize + 77);
  writeFile("LISTING.TXT", bytes);
  auto source = files.openListing("LISTING.TXT");
  EXPECT_EQ(readAll(*source, blockSize), bytes);
  char more[16];
  EXPECT_EQ(source->read(more, sizeof more), 0u);
}

TEST_F(PosixFileSystemTest, RefusedListingsRaiseTheirNumberWithoutBlocking) {
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  fs::create_symlink("gone.txt", "dangling.txt");

  struct Case {
    const char* label;
    std::string name;
    int number;
  };
  const Case cases[] = {
      {"no such listing", "absent.txt", fileNotFound},
      {"dangling link", "dangling.txt", fileNotFound},
      {"missing directory", "missing/list.txt", pathNotFound},
      {"directory", "folder", pathFileAccessError},
      {"FIFO without a writer", "pipe", pathFileAccessError},
      {"endless device", "/dev/zero", pathFileAccessError},
      {"control byte", "list\x1f.txt", badFileName},
      {"empty", "", badFileNameOrNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(errorOf([&] { files.openListing(c.name); }), c.number);
  }
}

TEST_F(PosixFileSystemTest, ListingThatIsThePagesOwnFileIsRefused) {
  writeFile("page.html", "old page");
  writeFile("other.txt", "listing");
  ASSERT_EQ(::link("page.html", "hard.txt"), 0);
  fs::create_symlink("page.html", "soft.txt");
  auto sink = files.createOutput("page.html");

  for (const char* alias : {"page.html", "hard.txt", "soft.txt"}) {
    SCOPED_TRACE(alias);
    EXPECT_EQ(errorOf([&] { files.openListing(alias); }), pathFileAccessError);
  }
  EXPECT_EQ(errorOf([&] { files.openListing("other.txt"); }), 0);
}

TEST_F(PosixFileSystemTest, ListingLockedForWritingByAnotherProcessIsRefused) {
  writeFile("list.txt", "being written");
  // The lock has to belong to another process: a process's own locks never
  // stand in its way. The writer says whether it holds the lock and keeps it
  // until it is killed.
  ChildProcess writer = ChildProcess::calling([] {
    int fd = ::open("list.txt", O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char locked = ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!::write(STDOUT_FILENO, &locked, 1);
    for (;;) ::pause();
    return 0;
  });
  ASSERT_TRUE(writer.started());
  waitUntil([&] { return !writer.output().empty() || !writer.running(); });
  const std::string locked = writer.output();
  int number = errorOf([&] { files.openListing("list.txt"); });
  writer.kill();

  ASSERT_FALSE(locked.empty()) << "the writer never said whether it took its lock";
  ASSERT_EQ(locked, "y") << "the writer could not take its lock";
  EXPECT_EQ(number, permissionDenied);
}

TEST_F(PosixFileSystemTest, FullDiskGives61AndKeepsTheOldPage) {
  SmallTmpfs disk("small");
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a 64 KiB tmpfs needs root and mount permission; "
                    "the conversion tests cover error 61 with an injected sink";
  }
  writeFile("small/page.html", "old page");
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed file" : "hidden name");
    PosixFileSystem own({.unnamedTemporaries = unnamed});
    int number = errorOf([&] {
      auto sink = own.createOutput("small/page.html");
      writeInBlocks(*sink, pageBytes(4 * blockSize));
      sink->commit();
    });
    EXPECT_EQ(number, diskFull);
    EXPECT_EQ(entriesBelow("small"), std::set<std::string>{"page.html"});
    EXPECT_EQ(readFile("small/page.html"), "old page");
  }
}

TEST_F(PosixFileSystemTest, ReadOnlyFileSystemGives70) {
  SmallTmpfs disk("readonly", MS_RDONLY);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a read-only tmpfs needs root and mount permission";
  EXPECT_EQ(errorOf([&] { files.createOutput("readonly/page.html"); }), permissionDenied);
}


namespace dirlume {
namespace {

// A file system that hands its pages over: committed, a page is complete
// but not yet in place, and the old page stays until the taker places it;
// one that is let go without placing leaves the old page and nothing else,
// whether the temporary file is unnamed or hidden.
TEST_F(PosixFileSystemTest, PageHandedOverTakesThePlaceOfTheOldOneOnlyWhenPlaced) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "hidden");
    writeFile("page.html", "old");
    std::vector<std::unique_ptr<PendingOutput>> taken;
    PosixFileSystem handing({.unnamedTemporaries = unnamed},
                            [&](std::unique_ptr<PendingOutput> output) { taken.push_back(std::move(output)); });
    for (int page = 0; page < 2; ++page) {
      auto sink = handing.createOutput("page.html");
      writeInBlocks(*sink, pageBytes(2 * blockSize));
      sink->commit();
    }
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(readFile("page.html"), "old");
    EXPECT_EQ(taken[0]->folder(), ".");

    taken[1].reset();
    EXPECT_EQ(readFile("page.html"), "old");
    taken[0]->makeDurable();
    taken[0]->place();
    EXPECT_EQ(readFile("page.html"), pageBytes(2 * blockSize));
    syncFolderEntries(taken[0]->folder());
    taken.clear();
    EXPECT_EQ(entriesBelow("."), std::set<std::string>{"page.html"});
  }
}

}  // namespace
}  // namespace dirlume

// The descriptors of this process open on `path` after its last name went.
int openButRemoved(const std::string& path) {
  const std::string removed = fs::absolute(path).string() + " (deleted)";
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code unreadable;
    if (fs::read_symlink(entry.path(), unreadable).string() == removed) ++count;
  }
  return count;
}

// With a remover of old files, the file a page replaces is held open across
// the rename, so that the rename frees none of its blocks, and let go on the
// remover's thread; no other name of it is ever made, so nothing of it can
// be left behind.
TEST_F(PosixFileSystemTest, ReplacedFileIsLetGoByTheRemoverAndNeverNamedAgain) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "hidden");
    writeFile("page.html", pageBytes(3 * blockSize));
    OldFileRemoval removal;
    std::promise<void> gate;
    removal.add([opened = gate.get_future().share()] { opened.wait(); });
    PosixFileSystem own({.unnamedTemporaries = unnamed}, {}, &removal);
    auto sink = own.createOutput("page.html");
    sink->write("new", 3);
    sink->commit();

    EXPECT_EQ(readFile("page.html"), "new");
    EXPECT_EQ(entriesBelow("."), std::set<std::string>{"page.html"});
    EXPECT_EQ(openButRemoved("page.html"), 1) << "the old file waits for the remover";
    gate.set_value();
    removal.settle();
    EXPECT_EQ(openButRemoved("page.html"), 0);

    // A new page replaces nothing and holds nothing.
    fs::remove("page.html");
    auto fresh = own.createOutput("page.html");
    fresh->write("fresh", 5);
    fresh->commit();
    EXPECT_EQ(readFile("page.html"), "fresh");
    EXPECT_EQ(openButRemoved("page.html"), 0);
  }
}

}  // namespace
}  // namespace dirlume

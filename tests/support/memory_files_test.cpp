/*
 * Tests the in-memory file system through its streams: written bytes gather in `pages` and reach
 * `files` only on commit, and injected errors surface at the chosen call or byte. A stream copies
 * its failure settings when it is created, so each failure is set before the stream it should hit.
 */
#include "support/memory_files.h"
#include "support/raised_error.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/run_error.h"

namespace dirlume {
namespace {

TEST(MemoryFileSystemTest, PageBecomesVisibleOnlyWhenCommitted) {
  MemoryFileSystem files;
  files.files["page.htm"] = "old page";
  {
    auto sink = files.createOutput("page.htm");
    sink->write("new", 3);
    EXPECT_EQ(files.files["page.htm"], "old page");
    EXPECT_EQ(errorOf([&] { files.openListing("page.htm"); }), pathFileAccessError);
  }
  EXPECT_EQ(files.files["page.htm"], "old page") << "a sink let go commits nothing";
  EXPECT_EQ(files.pages["page.htm"].bytes, "new");

  auto sink = files.createOutput("page.htm");
  sink->write("newer", 5);
  sink->commit();
  EXPECT_EQ(files.files["page.htm"], "newer");
  // The sink is still open here; its committed flag is what lets the page be read.
  EXPECT_EQ(readAll(*files.openListing("page.htm")), "newer");
}

TEST(MemoryFileSystemTest, InjectedFailuresRaiseTheirNumbers) {
  MemoryFileSystem files;
  files.files["list.txt"] = "0123456789";
  files.listingChunkSize = 3;
  EXPECT_EQ(errorOf([&] { files.openListing("missing.txt"); }), fileNotFound);

  files.failOpening("bad.htm", pathNotFound);
  EXPECT_EQ(errorOf([&] { files.createOutput("bad.htm"); }), pathNotFound);

  auto listing = files.openListing("list.txt");
  char buffer[16];
  EXPECT_EQ(listing->read(buffer, sizeof buffer), 3u);
  files.failReading("list.txt", {4, deviceIoError});
  auto failing = files.openListing("list.txt");
  // Chunks of 3 with a failure after 4 bytes give 3, then 4 - 3 = 1, and the next read raises.
  EXPECT_EQ(failing->read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(failing->read(buffer, sizeof buffer), 1u);
  EXPECT_EQ(errorOf([&] { failing->read(buffer, sizeof buffer); }), deviceIoError);

  files.failWriting("full.htm", {4, diskFull});
  auto full = files.createOutput("full.htm");
  full->write("ab", 2);
  // Only 4 - 2 = 2 bytes still fit, so "cd" is kept before the error is raised.
  EXPECT_EQ(errorOf([&] { full->write("cdef", 4); }), diskFull);
  EXPECT_EQ(files.pages["full.htm"].bytes, "abcd");

  files.failCommitting("locked.htm", permissionDenied);
  auto locked = files.createOutput("locked.htm");
  EXPECT_EQ(errorOf([&] { locked->commit(); }), permissionDenied);
  EXPECT_FALSE(files.files.contains("locked.htm"));
}

}  // namespace
}  // namespace dirlume

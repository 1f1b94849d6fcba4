#include "app/board_build.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <system_error>
#include <exception>
#include <filesystem>
#include <thread>
#include <unordered_map>
#include <utility>

#include "app/checksum_cache.h"
#include "app/listing_job.h"
#include "files/commit_queue.h"
#include "files/temporary_names.h"
#include "render/checksum_list.h"
#include "render/modern/modern_file_page.h"
#include "render/page_numbers.h"
#include "render/feed/atom_feed.h"
#include "render/json/list_names.h"
#include "render/json/listing_json.h"
#include "render/link_address.h"
#include "render/new_files.h"
#include "render/outputs.h"
#include "render/recent_files.h"
#include "render/page_defaults.h"
#include "system/clock.h"
#include "render/search/search_index.h"
#include "render/search/search_page.h"
#include "render/search/search_source.h"
#include "system/output_writer.h"
#include "errors/run_error.h"
#include "text/numbers.h"

namespace dirlume {
namespace {

// Thrown inside a page job when the build is to stop; the job's page file
// goes with the unwinding, and the earlier page stays.
struct BuildStopped {};

bool stopRequested(const BuildRequest& request) {
  return request.stop != nullptr && request.stop->load(std::memory_order_relaxed);
}

// What a reading of a listing tells the progress line: its bytes, or
// nothing, for a second reading of the same listing.
enum class ReadCount { counted, uncounted };

// A listing whose reads count into the progress, unless told not to, and
// stop the job when the build is to stop.
class WatchedSource final : public ByteSource {
 public:
  WatchedSource(std::unique_ptr<ByteSource> source, const BuildRequest& request, ReadCount count)
      : source_(std::move(source)), request_(request), count_(count) {}

  std::size_t read(char* buffer, std::size_t size) override {
    if (stopRequested(request_)) throw BuildStopped{};
    const std::size_t count = source_->read(buffer, size);
    if (request_.progress != nullptr && count_ == ReadCount::counted) {
      request_.progress->bytesRead.fetch_add(static_cast<std::int64_t>(count));
    }
    return count;
  }
  std::optional<FileStamp> opened() const override { return source_->opened(); }

 private:
  std::unique_ptr<ByteSource> source_;
  const BuildRequest& request_;
  ReadCount count_;
};

class WatchedFiles final : public FileSystem {
 public:
  WatchedFiles(std::unique_ptr<FileSystem> files, const BuildRequest& request,
               ReadCount count = ReadCount::counted)
      : files_(std::move(files)), request_(request), count_(count) {}
  std::unique_ptr<ByteSink> createOutput(const std::string& name) override { return files_->createOutput(name); }
  std::unique_ptr<ByteSource> openListing(const std::string& name) override {
    return std::make_unique<WatchedSource>(files_->openListing(name), request_, count_);
  }

 private:
  std::unique_ptr<FileSystem> files_;
  const BuildRequest& request_;
  ReadCount count_;
};

std::string pathIn(const Site& site, const std::string& name) { return (site.output / name).string(); }

// The feed is written only where the site says where it is served from.
bool writesFeed(const Site& site) { return site.feed && !site.baseUrl.empty(); }

// Every page of the board is in the output folder, the feed too.
BoardLinks boardLinks(const Site& site) {
  return {writesFeed(site) ? pageAddress(*site.feed) : std::string(), site.footerText, site.footerLink};
}

PageStamp stampOf(const std::optional<FileTime>& time) {
  return time ? PageStamp{time->size, time->modifiedNanoseconds} : PageStamp{};
}

// Keeps the records of the downloads that get a page of their own.
class FilePageRecords final : public FileListener {
 public:
  // A file its record links to: one that can be downloaded, by its name.
  bool wants(const ListedFile& file) const override {
    return !file.offline && !file.unavailable && !file.name.empty() && hasFilePage(file.diskName);
  }
  void file(const FileRecord& file) override {
    if (!file.link.empty() && hasFilePage(file.diskName)) records_.push_back(file);
  }
  const std::vector<FileRecord>& records() const { return records_; }

 private:
  std::vector<FileRecord> records_;
};

struct AreaJob {
  std::size_t area = 0;
  AreaResult result;
  std::optional<AreaRecord> record;  // after the page was written
  std::optional<FolderContents> folder = {};  // of an area with a files folder, when read already
  ChecksumCache taken = {};                   // the checksums the job had to read its files for
  std::shared_ptr<CommitGroup> commits = {};  // the outputs of the reading that wrote them
  std::optional<SearchArea> search = {};      // what the board's search knows of it, once written
};

// The listing was not the same once read as when it was opened: renamed
// over, or written again in place.
struct ListingChanged {};

// How often an area is read when its listing changes while it is read.
constexpr int readingsOfAChangingListing = 2;
// Before it is read again, the listing is waited for until it has stayed
// the same this long (a writer that truncated it first is done), or for
// so many times this long at most.
constexpr std::chrono::milliseconds listingSettleTime{50};
constexpr int listingSettleLooks = 40;

void waitForListingToSettle(const BuildRequest& request, const std::string& listing) {
  std::optional<FileTime> before = request.files.fileTime(listing);
  for (int look = 0; look < listingSettleLooks && !stopRequested(request); ++look) {
    std::this_thread::sleep_for(listingSettleTime);
    const std::optional<FileTime> now = request.files.fileTime(listing);
    if (now == before) return;
    before = now;
  }
}

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// How many closed outputs (each an open file) may wait for the committers
// per job before a job that closes one more waits for room.
constexpr std::size_t outputsWaitingPerJob = 4;

// Writes `bytes` as the whole new content of `name`, in place of the old.
void writeWholeFile(FileSystem& files, const std::string& name, std::string_view bytes) {
  OutputWriter file(files.createOutput(name));
  file.writeText(bytes);
  file.close();
}

std::optional<CalendarDate> localDateOrNothing(const std::optional<std::int64_t>& seconds) {
  if (!seconds) return std::nullopt;
  try {
    return localDateOf(*seconds);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// What the outputs are told of an archive.
DiskArchive diskArchive(const ArchiveContents& contents) {
  DiskArchive archive{contents.format, {}, contents.memberCount, contents.description,
                      contents.stop != ArchiveStop::none};
  archive.members.reserve(contents.members.size());
  for (const ArchiveMember& member : contents.members) {
    archive.members.push_back({member.name, member.size, localDateOrNothing(member.modifiedSeconds), member.folder});
  }
  return archive;
}

void tellFacts(DiskFile& file, const FileFacts& facts) {
  file.sha256 = facts.sha256;
  if (facts.archive) file.archive = diskArchive(*facts.archive);
}

// The checksum of each download and what is inside it: those known of the
// same file, else read now and kept in `taken`. A file that cannot be read
// has neither, and nothing of it is kept.
void takeChecksums(const BuildRequest& request, const std::string& folder, const ChecksumCache& known,
                   const FolderContents& contents, AreaDisk& disk, ChecksumCache& taken) {
  for (std::size_t at = 0; at < contents.files.size(); ++at) {
    const FolderFile& file = contents.files[at];
    const FileIdentity identity = identityOf(file);
    if (auto found = known.find(identity); found != known.end()) {
      tellFacts(disk.files[at], found->second);
      continue;
    }
    if (stopRequested(request)) throw BuildStopped{};
    if (std::optional<std::string> sum = request.folders->sha256(folder, file)) {
      FileFacts facts{std::move(*sum), std::nullopt};
      if (std::optional<ArchiveContents> archive = request.folders->archive(folder, file); archive && archive->read) {
        facts.archive = std::move(*archive);
      }
      tellFacts(disk.files[at], facts);
      taken[identity] = std::move(facts);
    }
    if (request.progress != nullptr) request.progress->bytesRead.fetch_add(file.size);
  }
}

// The area's page read here and its lists read at once on a thread of their
// own, from a reading of the listing of their own, for a build with a
// processor to spare: the page then takes no longer than it takes alone.
// The lists' files wait until the page is handed to the committers, and
// follow it, as writeOutputs hands them; neither is handed unless both
// readings read the listing as it was opened, and still is. The lists'
// reading counts the summary, which they end with. `outputs` are the page,
// then its lists, as for writeOutputs. Nothing, and nothing done, when no
// thread can be started: then they are read together.
std::optional<ListingSummary> writeListsBeside(const BuildRequest& request, const PageSettings& settings,
                                               FileSystem& pageFiles, const std::vector<OutputFile>& outputs,
                                               FileListener& records, ReadingReport& report,
                                               const OutputHandover& handover, const ListingRead& sameListing) {
  const std::vector<OutputFile> lists(outputs.begin() + 1, outputs.end());
  std::vector<std::unique_ptr<PendingOutput>> held;
  WatchedFiles listFiles(
      request.files.jobFiles([&held](std::unique_ptr<PendingOutput> output) { held.push_back(std::move(output)); }),
      request, ReadCount::uncounted);
  std::optional<FileStamp> listsOpened;
  std::exception_ptr listsFailure;
  ListingSummary summary;
  std::jthread listsReading;
  try {
    listsReading = std::jthread([&] {
      try {
        summary = writeOutputs(settings, listFiles, request.today, lists, &records, nullptr, SummaryUse::counted,
                               [&](const std::optional<FileStamp>& opened) { listsOpened = opened; });
      } catch (...) {
        listsFailure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  writeOutputs(settings, pageFiles, request.today, {outputs.front()}, nullptr, &report,
               SummaryUse::unused, [&](const std::optional<FileStamp>& opened) {
                 listsReading.join();
                 if (listsFailure) std::rethrow_exception(listsFailure);
                 if (opened != listsOpened) throw ListingChanged{};
                 sameListing(opened);
               });
  for (std::unique_ptr<PendingOutput>& output : held) handover(std::move(output));
  return summary;
}

void convertArea(const BuildRequest& request, const ChecksumCache& known, CommitQueue& committer, AreaJob& job,
                 bool spareProcessor) {
  const Site& site = request.site;
  const SiteArea& area = site.areas[job.area];
  if (stopRequested(request)) return;
  if (request.progress != nullptr) request.progress->convertingArea.store(static_cast<int>(job.area));
  PageSettings settings = areaSettings(site, area);
  // The pages are committed only when what was read is the listing as it
  // is now, which the record keeps: a later change is seen by the next build.
  std::optional<FileStamp> listing;
  const ListingRead sameListing = [&](const std::optional<FileStamp>& opened) {
    if (opened && opened != request.files.fileTime(settings.sourceFile)) throw ListingChanged{};
    listing = opened;
  };
  try {
    for (int reading = 1;; ++reading) {
      try {
        std::shared_ptr<CommitGroup> commits = committer.group();
        runNumbered([&] {
          WatchedFiles files(request.files.jobFiles(committer.handoverTo(commits)), request);
          if (area.files && request.folders != nullptr) {
            if (!job.folder) job.folder = request.folders->contents(area.files->string());
            settings.disk = areaDisk(*job.folder, area.unlisted);
            job.result.skipped = job.folder->skipped;
            job.taken.clear();
            takeChecksums(request, area.files->string(), known, *job.folder, *settings.disk, job.taken);
          }
          std::vector<OutputFile> outputs = {{settings.format, settings.outputFile}};
          if (site.json) outputs.push_back({OutputFormat::json, pathIn(site, areaListName(area.name))});
          // The file pages are made of the page's disk, and written after it.
          const bool listsBeside = spareProcessor && outputs.size() > 1 && !settings.disk;
          RecentFileKeeper recent(request.today, site.newDays);
          FilePageRecords pages;
          FileFanOut records;
          records.add(recent);
          // A page per download, on modern boards.
          const bool filePages = settings.disk && settings.format == OutputFormat::modern;
          if (filePages) records.add(pages);
          SearchArea search{area.name, area.title, area.page};
          search.pageFiles = settings.pageFiles;
          SearchGatherer gatherer(search);
          if (boardHasSearch(site)) records.add(gatherer);
          ReadingReport read;
          std::optional<ListingSummary> beside;
          if (listsBeside) {
            beside = writeListsBeside(request, settings, files, outputs, records, read,
                                      committer.handoverTo(commits), sameListing);
          }
          const ListingSummary summary =
              beside ? *beside
                     : writeOutputs(settings, files, request.today, outputs, &records, &read, SummaryUse::counted,
                                    sameListing);
          if (settings.disk) {
            // Beside the area's page, so that its links and the checksums go
            // together; written after the page, which the next build looks at.
            request.files.makeFolder(pathIn(site, area.name));
            writeWholeFile(files, pathIn(site, areaSumsName(area.name)), sha256SumsText(settings.disk->files));
          }
          if (filePages) {
            std::unordered_map<std::string_view, const DiskFile*> onDisk;
            for (const DiskFile& file : settings.disk->files) onDisk.emplace(file.name, &file);
            for (const FileRecord& record : pages.records()) {
              const auto found = onDisk.find(record.diskName);
              if (found == onDisk.end()) continue;
              OutputWriter page(files.createOutput(pathIn(site, filePageName(area.name, record.diskName))));
              writeModernFilePage(page, settings, record, *found->second);
              page.close();
            }
          }
          job.result.outcome = AreaOutcome::written;
          job.result.reading = read;
          if (boardHasSearch(site)) job.search = std::move(search);
          RecentFiles kept = recent.take();
          // The page's stamp once it is in place (settleCommits).
          job.record = AreaRecord{area.page,     summary,       PageStamp{}, std::move(kept.files),
                                  request.today, kept.enoughBefore, listing};
          job.commits = commits;
        });
        break;
      } catch (const ListingChanged&) {
        if (reading == readingsOfAChangingListing) {
          job.result = {AreaOutcome::failed, permissionDenied, settings.sourceFile, std::nullopt,
                        std::string(listingChangedText)};
          break;
        }
        waitForListingToSettle(request, settings.sourceFile);
      }
    }
  } catch (const BuildStopped&) {
    job.result.outcome = AreaOutcome::stopped;
  } catch (const RunError& error) {
    job.result = {AreaOutcome::failed, error.number(), std::string(error.subject()), std::nullopt,
                  std::string(error.detail())};
  }
  if (request.progress != nullptr) request.progress->areasDone.fetch_add(1);
}

// Converts the jobs, `request.jobs` at a time, their outputs put in place
// by `committer` meanwhile; `done` is told of each once it has ended.
void convertAreas(const BuildRequest& request, const ChecksumCache& known, CommitQueue& committer,
                  std::vector<AreaJob>& jobs, const std::function<void(AreaJob&)>& done) {
  std::atomic<std::size_t> next{0};
  // With at least twice as many jobs as areas, each area's lists take a
  // thread of their own beside its page.
  const bool spareProcessors = jobs.size() * 2 <= request.jobs;
  auto work = [&] {
    for (std::size_t at = next.fetch_add(1); at < jobs.size(); at = next.fetch_add(1)) {
      convertArea(request, known, committer, jobs[at], spareProcessors);
      done(jobs[at]);
    }
  };
  const std::size_t threads = std::min<std::size_t>(std::max(request.jobs, 1u), jobs.size());
  if (threads <= 1) {
    work();
    return;
  }
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers.emplace_back(work);
}

// Once every output is in place and its folder synced: an area whose
// outputs failed to take their place fails, keeping what it had (the
// outputs after the failing one were never placed); the others' records
// get the stamp of the page now there.
void settleCommits(const BuildRequest& request, CommitQueue& committer, std::vector<AreaJob>& jobs) {
  committer.settle();
  for (AreaJob& job : jobs) {
    if (job.result.outcome != AreaOutcome::written || !job.record) continue;
    if (job.commits && job.commits->failure()) {
      const RunError& error = *job.commits->failure();
      job.result = {AreaOutcome::failed, error.number(), std::string(error.subject()), std::nullopt,
                    std::string(error.detail())};
      job.record.reset();
      continue;
    }
    job.record->stamp = stampOf(request.files.fileTime(pathIn(request.site, job.record->page)));
  }
}


// The whole of the file `path`; nothing when it is not there or cannot be
// read, which for the build's caches is as if it were lost.
std::optional<std::string> wholeFileOrNothing(BoardFiles& disk, const std::string& path) {
  try {
    const std::unique_ptr<ByteSource> source = disk.openFile(path);
    if (!source) return std::nullopt;
    std::string text;
    constexpr std::size_t pieceSize = 64 * 1024;
    char piece[pieceSize];
    for (std::size_t got = source->read(piece, pieceSize); got > 0; got = source->read(piece, pieceSize)) {
      text.append(piece, got);
    }
    return text;
  } catch (const RunError&) {
    return std::nullopt;
  }
}

std::optional<AreaResult> failureOf(const std::function<void()>& action) {
  try {
    runNumbered(action);
  } catch (const RunError& error) {
    return AreaResult{AreaOutcome::failed, error.number(), std::string(error.subject()), std::nullopt,
                      std::string(error.detail())};
  }
  return std::nullopt;
}

// An area that has never been converted has no page to link to yet.
std::vector<IndexRow> indexRows(const Site& site, const BuildState& state) {
  std::vector<IndexRow> rows;
  for (const SiteArea& area : site.areas) {
    IndexRow row{area.title, {}, area.description, std::nullopt};
    if (auto record = state.areas.find(area.name); record != state.areas.end() && record->second.page == area.page) {
      row.page = pageAddress(area.page);
      row.summary = record->second.summary;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The files new at `built` that the new-files page and the feed show, newest first.
std::vector<NewFile> newFilesOf(const Site& site, const BuildState& state, const CalendarDate& built) {
  std::vector<NewFile> files;
  for (const SiteArea& area : site.areas) {
    const auto record = state.areas.find(area.name);
    if (record == state.areas.end()) continue;
    for (const FileRecord& file : record->second.recent) {
      if (isNewFile(file.date, built, site.newDays)) files.push_back({area.name, area.title, pageAddress(area.page), file});
    }
  }
  keepNewestShown(files);
  return files;
}

// site.json: the areas with their counts and their own lists; a page or
// list that is not there (an area that failed before it was ever written,
// or a list lost since) is named as none.
std::string siteJsonOf(const Site& site, const BuildState& state, const CalendarDate& built, BoardFiles& disk) {
  std::vector<SiteJsonArea> areas;
  for (const SiteArea& area : site.areas) {
    SiteJsonArea entry{{area.name, area.title, {}}, {}, area.description, std::nullopt};
    if (auto record = state.areas.find(area.name); record != state.areas.end()) {
      entry.summary = record->second.summary;
      if (record->second.page == area.page && disk.fileTime(pathIn(site, area.page))) entry.heading.page = area.page;
    }
    if (disk.fileTime(pathIn(site, areaListName(area.name)))) entry.json = areaListName(area.name);
    areas.push_back(std::move(entry));
  }
  return siteJson(site.title, built, areas);
}

// One of the board's own files: its name in the output folder, and what
// writes it.
struct BoardFile {
  std::string name;
  std::function<void(OutputWriter&)> write;
};

// Writes one of the board's own files through `write`; the failure, named
// after the file, if it fails.
std::optional<AreaResult> writeBoardFile(FileSystem& files, const std::string& path,
                                         const std::function<void(OutputWriter&)>& write) {
  std::optional<AreaResult> failure = failureOf([&] {
    OutputWriter page(files.createOutput(path));
    write(page);
    page.close();
  });
  if (failure && failure->subject.empty()) failure->subject = path;
  return failure;
}

// One of the board's own files held complete until its turn to be put in
// place: its path, what the file system handed over (nothing when it
// committed it in place itself), and its failure.
struct HeldBoardFile {
  std::string path;
  std::unique_ptr<PendingOutput> output = {};
  std::optional<AreaResult> failure = {};
};

AreaResult failedWith(const RunError& error) {
  return AreaResult{AreaOutcome::failed, error.number(), std::string(error.subject()), std::nullopt,
                    std::string(error.detail())};
}

// Makes a held file's bytes durable, on a thread of its own: the syncs of
// the files go on together, and while the next file is written.
std::jthread makeDurableMeanwhile(HeldBoardFile& file) {
  if (!file.output || file.failure) return {};
  return std::jthread([&file] {
    try {
      runNumbered([&] { file.output->makeDurable(); });
    } catch (const RunError& error) {
      file.failure = failedWith(error);
    }
  });
}

// Puts the held files of one turn in place, each durable already, then
// syncs their folders once for the turn; a folder that fails its sync
// fails the files placed in it.
void placeTurn(BoardFiles& disk, std::span<HeldBoardFile> turn) {
  std::vector<std::string> folders;
  for (HeldBoardFile& file : turn) {
    if (!file.output || file.failure) continue;
    try {
      runNumbered([&] { file.output->place(); });
      folders.push_back(file.output->folder());
    } catch (const RunError& error) {
      file.failure = failedWith(error);
    }
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) {
    try {
      runNumbered([&] { disk.syncFolder(folder); });
    } catch (const RunError& error) {
      for (HeldBoardFile& file : turn) {
        if (file.output && !file.failure && file.output->folder() == folder) file.failure = failedWith(error);
      }
    }
  }
}

// The board's own files, the last of which is the index, after `first`
// when there is one (the state file, which says the board's files are yet
// to be written): each synced on a thread of its own once written, while
// the next is written; once all are durable, put in place in three turns,
// each turn's folder synced before the next turn's renames. `first` is in
// place before any board file, and when it fails nothing after it is
// placed; the index comes once everything it links to is there. Those written are in the report and stamped in the
// state, in their order; those that failed are in the report. Whether
// `first` was put in place (true when there is none).
bool writeBoardFiles(BuildReport& report, BuildState& state, BoardFiles& disk, const Site& site,
                     const std::optional<BoardFile>& first, const std::vector<BoardFile>& boardFiles) {
  std::vector<const BoardFile*> order;
  if (first) order.push_back(&*first);
  for (const BoardFile& file : boardFiles) order.push_back(&file);
  std::vector<HeldBoardFile> held(order.size());
  {
    std::vector<std::jthread> syncing;
    syncing.reserve(order.size());
    for (std::size_t at = 0; at < order.size(); ++at) {
      HeldBoardFile& file = held[at];
      file.path = pathIn(site, order[at]->name);
      const std::unique_ptr<FileSystem> handing =
          disk.jobFiles([&file](std::unique_ptr<PendingOutput> output) { file.output = std::move(output); });
      file.failure = writeBoardFile(*handing, file.path, order[at]->write);
      // A file system that cannot hand over commits in place, in this order.
      if (first && at == 0 && file.failure) break;
      syncing.push_back(makeDurableMeanwhile(file));
    }
  }  // every sync ended

  const std::size_t firstCount = first ? 1 : 0;
  const std::span<HeldBoardFile> all(held);
  placeTurn(disk, all.first(firstCount));
  if (first && held.front().failure) {
    report.boardFailures.push_back(*held.front().failure);
    return false;
  }
  placeTurn(disk, all.subspan(firstCount, held.size() - firstCount - 1));
  placeTurn(disk, all.last(1));
  for (std::size_t at = firstCount; at < held.size(); ++at) {
    if (held[at].failure) {
      report.boardFailures.push_back(*held[at].failure);
      continue;
    }
    report.written.push_back(held[at].path);
    state.boardFiles[order[at]->name] = stampOf(disk.fileTime(held[at].path));
  }
  return true;
}

// The state the last build left, of the areas the site still has; an empty
// one, and why, when there is none to trust.
BuildState readPreviousState(BoardFiles& disk, const Site& site, const std::string& path, StateProblem& problem) {
  const auto inSite = [&](std::string_view name) {
    return std::ranges::any_of(site.areas, [&](const SiteArea& area) { return area.name == name; });
  };
  try {
    std::unique_ptr<ByteSource> file = runNumbered([&] { return disk.openFile(path); });
    if (!file) {
      problem = StateProblem::missing;
      return {};
    }
    StateReading reading = readState(*file, inSite);
    problem = reading.problem;
    return std::move(reading.state);
  } catch (const RunError&) {
    problem = StateProblem::damaged;
    return {};
  }
}

// How many pages the area's files take, as `state` counts them; nothing
// for an area it does not know.
std::optional<std::size_t> pagesOf(const Site& site, const SiteArea& area, const BuildState& state) {
  const auto record = state.areas.find(area.name);
  if (record == state.areas.end()) return std::nullopt;
  const auto files = static_cast<std::size_t>(std::max<std::int64_t>(record->second.summary.files, 0));
  return pageCount(files, areaSettings(site, area).pageFiles);
}

// `before` and `after` joined, the "-N" at the end of `before` (any run of
// digits) taken out; empty when there is none.
std::string unnumbered(std::string_view before, std::string_view after) {
  const std::size_t digits = before.find_last_not_of("0123456789");
  if (digits == std::string_view::npos || digits + 1 == before.size() || before[digits] != '-') return {};
  std::string page(before.substr(0, digits));
  page.append(after);
  return page;
}

// Removes the numbered pages of the areas that have fewer now (the listing
// shrank, or page_files grew): of each area the build state keeps, the
// names of its page's numbered form beyond the pages its files now take,
// as the area's record counts them. An area the state does not know is
// left alone: what it has is not known. A file the board writes under its
// own name is never one: the name of an area's page may be a numbered
// page's of an area with page_files = 0.
void removeStalePages(BoardFiles& disk, const Site& site, const BuildState& state) {
  std::vector<std::string> written = boardOutputNames(site);
  written.emplace_back(searchPageName);
  written.emplace_back(openSearchName);
  std::ranges::sort(written);
  std::unordered_map<std::string_view, std::size_t> pages;  // each page's name and how many it has
  for (const SiteArea& area : site.areas) {
    if (const std::optional<std::size_t> count = pagesOf(site, area, state)) pages.emplace(area.page, *count);
  }
  // Looked up by the page a name would be numbered of, not tried against
  // every page: a folder of many areas' pages has many entries.
  const auto stale = [&](std::string_view name, std::string_view page) {
    const auto found = pages.find(page);
    if (found == pages.end()) return false;
    const std::optional<std::size_t> number = numberOfPage(name, found->first);
    return number && *number > found->second;
  };
  disk.removeFilesNamed(site.output.string(), [&](std::string_view name) {
    if (std::ranges::binary_search(written, name)) return false;
    // The number goes before the page's last dot, or at the end of a name
    // without one: the page is the name without it, in one of those places.
    const std::size_t dot = name.rfind('.');
    return (dot != std::string_view::npos && stale(name, unnumbered(name.substr(0, dot), name.substr(dot)))) ||
           stale(name, unnumbered(name, {}));
  });
}

// What the board's search knows of an area the build did not convert: its
// JSON list read again; nothing when there is none to read.
std::optional<SearchArea> searchAreaOfList(BoardFiles& disk, const Site& site, const SiteArea& area) {
  if (!site.json) return std::nullopt;
  const std::optional<std::string> list = wholeFileOrNothing(disk, pathIn(site, areaListName(area.name)));
  if (!list) return std::nullopt;
  SearchArea search{area.name, area.title, area.page};
  search.pageFiles = areaSettings(site, area).pageFiles;
  SearchGatherer gatherer(search);
  if (!gatherSearchList(*list, gatherer)) return std::nullopt;
  return search;
}

std::string searchPath(const Site& site, std::string_view name = {}) {
  std::string path = pathIn(site, std::string(searchFolder));
  if (!name.empty()) path.append(1, '/').append(name);
  return path;
}

// Whether the search's index is there as the last build left it: every
// file its list names, and the areas of the build state in the site's order.
bool searchIndexAsLeft(BoardFiles& disk, const Site& site, const BuildState& previous) {
  const std::optional<std::string> script = wholeFileOrNothing(disk, searchPath(site, "areas.js"));
  const std::optional<SearchIndexFiles> index = script ? searchIndexFiles(*script) : std::nullopt;
  if (!index) return false;
  std::vector<std::string> areas;
  for (const SiteArea& area : site.areas) {
    if (previous.areas.contains(area.name)) areas.push_back(area.name);
  }
  return index->areas == areas &&
         std::ranges::all_of(index->files,
                             [&](const std::string& name) { return disk.fileTime(searchPath(site, name)).has_value(); });
}

// Writes a file of the search's index when it differs from the one there;
// whether it wrote it, and a failure into `failures`.
bool writeSearchFile(BoardFiles& disk, FileSystem& files, const std::string& path, const std::string& content,
                     std::vector<AreaResult>& failures) {
  if (wholeFileOrNothing(disk, path) == content) return false;
  if (auto failure = failureOf([&] { writeWholeFile(files, path, content); })) {
    if (failure->subject.empty()) failure->subject = path;
    failures.push_back(*failure);
    return false;
  }
  return true;
}

// Makes the search's index beside the build while the areas are read, so
// that its work takes the time the build waits for the disk: each area is
// made ready for the index (prepareSearchArea) by a few helper threads as
// soon as it is settled (skipped, or its job ended) with what the search
// knows of it, or marked as having nothing for an area the build state will
// not have; a thread of its own adds the areas to the index in the site's
// order and hands each shard of records to the helpers, which pack and
// write it; at the end the helpers write the word shards, and finish()
// areas.js, once everything it names is there.
class SearchIndexThread {
 public:
  SearchIndexThread(BoardFiles& disk, const Site& site, std::size_t helpers)
      : disk_(disk),
        site_(site),
        waitingLimit_(std::max<std::size_t>(helpers, 1) * tasksPerHelper),
        settled_(site.areas.size(), false),
        prepared_(site.areas.size()),
        committer_(std::max<std::size_t>(helpers, 1), std::max<std::size_t>(helpers, 1) * tasksPerHelper,
                   [&disk](const std::string& folder) { disk.syncFolder(folder); }) {
    for (std::size_t helper = 0; helper < std::max<std::size_t>(helpers, 1); ++helper) {
      helpers_.emplace_back([this] { help(); });
    }
    thread_ = std::thread([this] { run(); });
  }
  ~SearchIndexThread() {
    cancel();
    if (thread_.joinable()) thread_.join();
    stopHelpers();
  }
  SearchIndexThread(const SearchIndexThread&) = delete;
  SearchIndexThread& operator=(const SearchIndexThread&) = delete;

  void settle(std::size_t area, std::optional<SearchArea> known) {
    if (!known) {
      {
        std::lock_guard guard(mutex_);
        settled_[area] = true;
      }
      changed_.notify_all();
      return;
    }
    // The texts of areas not yet made ready are the most the index holds:
    // a reading waits here while there is a task waiting for each helper.
    {
      std::unique_lock guard(mutex_);
      changed_.wait(guard, [&] { return cancelled_ || pending_ < waitingLimit_; });
    }
    auto shared = std::make_shared<SearchArea>(std::move(*known));
    submit([this, area, shared](FileSystem&) {
      PreparedSearchArea prepared = prepareSearchArea(std::move(*shared));
      {
        std::lock_guard guard(mutex_);
        prepared_[area] = std::move(prepared);
        settled_[area] = true;
      }
      changed_.notify_all();
    });
  }

  // Writes areas.js once every area is settled and the rest of the index
  // is written, and removes what the index no longer has; raises what went
  // wrong in making it.
  void finish(BuildReport& report, FileSystem& files) {
    thread_.join();
    stopHelpers();
    if (failure_) std::rethrow_exception(failure_);
    report.boardFailures.insert(report.boardFailures.end(), failures_.begin(), failures_.end());
    report.searchFilesWritten += written_;
    names_.insert(std::string(areasName));
    if (writeSearchFile(disk_, files, searchPath(site_, areasName), areas_, report.boardFailures)) {
      ++report.searchFilesWritten;
    }
    const std::vector<std::string> names(names_.begin(), names_.end());
    disk_.removeLeftovers(searchPath(site_), names);
    disk_.removeFilesNamed(searchPath(site_), [&](std::string_view name) {
      return isSearchFileName(name) && !names_.contains(std::string(name));
    });
  }

  // After a stop: the index is made again by the next build, as some of
  // its records may be written already.
  void forget() {
    cancel();
    thread_.join();
    stopHelpers();
    disk_.removeFilesNamed(searchPath(site_), [](std::string_view name) { return name == areasName; });
  }

 private:
  static constexpr std::string_view areasName = "areas.js";
  static constexpr std::size_t tasksPerHelper = 1;
  using Task = std::function<void(FileSystem&)>;

  void cancel() {
    {
      std::lock_guard guard(mutex_);
      dropTasks();
    }
    changed_.notify_all();
  }

  // With the mutex held: no more tasks.
  void dropTasks() {
    cancelled_ = true;
    pending_ -= tasks_.size();
    tasks_.clear();
  }

  void submit(Task task) {
    {
      std::lock_guard guard(mutex_);
      if (cancelled_) return;
      tasks_.push_back(std::move(task));
      ++pending_;
    }
    changed_.notify_all();
  }

  // Writes a file of the index on a helper, handed to the committers to be
  // synced and put in place.
  void write(std::string name, std::function<std::string()> make) {
    names_.insert(name);
    submit([this, name = std::move(name), make = std::move(make)](FileSystem&) {
      const std::string content = make();
      const std::string path = searchPath(site_, name);
      std::shared_ptr<CommitGroup> group = committer_.group();
      std::unique_ptr<FileSystem> files = disk_.jobFiles(committer_.handoverTo(group));
      std::vector<AreaResult> failures;
      const bool written = writeSearchFile(disk_, *files, path, content, failures);
      std::lock_guard guard(mutex_);
      if (written) committed_.emplace_back(path, std::move(group));
      failures_.insert(failures_.end(), failures.begin(), failures.end());
    });
  }

  // With every file of the index handed in: each in place and its folder
  // synced, or its failure known.
  void settleWrites() {
    committer_.settle();
    std::lock_guard guard(mutex_);
    for (const auto& [path, group] : committed_) {
      if (!group->failure()) {
        ++written_;
        continue;
      }
      const RunError& error = *group->failure();
      failures_.push_back({AreaOutcome::failed, error.number(),
                           error.subject().empty() ? path : std::string(error.subject()), std::nullopt,
                           std::string(error.detail())});
    }
    committed_.clear();
  }

  void help() {
    std::unique_ptr<FileSystem> files;
    for (;;) {
      Task task;
      {
        std::unique_lock guard(mutex_);
        changed_.wait(guard, [&] { return helpersEnd_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      try {
        if (!files) files = disk_.jobFiles();
        task(*files);
      } catch (...) {
        std::lock_guard guard(mutex_);
        if (!failure_) failure_ = std::current_exception();
        dropTasks();
      }
      {
        std::lock_guard guard(mutex_);
        --pending_;
      }
      changed_.notify_all();
    }
  }

  void stopHelpers() {
    {
      std::lock_guard guard(mutex_);
      helpersEnd_ = true;
    }
    changed_.notify_all();
    for (std::thread& helper : helpers_) {
      if (helper.joinable()) helper.join();
    }
  }

  void run() {
    // The word shards' tasks read the maker: it stays until every task is done.
    SearchIndexMaker maker;
    try {
      const auto writeRecords = [&] {
        for (SearchRecordText& records : maker.takeRecords()) {
          auto shared = std::make_shared<SearchRecordText>(std::move(records));
          write(std::string(shared->name).append(".js"), [shared] { return searchRecordScript(*shared); });
        }
      };
      for (std::size_t at = 0; at < settled_.size(); ++at) {
        std::optional<PreparedSearchArea> prepared;
        {
          std::unique_lock guard(mutex_);
          changed_.wait(guard, [&] { return cancelled_ || settled_[at]; });
          if (cancelled_) return;
          prepared = std::move(prepared_[at]);
          prepared_[at].reset();
        }
        if (!prepared) continue;
        maker.add(std::move(*prepared));
        writeRecords();
      }
      maker.close();
      writeRecords();
      areas_ = maker.areasScript();
      for (const std::size_t bucket : maker.wordBuckets()) {
        write(std::string("w-").append(std::to_string(bucket)).append(".js"),
              [&maker, bucket] { return maker.wordScript(bucket); });
      }
    } catch (...) {
      std::lock_guard guard(mutex_);
      if (!failure_) failure_ = std::current_exception();
      dropTasks();
    }
    {
      std::unique_lock guard(mutex_);
      changed_.wait(guard, [&] { return pending_ == 0; });
    }
    settleWrites();
  }

  BoardFiles& disk_;
  const Site& site_;
  const std::size_t waitingLimit_;  // the tasks a reading waits behind
  std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
  bool helpersEnd_ = false;
  std::deque<Task> tasks_;
  std::size_t pending_ = 0;  // tasks submitted and not yet done
  std::vector<bool> settled_;
  std::vector<std::optional<PreparedSearchArea>> prepared_;
  std::vector<AreaResult> failures_;
  int written_ = 0;
  std::exception_ptr failure_;
  // The files of the index handed to the committers, and their groups.
  std::vector<std::pair<std::string, std::shared_ptr<CommitGroup>>> committed_;
  CommitQueue committer_;
  // The thread's own until it ends.
  std::set<std::string> names_;
  std::string areas_;
  std::vector<std::thread> helpers_;
  std::thread thread_;  // last: started once the rest is there
};

// How the pages in the output folder link the board's search.
BoardSearch boardSearchOf(const Site& site) {
  if (!boardHasSearch(site)) return {};
  return {std::string(searchPageName), site.baseUrl.empty() ? std::string() : std::string(openSearchName),
          site.title};
}

}  // namespace

AreaDisk areaDisk(const FolderContents& contents, UnlistedFiles unlisted) {
  AreaDisk disk;
  disk.unlisted = unlisted;
  disk.files.reserve(contents.files.size());
  for (const FolderFile& file : contents.files) {
    disk.files.push_back({file.name, file.size, localDateOf(file.modifiedNanoseconds / nanosecondsPerSecond)});
  }
  return disk;
}

std::int64_t newestChange(const FolderContents& contents) {
  std::int64_t newest = contents.folderModifiedNanoseconds;
  for (const FolderFile& file : contents.files) newest = std::max(newest, file.modifiedNanoseconds);
  return newest;
}

PageSettings areaSettings(const Site& site, const SiteArea& area) {
  PageSettings settings;
  settings.sourceFile = area.listing.string();
  settings.pageTitle = area.title;
  settings.backgroundImage = area.background;
  settings.borderWidth = borderWidthOrDefault(area.border);
  settings.outputFile = pathIn(site, area.page);
  settings.fileLinkPrefix = area.linkPrefix;
  settings.backLinkText = area.backText;
  settings.backLinkTarget = area.backLink;
  // A whole number from 0 to 32767, as the site file has checked.
  settings.headerLinesToSkip = toSingle(parseNumber(area.headerLines));
  settings.format = site.format;
  settings.language = site.language;
  settings.linkCase = linkCaseBeside(site.format, area.linkCase);
  settings.layout = area.layout;
  settings.dateOrder = area.dateOrder;
  settings.continuation = area.continuation;
  settings.charset = area.charset;
  settings.listName = area.name;
  settings.listPage = area.page;
  settings.board = boardLinks(site);
  settings.search = boardSearchOf(site);
  settings.pageFiles = site.format == OutputFormat::modern ? area.pageFiles : 0;
  return settings;
}

bool areaIsUpToDate(const std::optional<AreaRecord>& record, const std::string& page, const CalendarDate& today,
                    const std::optional<FileTime>& pageTime, const std::optional<FileTime>& listingTime,
                    const std::optional<FileTime>& siteTime) {
  if (!record || record->page != page || !pageTime || !listingTime || !siteTime) return false;
  // What it keeps for the new-files pages is enough from the day it was
  // read for on, until a day it names.
  if (!record->convertedFor || today < *record->convertedFor) return false;
  if (record->enoughBefore && !(today < *record->enoughBefore)) return false;
  if (record->stamp != PageStamp{pageTime->size, pageTime->modifiedNanoseconds}) return false;
  // The listing read, not one renamed into its place or written again
  // since, whatever its time.
  if (!record->listing || *record->listing != *listingTime) return false;
  return pageTime->modifiedNanoseconds > listingTime->modifiedNanoseconds &&
         pageTime->modifiedNanoseconds > siteTime->modifiedNanoseconds;
}

std::vector<std::string> boardOutputNames(const Site& site) {
  std::vector<std::string> names;
  for (const SiteArea& area : site.areas) {
    names.push_back(area.page);
    if (site.json) names.push_back(areaListName(area.name));
    if (area.files) names.push_back(areaSumsName(area.name));
  }
  names.emplace_back(buildStateName);
  names.emplace_back(checksumCacheName);
  if (site.newPage) names.push_back(*site.newPage);
  if (site.feed) names.push_back(*site.feed);
  if (site.json) names.emplace_back(siteListName);
  names.push_back(site.index);
  return names;
}

std::unique_ptr<BuildLock> lockBoard(BoardFiles& files, const Site& site, const LockWait& wait) {
  files.makeFolder(site.output.string());
  files.refuseForeignLinks(pathIn(site, buildLockName));
  for (const std::string& name : boardOutputNames(site)) files.refuseForeignLinks(pathIn(site, name));
  return files.lockFolder(site.output.string(), wait);
}

BuildReport buildBoard(const BuildRequest& request) {
  const Site& site = request.site;
  BoardFiles& disk = request.files;
  // However the build ends, it ends once the old files its outputs replaced
  // are gone, their blocks freed (a killed build's go with the process).
  struct RemovalsSettled {
    BoardFiles& disk;
    ~RemovalsSettled() { disk.settleRemovals(); }
  } removalsSettled{disk};
  disk.makeFolder(site.output.string());
  disk.removeLeftovers(site.output.string(), boardOutputNames(site));
  if (boardHasSearch(site)) disk.makeFolder(searchPath(site));

  const std::string statePath = pathIn(site, std::string(buildStateName));
  BuildReport report;
  const BuildState previous = readPreviousState(disk, site, statePath, report.stateProblem);
  // What a killed build left of the areas' numbered pages, however many
  // pages it was writing: the temporary files of the areas' numbered form.
  if (site.format == OutputFormat::modern) {
    disk.removeFilesNamed(site.output.string(), [&](std::string_view entry) {
      const std::optional<std::string_view> output = outputOfHiddenName(entry);
      return output && std::ranges::any_of(site.areas, [&](const SiteArea& area) {
               return numberOfPage(*output, area.page).has_value();
             });
    });
  }
  const std::optional<FileTime> siteTime = disk.fileTime(site.file.string());
  const std::string cachePath = pathIn(site, std::string(checksumCacheName));
  const std::optional<std::string> cacheFile = wholeFileOrNothing(disk, cachePath);
  const ChecksumCache known = cacheFile ? parseChecksums(*cacheFile) : ChecksumCache{};
  // The files of the areas not converted, whose checksums stay known.
  std::vector<FolderFile> kept;

  report.areas.resize(site.areas.size());
  std::vector<AreaJob> jobs;
  for (std::size_t at = 0; at < site.areas.size(); ++at) {
    const SiteArea& area = site.areas[at];
    std::optional<AreaRecord> record;
    if (auto found = previous.areas.find(area.name); found != previous.areas.end()) record = found->second;
    // A lost list of the area's files is made again with its page.
    // The search reads a skipped area's files from its JSON list.
    const bool listThere = (!site.json || disk.fileTime(pathIn(site, areaListName(area.name))).has_value()) &&
                           (!area.files || !request.folders || disk.fileTime(pathIn(site, areaSumsName(area.name)))) &&
                           (!boardHasSearch(site) || site.json);
    const bool forced = request.force || (request.forcedAreas != nullptr && request.forcedAreas->contains(area.name));
    const std::optional<FileTime> pageTime = disk.fileTime(pathIn(site, area.page));
    bool upToDate = !forced && listThere &&
                    areaIsUpToDate(record, area.page, request.today, pageTime, disk.fileTime(area.listing.string()),
                                   siteTime);
    // The files folder is read once, before the job: a page older than a
    // change there is made again. A folder that cannot be read fails the
    // area in its job.
    std::optional<FolderContents> folder;
    if (area.files && request.folders != nullptr) {
      try {
        folder = request.folders->contents(area.files->string());
        if (upToDate && newestChange(*folder) >= pageTime->modifiedNanoseconds) upToDate = false;
        // What a killed build left of the files beside the area's page.
        std::vector<std::string> beside = {"SHA256SUMS"};
        for (const FolderFile& file : folder->files) {
          if (hasFilePage(file.name)) beside.push_back(file.name + ".html");
        }
        disk.removeLeftovers(pathIn(site, area.name), beside);
      } catch (const RunError&) {
        upToDate = false;
      }
    }
    if (upToDate) {
      report.areas[at].outcome = AreaOutcome::skipped;
      if (folder) {
        report.areas[at].skipped = folder->skipped;
        kept.insert(kept.end(), folder->files.begin(), folder->files.end());
      }
    } else {
      jobs.push_back(AreaJob{at, {}, std::nullopt, std::move(folder)});
    }
  }
  // The search's index is made again when an area is converted, when an
  // area is gone from the site, or when the index is lost; then every
  // skipped area's files are read from its JSON list, and an area whose
  // list cannot be read is converted too.
  const bool searchLost = boardHasSearch(site) && !searchIndexAsLeft(disk, site, previous);
  const bool searchMade = boardHasSearch(site) && (!jobs.empty() || searchLost);
  std::optional<SearchIndexThread> searchIndex;
  if (searchMade) {
    // The index's work is about a reading's: a helper for each job and one
    // more. More helpers than that only cost more of the processor, on
    // caches and wake-ups, where the machine has no core to spare.
    searchIndex.emplace(disk, site, std::max(request.jobs, 1u) + 1);
    for (std::size_t at = 0; at < site.areas.size(); ++at) {
      if (report.areas[at].outcome != AreaOutcome::skipped) continue;
      std::optional<SearchArea> known = searchAreaOfList(disk, site, site.areas[at]);
      if (known) {
        searchIndex->settle(at, std::move(known));
      } else {
        report.areas[at] = {};
        jobs.push_back(AreaJob{at, {}, std::nullopt});
      }
    }
  }
  if (request.progress != nullptr) request.progress->areasToConvert.store(static_cast<int>(jobs.size()));
  {
    // Syncing and renaming wait for the disk, not the processor: as many
    // committers as jobs, and room for a few outputs of each.
    const std::size_t workers = std::max(request.jobs, 1u);
    CommitQueue committer(workers, workers * outputsWaitingPerJob,
                          [&](const std::string& folder) { disk.syncFolder(folder); });
    // A failed area the build state keeps keeps its last list, and so its
    // place in the search.
    convertAreas(request, known, committer, jobs, [&](AreaJob& job) {
      if (!searchIndex) return;
      const SiteArea& area = site.areas[job.area];
      if (job.search) {
        searchIndex->settle(job.area, std::move(job.search));
      } else {
        searchIndex->settle(job.area, previous.areas.contains(area.name) ? searchAreaOfList(disk, site, area)
                                                                         : std::nullopt);
      }
    });
    settleCommits(request, committer, jobs);
  }

  // A failed or stopped area keeps what the build knew of it; an area no
  // longer in the site is forgotten.
  BuildState state;
  for (const SiteArea& area : site.areas) {
    if (auto found = previous.areas.find(area.name); found != previous.areas.end()) state.areas.insert(*found);
  }
  for (AreaJob& job : jobs) {
    report.areas[job.area] = job.result;
    if (job.record) state.areas[site.areas[job.area].name] = *job.record;
    if (job.result.outcome == AreaOutcome::stopped) report.stopped = true;
  }

  removeStalePages(disk, site, state);

  // The checksums of the files still there; a failed or stopped area's
  // stay known too, as the folder may be the same at the next build.
  ChecksumCache sums;
  auto keep = [&](const FolderFile& file) {
    if (auto found = known.find(identityOf(file)); found != known.end()) sums.insert(*found);
  };
  for (const FolderFile& file : kept) keep(file);
  for (const AreaJob& job : jobs) {
    if (job.folder) std::ranges::for_each(job.folder->files, keep);
    sums.insert(job.taken.begin(), job.taken.end());
  }
  if (sums != known) {
    auto files = disk.jobFiles();
    if (auto failure = failureOf([&] { writeWholeFile(*files, cachePath, checksumText(sums)); })) {
      report.boardFailures.push_back(*failure);
    }
  }

  const CalendarDate built = request.today;
  state.built = built;
  const std::vector<NewFile> newFiles = newFilesOf(site, state, built);
  const IndexSettings board{site.title,    site.background,  site.border,
                            site.language, boardLinks(site), boardSearchOf(site)};
  std::optional<NewFilesNote> note;
  if (site.newPage) {
    note = NewFilesNote{pageAddress(*site.newPage), static_cast<std::int64_t>(newFiles.size()), site.newDays};
  }

  // The board's own files, in the order they are written: the index last,
  // once everything it links to is there.
  std::vector<BoardFile> boardFiles;
  if (site.newPage) {
    boardFiles.push_back({*site.newPage, [&](OutputWriter& page) {
                            writeNewFilesPage(site.format, page, board, newFiles, site.newDays,
                                              pageAddress(site.index), site.title, request.today);
                          }});
  }
  if (writesFeed(site)) {
    FeedSettings feed{site.title, site.baseUrl, pageAddress(*site.feed),
                      site.newPage ? pageAddress(*site.newPage) : std::string(), built};
    feed.rowLinks = site.format == OutputFormat::modern;
    boardFiles.push_back({*site.feed, [&, feed](OutputWriter& page) { page.writeText(atomFeed(feed, newFiles)); }});
  } else if (site.feed) {
    report.feedWithoutAddress = true;
  }
  if (site.json) {
    boardFiles.push_back(
        {std::string(siteListName), [&](OutputWriter& page) { page.writeText(siteJsonOf(site, state, built, disk)); }});
  }
  if (boardHasSearch(site)) {
    boardFiles.push_back({std::string(searchPageName), [&](OutputWriter& page) {
                            writeSearchPage(page, board, pageAddress(site.index));
                          }});
    if (!site.baseUrl.empty()) {
      boardFiles.push_back({std::string(openSearchName), [&](OutputWriter& page) {
                              page.writeText(openSearchDescription(site.title, site.baseUrl));
                            }});
    }
  }
  boardFiles.push_back({site.index, [&](OutputWriter& page) {
                          writeIndexPage(site.format, page, board, indexRows(site, state), request.today, note);
                        }});

  // A board file that is missing, changed by someone else or not written
  // by the last build is written again, with all the others.
  bool boardFilesAsLeft = true;
  for (const BoardFile& file : boardFiles) {
    const auto stamp = previous.boardFiles.find(file.name);
    const std::optional<FileTime> now = disk.fileTime(pathIn(site, file.name));
    boardFilesAsLeft = boardFilesAsLeft && now && stamp != previous.boardFiles.end() && stampOf(now) == stamp->second;
  }
  state.boardFiles = previous.boardFiles;
  if (state == previous && jobs.empty() && boardFilesAsLeft && !searchLost) return report;

  auto files = disk.jobFiles();
  // Written even after a stop, so that the pages already replaced are
  // known; and in place before the board's files, which the next build
  // writes again unless this one tells it they were all written. Every
  // page it names is in place and its folder synced already (settleCommits).
  state.boardFiles.clear();
  const std::string pendingState = stateText(state);
  const BoardFile stateFile{std::string(buildStateName),
                            [&](OutputWriter& file) { file.writeText(pendingState); }};
  // With the search's index to write between them, the state file goes
  // first on its own; otherwise it is synced with the board's files and
  // only its rename goes first.
  if (report.stopped || searchIndex) {
    if (auto failure = failureOf([&] { writeWholeFile(*files, statePath, pendingState); })) {
      report.boardFailures.push_back(*failure);
      return report;
    }
  }
  if (report.stopped) {
    if (searchIndex) searchIndex->forget();
    return report;
  }

  // The search's index before the pages that link to it.
  if (searchIndex) searchIndex->finish(report, *files);
  const std::optional<BoardFile> first = searchIndex ? std::nullopt : std::optional<BoardFile>(stateFile);
  if (!writeBoardFiles(report, state, disk, site, first, boardFiles)) return report;
  // Last, once the files it stamps are in place and their folder synced.
  if (auto failure = failureOf([&] { writeWholeFile(*files, statePath, stateText(state)); })) {
    report.boardFailures.push_back(*failure);
  }
  return report;
}

int buildExitStatus(const BuildReport& report) {
  for (const AreaResult& area : report.areas) {
    if (area.outcome == AreaOutcome::failed) return area.errorNumber;
  }
  return report.boardFailures.empty() ? 0 : report.boardFailures.front().errorNumber;
}

}  // namespace dirlume

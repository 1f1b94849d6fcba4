#include "app/board_build.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <thread>
#include <unordered_map>
#include <utility>

#include "app/checksum_cache.h"
#include "app/listing_job.h"
#include "render/checksum_list.h"
#include "render/modern/modern_file_page.h"
#include "render/feed/atom_feed.h"
#include "render/json/list_names.h"
#include "render/json/listing_json.h"
#include "render/new_files.h"
#include "render/outputs.h"
#include "render/page_defaults.h"
#include "system/clock.h"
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

// A listing whose reads count into the progress and stop the job when the
// build is to stop.
class WatchedSource final : public ByteSource {
 public:
  WatchedSource(std::unique_ptr<ByteSource> source, const BuildRequest& request)
      : source_(std::move(source)), request_(request) {}

  std::size_t read(char* buffer, std::size_t size) override {
    if (stopRequested(request_)) throw BuildStopped{};
    const std::size_t count = source_->read(buffer, size);
    if (request_.progress != nullptr) request_.progress->bytesRead.fetch_add(static_cast<std::int64_t>(count));
    return count;
  }

 private:
  std::unique_ptr<ByteSource> source_;
  const BuildRequest& request_;
};

class WatchedFiles final : public FileSystem {
 public:
  WatchedFiles(std::unique_ptr<FileSystem> files, const BuildRequest& request)
      : files_(std::move(files)), request_(request) {}
  std::unique_ptr<ByteSink> createOutput(const std::string& name) override { return files_->createOutput(name); }
  std::unique_ptr<ByteSource> openListing(const std::string& name) override {
    return std::make_unique<WatchedSource>(files_->openListing(name), request_);
  }

 private:
  std::unique_ptr<FileSystem> files_;
  const BuildRequest& request_;
};

std::string pathIn(const Site& site, const std::string& name) { return (site.output / name).string(); }

// Keeps the files dated from the start of the new-files window on: those a
// later build's new-files page and feed may show.
class RecentFiles final : public FileListener {
 public:
  RecentFiles(const CalendarDate& built, int newDays) : built_(built), newDays_(newDays) {}
  void file(const FileRecord& file) override {
    if (isRecentFile(file.date, built_, newDays_)) recent_.push_back(file);
  }
  std::vector<FileRecord> take() { return std::move(recent_); }

 private:
  CalendarDate built_;
  int newDays_;
  std::vector<FileRecord> recent_;
};

// Keeps the records of the downloads that get a page of their own.
class FilePageRecords final : public FileListener {
 public:
  void file(const FileRecord& file) override {
    if (!file.link.empty() && hasFilePage(file.diskName)) records_.push_back(file);
  }
  const std::vector<FileRecord>& records() const { return records_; }

 private:
  std::vector<FileRecord> records_;
};

// Both of two listeners.
class BothListeners final : public FileListener {
 public:
  BothListeners(FileListener& first, FileListener& second) : first_(first), second_(second) {}
  void file(const FileRecord& file) override {
    first_.file(file);
    second_.file(file);
  }

 private:
  FileListener& first_;
  FileListener& second_;
};

struct AreaJob {
  std::size_t area = 0;
  AreaResult result;
  std::optional<AreaRecord> record;  // after the page was written
  std::optional<FolderContents> folder = {};  // of an area with a files folder, when read already
  ChecksumCache taken = {};                   // the checksums the job had to read its files for
};

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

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

void convertArea(const BuildRequest& request, const ChecksumCache& known, AreaJob& job) {
  const Site& site = request.site;
  const SiteArea& area = site.areas[job.area];
  if (stopRequested(request)) return;
  if (request.progress != nullptr) request.progress->convertingArea.store(static_cast<int>(job.area));
  try {
    runNumbered([&] {
      WatchedFiles files(request.files.jobFiles(), request);
      PageSettings settings = areaSettings(site, area);
      if (area.files && request.folders != nullptr) {
        if (!job.folder) job.folder = request.folders->contents(area.files->string());
        settings.disk = areaDisk(*job.folder, area.unlisted);
        job.result.skipped = job.folder->skipped;
        takeChecksums(request, area.files->string(), known, *job.folder, *settings.disk, job.taken);
      }
      std::vector<OutputFile> outputs = {{settings.format, settings.outputFile}};
      if (site.json) outputs.push_back({OutputFormat::json, pathIn(site, areaListName(area.name))});
      RecentFiles recent(request.today, site.newDays);
      FilePageRecords pages;
      BothListeners records(recent, pages);
      // A page per download, on modern boards.
      const bool filePages = settings.disk && settings.format == OutputFormat::modern;
      ReadingReport reading;
      const ListingSummary summary =
          writeOutputs(settings, files, request.today, outputs, filePages ? &records : static_cast<FileListener*>(&recent),
                       &reading);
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
      job.result.reading = std::move(reading);
      const std::optional<FileTime> written = request.files.fileTime(settings.outputFile);
      job.record = AreaRecord{area.page, summary,
                              written ? PageStamp{written->size, written->modifiedNanoseconds} : PageStamp{},
                              recent.take()};
    });
  } catch (const BuildStopped&) {
    job.result.outcome = AreaOutcome::stopped;
  } catch (const RunError& error) {
    job.result = {AreaOutcome::failed, error.number(), std::string(error.subject())};
  }
  if (request.progress != nullptr) request.progress->areasDone.fetch_add(1);
}

// Converts the jobs, `request.jobs` at a time.
void convertAreas(const BuildRequest& request, const ChecksumCache& known, std::vector<AreaJob>& jobs) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t at = next.fetch_add(1); at < jobs.size(); at = next.fetch_add(1)) {
      convertArea(request, known, jobs[at]);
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


std::optional<AreaResult> failureOf(const std::function<void()>& action) {
  try {
    runNumbered(action);
  } catch (const RunError& error) {
    return AreaResult{AreaOutcome::failed, error.number(), std::string(error.subject())};
  }
  return std::nullopt;
}

// An area that has never been converted has no page to link to yet.
std::vector<IndexRow> indexRows(const Site& site, const BuildState& state) {
  std::vector<IndexRow> rows;
  for (const SiteArea& area : site.areas) {
    IndexRow row{area.title, {}, area.description, std::nullopt};
    if (auto record = state.areas.find(area.name); record != state.areas.end() && record->second.page == area.page) {
      row.page = area.page;
      row.summary = record->second.summary;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Every area's files that are new at `built`, newest first.
std::vector<NewFile> newFilesOf(const Site& site, const BuildState& state, const CalendarDate& built) {
  std::vector<NewFile> files;
  for (const SiteArea& area : site.areas) {
    const auto record = state.areas.find(area.name);
    if (record == state.areas.end()) continue;
    for (const FileRecord& file : record->second.recent) {
      if (isNewFile(file.date, built, site.newDays)) files.push_back({area.name, area.title, area.page, file});
    }
  }
  sortNewestFirst(files);
  return files;
}

// site.json: the areas with their counts and their own lists.
std::string siteJsonOf(const Site& site, const BuildState& state, const CalendarDate& built) {
  std::vector<SiteJsonArea> areas;
  for (const SiteArea& area : site.areas) {
    SiteJsonArea entry{{area.name, area.title, area.page}, areaListName(area.name), area.description, std::nullopt};
    if (auto record = state.areas.find(area.name); record != state.areas.end()) entry.summary = record->second.summary;
    areas.push_back(std::move(entry));
  }
  return siteJson(site.title, built, areas);
}

// Writes one of the board's own files through `write`; a failure is kept
// in the report, named after the file.
void writeBoardFile(BuildReport& report, FileSystem& files, const std::string& path,
                    const std::function<void(OutputWriter&)>& write) {
  if (auto failure = failureOf([&] {
        OutputWriter page(files.createOutput(path));
        write(page);
        page.close();
      })) {
    if (failure->subject.empty()) failure->subject = path;
    report.boardFailures.push_back(*failure);
  } else {
    report.written.push_back(path);
  }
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
  return settings;
}

bool areaIsUpToDate(const std::optional<AreaRecord>& record, const std::string& page,
                    const std::optional<FileTime>& pageTime, const std::optional<FileTime>& listingTime,
                    const std::optional<FileTime>& siteTime) {
  if (!record || record->page != page || !pageTime || !listingTime || !siteTime) return false;
  if (record->stamp != PageStamp{pageTime->size, pageTime->modifiedNanoseconds}) return false;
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
  disk.makeFolder(site.output.string());
  disk.removeLeftovers(site.output.string(), boardOutputNames(site));

  const std::string statePath = pathIn(site, std::string(buildStateName));
  const std::optional<std::string> stateFile = disk.readSmallFile(statePath);
  const BuildState previous = stateFile ? parseState(*stateFile) : BuildState{};
  const std::optional<FileTime> siteTime = disk.fileTime(site.file.string());
  const std::string cachePath = pathIn(site, std::string(checksumCacheName));
  const std::optional<std::string> cacheFile = disk.readSmallFile(cachePath);
  const ChecksumCache known = cacheFile ? parseChecksums(*cacheFile) : ChecksumCache{};
  // The files of the areas not converted, whose checksums stay known.
  std::vector<FolderFile> kept;

  BuildReport report;
  report.areas.resize(site.areas.size());
  std::vector<AreaJob> jobs;
  for (std::size_t at = 0; at < site.areas.size(); ++at) {
    const SiteArea& area = site.areas[at];
    std::optional<AreaRecord> record;
    if (auto found = previous.areas.find(area.name); found != previous.areas.end()) record = found->second;
    // A lost list of the area's files is made again with its page.
    const bool listThere = (!site.json || disk.fileTime(pathIn(site, areaListName(area.name))).has_value()) &&
                           (!area.files || !request.folders || disk.fileTime(pathIn(site, areaSumsName(area.name))));
    const std::optional<FileTime> pageTime = disk.fileTime(pathIn(site, area.page));
    bool upToDate = !request.force && listThere &&
                    areaIsUpToDate(record, area.page, pageTime, disk.fileTime(area.listing.string()), siteTime);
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
  if (request.progress != nullptr) request.progress->areasToConvert.store(static_cast<int>(jobs.size()));
  convertAreas(request, known, jobs);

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
  const std::string indexPath = pathIn(site, site.index);
  const bool changed = state != previous || !jobs.empty() || !disk.fileTime(indexPath);
  if (!changed) return report;

  auto files = disk.jobFiles();
  // Written even after a stop, so that the pages already replaced are known.
  if (auto failure = failureOf([&] { writeWholeFile(*files, statePath, stateText(state)); })) {
    report.boardFailures.push_back(*failure);
    return report;
  }
  if (report.stopped) return report;

  const std::vector<NewFile> newFiles = newFilesOf(site, state, built);
  const IndexSettings board{site.title, site.background, site.border, site.language};
  std::optional<NewFilesNote> note;
  if (site.newPage) {
    note = NewFilesNote{*site.newPage, static_cast<std::int64_t>(newFiles.size()), site.newDays};
    writeBoardFile(report, *files, pathIn(site, *site.newPage), [&](OutputWriter& page) {
      writeNewFilesPage(site.format, page, board, newFiles, site.newDays, site.index, site.title, request.today);
    });
  }
  if (site.feed && !site.baseUrl.empty()) {
    const FeedSettings feed{site.title, site.baseUrl, *site.feed, site.newPage.value_or(""), built};
    writeBoardFile(report, *files, pathIn(site, *site.feed),
                   [&](OutputWriter& page) { page.writeText(atomFeed(feed, newFiles)); });
  } else if (site.feed) {
    report.feedWithoutAddress = true;
  }
  if (site.json) {
    writeBoardFile(report, *files, pathIn(site, std::string(siteListName)),
                   [&](OutputWriter& page) { page.writeText(siteJsonOf(site, state, built)); });
  }
  writeBoardFile(report, *files, indexPath, [&](OutputWriter& page) {
    writeIndexPage(site.format, page, board, indexRows(site, state), request.today, note);
  });
  return report;
}

int buildExitStatus(const BuildReport& report) {
  for (const AreaResult& area : report.areas) {
    if (area.outcome == AreaOutcome::failed) return area.errorNumber;
  }
  return report.boardFailures.empty() ? 0 : report.boardFailures.front().errorNumber;
}

}  // namespace dirlume

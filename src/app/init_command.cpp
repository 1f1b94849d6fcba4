/*
 * Scans one folder for listings, guesses how each is to be read, and writes the result as a new
 * site file. The scan gives bare file names, which are joined to the folder again each time a file
 * is opened. A listing or directory list that cannot be opened or read costs one line on the error
 * stream and the work goes on, while a failure of the scan or of the write ends the command with
 * its error number. The site file is looked for both before the work and after a failed write, so
 * an existing one gives the same refusal either way.
 */
#include "app/init_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/site_draft.h"
#include "errors/failure_line.h"
#include "errors/file_errors.h"
#include "errors/run_error.h"
#include "files/posix_file_system.h"
#include "render/html_text.h"
#include "text/page_characters.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

// The board's title when the folder's name cannot be one.
constexpr std::string_view untitledBoard = "File areas";

// The file `name` in the folder as given: the name alone for the current
// folder.
std::string inFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return (fs::path(folder) / name).string();
}

// Whether anything at all has the name, a symbolic link that leads nowhere
// too.
bool somethingNamed(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The path is made absolute first, since "." has no name to show. For an empty folder in
// /srv/games the normal form is "/srv/games/", whose filename is empty, so the parent step gives
// "/srv/games" and the title is made from "games".
std::string boardTitle(const std::string& folder) {
  std::error_code failure;
  fs::path path = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), failure).lexically_normal();
  if (failure) return std::string(untitledBoard);
  if (path.filename().empty()) path = path.parent_path();
  const std::string title = titleText(path.filename().string());
  return title.empty() ? std::string(untitledBoard) : title;
}

// The names of the listings in the folder, sorted (see listedBefore), and its DIR.LST if it
// has one. A name the site file cannot hold is told on `errors` and left
// out.
struct FolderFiles {
  std::vector<std::string> listings;
  std::optional<std::string> directoryList;
};

FolderFiles filesIn(const std::string& folder, std::ostream& errors) {
  const std::string shown = folder.empty() ? "." : folder;
  std::error_code failure;
  fs::directory_iterator entry(shown, failure);
  FolderFiles found;
  // A failure to open the folder or to step through it ends the loop and is raised after it, so a
  // half-read folder never becomes a draft.
  for (; !failure && entry != fs::directory_iterator(); entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    std::error_code notRegular;
    // An entry whose type cannot be read counts as not regular and is skipped; its error stays
    // apart from the one that ends the scan.
    if (!entry->is_regular_file(notRegular)) continue;
    if (isDirectoryListName(name)) {
      // Folder entries come in no fixed order, so of several matching names the lowest is kept:
      // "DIR.LST" before "dir.lst", as capitals sort first.
      if (!found.directoryList || name < *found.directoryList) found.directoryList = name;
      continue;
    }
    if (!isListingName(name)) continue;
    if (firstForbiddenCharacter(name) || !isUtf8(name)) {
      errors << "dirlume: " << inFolder(folder, name) << ": left out: the site file cannot name it\n";
      continue;
    }
    found.listings.push_back(name);
  }
  if (failure) throw RunError(fileErrorNumber(FileOperation::findDirectory, failure.value()), shown);
  std::ranges::sort(found.listings, listedBefore);
  return found;
}

std::string areaLine(const DraftArea& area) {
  std::string line = "area " + area.name + ": " + area.listing + " read as " + std::string(nameOf(area.reading.layout));
  if (!area.reading.fileFound) return line + " (no file line found)";
  line += " (dates " + std::string(nameOf(area.reading.dateOrder)) + ", " + std::to_string(area.reading.headerLines) +
          (area.reading.headerLines == 1 ? " header line)" : " header lines)");
  return line;
}

int initFolder(const InitOptions& options, std::ostream& output, std::ostream& errors) {
  const std::string siteFile = inFolder(options.folder, defaultSiteFile);
  const auto refuse = [&] {
    errors << "dirlume: " << siteFile << ": already exists; not written\n";
    return siteFileExistsExitStatus;
  };
  if (somethingNamed(siteFile)) return refuse();

  const FolderFiles found = filesIn(options.folder, errors);
  PosixFileSystem files;
  DirectoryTitles titles;
  if (found.directoryList) {
    try {
      titles = directoryTitles(files.openListing(inFolder(options.folder, *found.directoryList)));
    } catch (const RunError& error) {
      // The titles stay empty here, so areas fall back to titles from their file names.
      errors << failureLine(error.number(), error.subject()) << "; its titles are not used\n";
    }
  }

  SiteDraft draft{boardTitle(options.folder), {}};
  // Names are given to the whole sorted list before any listing is opened and matched by index, so
  // one left out below does not shift the names of the others.
  const std::vector<std::string> names = areaNamesFor(found.listings);
  for (std::size_t at = 0; at < found.listings.size(); ++at) {
    const std::string& listing = found.listings[at];
    DraftArea area{names[at], directoryTitle(titles, listing), listing, {}};
    if (area.title.empty()) area.title = titleText(fs::path(listing).stem().string());
    if (area.title.empty()) area.title = area.name;
    try {
      area.reading = guessReading(files.openListing(inFolder(options.folder, listing)));
    } catch (const RunError& error) {
      errors << failureLine(error.number(), error.subject()) << "; left out\n";
      continue;
    }
    draft.areas.push_back(std::move(area));
  }

  const std::string text = siteFileText(draft);
  PosixFileSystem::Settings newFileOnly;
  // The first look at the name is long past by now; this setting keeps a site file made in the
  // meantime from being replaced.
  newFileOnly.replaceExisting = false;
  PosixFileSystem site(newFileOnly);
  try {
    const auto sink = site.createOutput(siteFile);
    sink->write(text.data(), text.size());
    sink->commit();
  } catch (const RunError&) {
    // Only a file that came meanwhile has the name now: the draft's own
    // gets it on success alone.
    if (somethingNamed(siteFile)) return refuse();
    throw;
  }

  const std::size_t count = draft.areas.size();
  output << "wrote " << siteFile << " (" << count << (count == 1 ? " area)\n" : " areas)\n");
  for (const DraftArea& area : draft.areas) output << areaLine(area) << '\n';
  output << std::flush;
  // The site file has been written even with no areas, so this is advice and the exit status stays
  // 0.
  if (draft.areas.empty()) {
    errors << "dirlume: " << (options.folder.empty() ? "." : options.folder)
           << ": no listing found; add an [[area]] table for each to " << siteFile << " before building\n";
  }
  return 0;
}

}  // namespace

int runInit(const InitOptions& options, std::ostream& output, std::ostream& errors) {
  try {
    return runNumbered([&] { return initFolder(options, output, errors); });
  } catch (const RunError& error) {
    errors << failureLine(error.number(), error.subject()) << '\n';
    return error.number();
  }
}

}  // namespace dirlume

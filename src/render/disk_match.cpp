/*
 * Passes listing events on to the outputs and completes each file from the area's folder on the
 * way. The constructor indexes the folder by lower-cased name, fileStart looks each name up and
 * marks it in listed_, and finish reports the files left unmarked, so finish has to come after the
 * last fileStart. The positions in byKey_ and listed_ are those of disk_.files, which must not
 * change meanwhile.
 */
#include "render/disk_match.h"

namespace dirlume {

std::string folderKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

DiskMatch::DiskMatch(const AreaDisk& disk, ListingEvents& outputs, ReadingReport& report)
    : disk_(disk), outputs_(outputs), report_(report), listed_(disk.files.size(), false) {
  // emplace keeps the first of two names that differ only in case; the second is never found and
  // ends up among the unlisted.
  for (std::size_t at = 0; at < disk.files.size(); ++at) byKey_.emplace(folderKey(disk.files[at].name), at);
}

const DiskFile* DiskMatch::found(std::string_view name) {
  auto entry = byKey_.find(folderKey(name));
  if (entry == byKey_.end()) return nullptr;
  listed_[entry->second] = true;
  return &disk_.files[entry->second];
}

void DiskMatch::tellFromDisk(ListedFile& told, const DiskFile& file) {
  size_ = std::to_string(file.size);
  date_ = listingDateText(file.date);
  told.size = size_;
  told.bytes = file.size;
  told.date = date_;
  told.listed = file.date;
}

void DiskMatch::fileStart(const ListedFile& file) {
  ListedFile told = file;
  // Looked up before the off-line test, so that an off-line file still present in the folder
  // counts as listed.
  const DiskFile* onDisk = file.name.empty() ? nullptr : found(file.name);
  if (file.offline || file.name.empty()) {
    outputs_.fileStart(told);
    return;
  }
  if (onDisk == nullptr) {
    told.unavailable = true;
    ++report_.unavailable;
    outputs_.fileStart(told);
    return;
  }
  told.diskName = onDisk->name;
  told.sha256 = onDisk->sha256;
  const bool sizeListed = file.bytes.has_value() || !file.size.empty();
  const bool dateListed = file.listed.has_value() || !file.date.empty();
  // Counts a file once even when both differ; the listed values are still the ones told.
  if ((file.bytes && *file.bytes != onDisk->size) || (file.listed && *file.listed != onDisk->date)) {
    ++report_.differing;
  }
  if (!sizeListed) {
    size_ = std::to_string(onDisk->size);
    told.size = size_;
    told.bytes = onDisk->size;
  }
  if (!dateListed) {
    date_ = listingDateText(onDisk->date);
    told.date = date_;
    told.listed = onDisk->date;
  }
  outputs_.fileStart(told);
}

void DiskMatch::finish() {
  for (std::size_t at = 0; at < disk_.files.size(); ++at) {
    if (listed_[at]) continue;
    const DiskFile& file = disk_.files[at];
    report_.unlisted.push_back(file.name);
    if (disk_.unlisted != UnlistedFiles::show) continue;
    ListedFile told;
    told.name = file.name;
    told.diskName = file.name;
    told.sha256 = file.sha256;
    tellFromDisk(told, file);
    outputs_.fileStart(told);
    outputs_.fileEnd();
  }
}

}  // namespace dirlume

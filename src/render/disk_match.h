// The listed files held against the area's files folder, between the
// listing's reader and the outputs: each listed name is found on disk
// without regard to case and linked by its disk name, a file the folder
// lacks is told as unavailable, a size or date the listing leaves out is
// taken from the disk, and the downloads no listing names are counted and,
// when asked, told after the last listed file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listing/listing_events.h"
#include "listing/reading_report.h"
#include "render/area_disk.h"

namespace dirlume {

// The key a name is found by: A to Z lower-cased.
std::string folderKey(std::string_view name);

class DiskMatch final : public ListingEvents {
 public:
  // Tells every event on to `outputs`; `report` gets what was found.
  DiskMatch(const AreaDisk& disk, ListingEvents& outputs, ReadingReport& report);

  void bannerLine(std::string_view line) override { outputs_.bannerLine(line); }
  void bannerEnd() override { outputs_.bannerEnd(); }
  void fileStart(const ListedFile& file) override;
  void descriptionLine(std::string_view text) override { outputs_.descriptionLine(text); }
  void fileEnd() override { outputs_.fileEnd(); }
  void heading(std::string_view line) override { outputs_.heading(line); }

  // After the listing's last line: the downloads it did not name, told on
  // as files when the area shows them, and their names into the report.
  void finish();

 private:
  const DiskFile* found(std::string_view name);
  void tellFromDisk(ListedFile& told, const DiskFile& file);

  const AreaDisk& disk_;
  ListingEvents& outputs_;
  ReadingReport& report_;
  std::unordered_map<std::string, std::size_t> byKey_;  // the first file of each key
  std::vector<bool> listed_;                            // of each file, whether a listing named it
  std::string size_;                                    // the texts told of the open file
  std::string date_;
};

}  // namespace dirlume

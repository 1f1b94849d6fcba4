#include "conversion/file_records.h"

#include "conversion/link_address.h"
#include "conversion/pcboard_text.h"

namespace dirlume {

void FileRecordMaker::fileStart(const PcboardFile& file) {
  record_.name = plainText(file.name);
  record_.offline = file.offline();
  record_.link = record_.offline || file.name.empty()
                     ? std::string()
                     : linkAddress(settings_.fileLinkPrefix, file.name, settings_.linkCase);
  record_.size = listingSize(file.size);
  record_.date = file.listed;
  record_.description.clear();
  std::string first = plainText(file.description);
  if (!first.empty()) record_.description.push_back(std::move(first));
}

void FileRecordMaker::descriptionLine(std::string_view text) { record_.description.push_back(plainText(text)); }

}  // namespace dirlume

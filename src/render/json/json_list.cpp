#include "render/json/json_list.h"

#include <string>

#include "render/json/listing_json.h"

namespace dirlume {
namespace {

class JsonList final : public ListingOutput, FileListener {
 public:
  // Only the rows of a modern page have ids to link to.
  JsonList(OutputWriter& list, const PageSettings& settings)
      : list_(list),
        settings_(settings),
        rowPage_(settings.format == OutputFormat::modern ? settings.listPage : std::string()) {}

  void start() override {
    list_.writeText(areaJsonStart(AreaHeading{settings_.listName, settings_.pageTitle, settings_.listPage}));
  }
  FileListener* records() override { return this; }
  void file(const FileRecord& file) override {
    line_.clear();
    appendFileJsonLine(line_, file, first_, rowPage_);
    list_.writeText(line_);
    first_ = false;
  }
  void finish(const ListingSummary& summary) override { list_.writeText(areaJsonEnd(summary)); }

 private:
  OutputWriter& list_;
  const PageSettings& settings_;
  const std::string rowPage_;  // the page whose rows the permalinks lead to; empty for none
  std::string line_;  // the line being made, kept for its room
  bool first_ = true;
};

}  // namespace

std::unique_ptr<ListingOutput> jsonList(OutputWriter& list, const PageSettings& settings) {
  return std::make_unique<JsonList>(list, settings);
}

}  // namespace dirlume

// What a listing says, whatever its layout: the banner above the files, the
// files with their description lines, and the headings between them. A
// layout reader turns the listing's lines into these events; the outputs,
// the summary and the records of the files are told them, all in one
// reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/calendar_date.h"

namespace dirlume {

// One file as its listing spells it. The texts look into the line being
// read, so they live only while the event is handled.
struct ListedFile {
  std::string_view name;         // blanks trimmed
  std::string_view size;         // as listed, blanks trimmed
  std::string_view date;         // as listed, blanks trimmed
  std::string_view description;  // the first description line
  std::optional<CalendarDate> listed;  // the date, when the date text is one
  std::optional<std::int64_t> bytes;   // the size, when it is a number
  bool offline = false;                // cannot be downloaded (OFF-LINE, DELETED ...)
  bool markedNew = false;              // the listing marks it new ("*" after the date)
  std::optional<std::int64_t> downloads = {};  // how often it was downloaded, when the listing says
  // Of an area with a files folder: the name as the folder spells it, which
  // the link then uses as it is (empty: the listed name, in the link case),
  // and whether the folder lacks the file.
  std::string_view diskName = {};
  bool unavailable = false;
  std::string_view sha256 = {};  // of the file on disk, in hex; empty when not known
};

// In listing order:
//   bannerLine(line)        each line of the banner
//   bannerEnd()             once, after the banner
//   fileStart(file)         a file: its record begins
//   descriptionLine(text)   more description for the open record
//   fileEnd()               the record is complete
//   heading(line)           a heading between files, never inside a record
class ListingEvents {
 public:
  virtual ~ListingEvents() = default;
  virtual void bannerLine(std::string_view) {}
  virtual void bannerEnd() {}
  virtual void fileStart(const ListedFile& file) = 0;
  virtual void descriptionLine(std::string_view) {}
  virtual void fileEnd() {}
  virtual void heading(std::string_view) {}
};

struct ListingSummary;

// Tells every event to each of several listeners, in the order they were
// added; and counts each file into a summary first, when given one, without
// a listener of its own.
class EventFanOut final : public ListingEvents {
 public:
  void add(ListingEvents& listener) { listeners_.push_back(&listener); }
  void countInto(ListingSummary& summary) { summary_ = &summary; }
  bool empty() const { return listeners_.empty() && summary_ == nullptr; }

  void bannerLine(std::string_view line) override {
    for (ListingEvents* listener : listeners_) listener->bannerLine(line);
  }
  void bannerEnd() override {
    for (ListingEvents* listener : listeners_) listener->bannerEnd();
  }
  void fileStart(const ListedFile& file) override {
    if (summary_ != nullptr) count(file);
    for (ListingEvents* listener : listeners_) listener->fileStart(file);
  }
  void descriptionLine(std::string_view text) override {
    for (ListingEvents* listener : listeners_) listener->descriptionLine(text);
  }
  void fileEnd() override {
    for (ListingEvents* listener : listeners_) listener->fileEnd();
  }
  void heading(std::string_view line) override {
    for (ListingEvents* listener : listeners_) listener->heading(line);
  }

 private:
  // The file counted into the summary.
  void count(const ListedFile& file);

  std::vector<ListingEvents*> listeners_;
  ListingSummary* summary_ = nullptr;
};

}  // namespace dirlume

// A record's entries read one by one in any order, each with its values and
// its time from the one event clock, for a table that shows any of millions of
// events without holding them: entries are read a clock stride at a time
// (starting from the clock a whole read kept there), and the last strides
// read are kept as their bytes and times alone, 16 bytes an entry: a value
// is a function of its reading, looked up when the entry is asked for.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "export/views/record_series.hpp"
#include "export/walk/event_time.hpp"
#include "export/walk/record_values.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

// One entry as a table shows it.
struct EventRow {
  std::uint32_t index = 0;  // 0-based; the event number is index + 1
  Entry bytes{};
  EventTime time;  // invalid where the time stamp is no time of day
  std::array<ColumnValue, 2> values{};
};

// The CSV's text of an entry's time stamp ("9:05:07 AM", "25:61:00"), for a
// time stamp that is no time of day.
std::string StampText(const Entry& entry);

class RecordEntries {
 public:
  // The entries `whole` read (a whole read of the record, which holds its clock strides).
  RecordEntries(InputFile& recording, const ListedRecord& record, const RecordSeries& whole);

  std::uint32_t count() const { return count_; }
  std::size_t columns() const { return columns_; }
  // Entry `index`, or nothing where it lies beyond the entries read or could not be read.
  std::optional<EventRow> At(std::uint32_t index);

 private:
  struct Stride {
    std::uint32_t number = 0;
    std::vector<Entry> entries;
    std::vector<std::int64_t> seconds;  // kNoTime for a stamp that is no time of day
  };
  static constexpr std::int64_t kNoTime = INT64_MIN;
  const Stride* Read(std::uint32_t stride);

  static constexpr std::size_t kStridesKept = 64;

  InputFile& recording_;
  ListedRecord record_;
  const std::vector<EventClock::State>& clocks_;
  std::uint32_t count_ = 0;
  std::size_t columns_ = 0;
  std::list<Stride> kept_;  // the latest read first
  // The record's values by reading, once a stride's read has met its header.
  std::optional<RecordValues> values_;
};

}  // namespace korvan

#include "export/views/record_entries.hpp"

#include <algorithm>

#include "export/text/stamp_text.hpp"
#include "export/walk/record_walk.hpp"

namespace korvan {

namespace {

// Takes a stride's entries with their times, and the record's value columns.
class StrideReader {
 public:
  StrideReader(std::vector<Entry>& entries, std::vector<std::int64_t>& seconds,
               EventClock::State clock, std::int64_t noTime, std::optional<RecordValues>& values)
      : entries_(entries), seconds_(seconds), clock_(clock), noTime_(noTime), values_(values) {}

  bool Begin(const WalkedRecord& record) {
    if (record.columns && !values_) values_.emplace(*record.columns, true);
    return true;
  }
  bool Take(const WalkEntry& e) {
    const EventTime time = clock_.Next(e.seconds(), e.minutes(), e.hours());
    entries_.push_back(e.bytes());
    seconds_.push_back(time.valid ? time.seconds : noTime_);
    return true;
  }
  bool End() { return true; }
  std::error_code OutputError() const { return {}; }

 private:
  std::vector<Entry>& entries_;
  std::vector<std::int64_t>& seconds_;
  EventClock clock_;
  std::int64_t noTime_;
  std::optional<RecordValues>& values_;
};

}  // namespace

std::string StampText(const Entry& entry) {
  return StampText(entry[entry::kSeconds], entry[entry::kMinutes], entry[entry::kHours]);
}

RecordEntries::RecordEntries(InputFile& recording, const ListedRecord& record,
                             const RecordSeries& whole)
    : recording_(recording),
      record_(record),
      clocks_(whole.clocks),
      count_(whole.entries()),
      columns_(whole.count) {}

const RecordEntries::Stride* RecordEntries::Read(std::uint32_t stride) {
  const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                 [stride](const Stride& s) { return s.number == stride; });
  if (kept != kept_.end()) {
    kept_.splice(kept_.begin(), kept_, kept);
    return &kept_.front();
  }
  if (stride >= clocks_.size()) return nullptr;
  Stride read{stride, {}, {}};
  const std::uint32_t first = stride * kClockStride;
  read.entries.reserve(std::min<std::uint32_t>(kClockStride, count_ - first));
  read.seconds.reserve(read.entries.capacity());
  StrideReader reader(read.entries, read.seconds, clocks_[stride], kNoTime, values_);
  NoProgress quiet;
  WalkRecordRange(recording_, record_, {first, std::min(first + kClockStride, count_)}, quiet,
                  reader);
  kept_.push_front(std::move(read));
  if (kept_.size() > kStridesKept) kept_.pop_back();
  return &kept_.front();
}

std::optional<EventRow> RecordEntries::At(std::uint32_t index) {
  if (index >= count_) return std::nullopt;
  const Stride* stride = Read(index / kClockStride);
  if (stride == nullptr) return std::nullopt;
  const std::uint32_t at = index % kClockStride;
  if (at >= stride->entries.size()) return std::nullopt;  // its read failed
  EventRow row;
  row.index = index;
  row.bytes = stride->entries[at];
  const std::int64_t seconds = stride->seconds[at];
  if (seconds != kNoTime) row.time = {true, seconds};
  if (values_) {
    for (std::size_t c = 0; c < columns_; ++c) row.values[c] = values_->Value(c, row.bytes);
  }
  return row;
}

}  // namespace korvan

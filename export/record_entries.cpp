#include "export/record_entries.hpp"

#include <algorithm>

#include "export/event_line.hpp"
#include "export/record_walk.hpp"

namespace korvan {

namespace {

// Takes a stride's entries with their times and values.
class StrideReader {
 public:
  StrideReader(std::vector<EventRow>& out, EventClock::State clock) : out_(out), clock_(clock) {}

  bool Begin(const WalkedRecord& record) {
    columns_ = record.columns ? record.columns->count() : 0;
    return true;
  }
  bool Take(const WalkEntry& e) {
    EventRow row;
    row.index = e.index();
    row.bytes = e.bytes();
    row.time = clock_.Next(e.seconds(), e.minutes(), e.hours());
    for (std::size_t c = 0; c < columns_; ++c) row.values[c] = e.Value(c);
    out_.push_back(row);
    return true;
  }
  bool End() { return true; }
  std::error_code OutputError() const { return {}; }

 private:
  std::vector<EventRow>& out_;
  EventClock clock_;
  std::size_t columns_ = 0;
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
  Stride read{stride, {}};
  const std::uint32_t first = stride * kClockStride;
  read.rows.reserve(std::min<std::uint32_t>(kClockStride, count_ - first));
  StrideReader reader(read.rows, clocks_[stride]);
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
  if (at >= stride->rows.size()) return std::nullopt;  // its read failed
  return stride->rows[at];
}

}  // namespace korvan

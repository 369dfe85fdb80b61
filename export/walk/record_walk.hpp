// The one walk over a record's entries, which every output of a record
// consumes: the fixed CSV, the chart's series, and each that comes after them.
// The walk reads and decodes the header, picks the mode's family, counts the
// entries present, reads the entries in large pieces (falling back to each
// entry's own reads where a piece cannot be read), reports progress and polls
// for a stop (and looks at a pending one every few hundred entries between the
// polls), and ends with the one result of every walk:
//
// - a stop: everything taken before it is kept (Stopped);
// - a failed value read or time stamp read: no entry for it (nothing is
//   invented of bytes that could not be read), the walk ends (ReadError);
// - entries beyond the end of the file: the present ones taken (CutShort);
// - a consumer whose output failed: nothing more is given to it (WriteError).
//
// A consumer is a plain class (see WalkConsumer); the walk is a template over
// it, so that its work for each entry is inlined into the loop.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "export/walk/entry_reader.hpp"
#include "export/walk/export_result.hpp"
#include "export/walk/record_values.hpp"
#include "files/file_io.hpp"
#include "recording/header_decoder.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

// What the walk knows of a record before its first entry.
struct WalkedRecord {
  ListedRecord listed;
  std::array<std::uint8_t, kHeaderSize> header{};
  DecodedHeader decoded;  // the summary line (numbered as the list had it) and the settings
  const SensorModeRow* mode = nullptr;  // nullptr: a code outside the ten known modes
  std::optional<ValueColumns> columns;  // the mode's value columns; nothing for an unknown mode
  std::uint32_t EventCount = 0;         // what the header says
  std::uint32_t entriesPresent = 0;     // entries whose bytes the mode reads lie inside the file
  // The day the record started, when its header holds a calendar date.
  std::optional<std::chrono::year_month_day> date;

  const RecordSettings& settings() const { return decoded.settings; }
  // The mode's name, or RECORD for an unknown mode.
  std::string_view modeName() const { return mode != nullptr ? mode->name : kUnknownModeName; }
};

// Reads and decodes the record's header. False, with the result a ReadError
// and its reason, when the header cannot be read.
bool StartWalk(InputFile& recording, const ListedRecord& listed, WalkedRecord& record,
               ExportResult& result);

// One entry as the walk hands it out.
class WalkEntry {
 public:
  WalkEntry(std::uint32_t index, const Entry& bytes, RecordValues& values)
      : index_(index), bytes_(bytes), values_(values) {}

  // 0-based; the event number is index() + 1.
  std::uint32_t index() const { return index_; }
  const Entry& bytes() const { return bytes_; }
  // The time stamp's bytes: BCD seconds and minutes, the hours with the 12-hour bits.
  std::uint8_t seconds() const { return bytes_[entry::kSeconds]; }
  std::uint8_t minutes() const { return bytes_[entry::kMinutes]; }
  std::uint8_t hours() const { return bytes_[entry::kHours]; }
  // Column c's value, the same double the CSV prints, with its state.
  ColumnValue Value(std::size_t column) const { return values_.Value(column, bytes_); }
  RecordValues& values() const { return values_; }

 private:
  std::uint32_t index_;
  const Entry& bytes_;
  RecordValues& values_;
};

// What the walk asks of a consumer. Each call but OutputError returns false when
// the consumer's output failed; the walk then gives it nothing more and ends
// with a WriteError carrying OutputError().
template <class C>
concept WalkConsumer = requires(C& c, const WalkedRecord& record, const WalkEntry& entry) {
  // Once the header is decoded; for an unknown mode too, which has no entries.
  { c.Begin(record) } -> std::same_as<bool>;
  // Every entry taken, in order.
  { c.Take(entry) } -> std::same_as<bool>;
  // After the last entry, a stop or a read failure.
  { c.End() } -> std::same_as<bool>;
  { c.OutputError() } -> std::same_as<std::error_code>;
};

// From how many entries on a walk remembers its values by reading.
inline constexpr std::uint32_t kRememberValuesFrom = 2048;

namespace walk {

inline ExportResult& Failed(ExportResult& result, const std::error_code& error) {
  result.status = ExportStatus::WriteError;
  result.error = error;
  return result;
}

// The end of a walk: the consumer's, then the progress at the entries present
// and, where the file held fewer than the header says, CutShort; for a record
// of an unknown mode, UnknownMode.
template <WalkConsumer Consumer>
ExportResult Finish(const WalkedRecord& record, Progress& progress, Consumer& consumer,
                    ExportResult& result) {
  if (!consumer.End()) return Failed(result, consumer.OutputError());
  if (result.status != ExportStatus::Complete) return result;
  if (!record.columns) {
    result.status = ExportStatus::UnknownMode;
  } else {
    progress.SetProgress(record.entriesPresent);
    if (record.entriesPresent < record.EventCount) result.status = ExportStatus::CutShort;
  }
  return result;
}

}  // namespace walk

// How often the one-thread walk looks at a pending stop between its polls: in
// entries, far fewer than any output makes in a millisecond, so that a stop
// ends it at once.
inline constexpr std::uint32_t kStopLookEntries = 256;

namespace walk {

// Whether to stop before the step'th entry of a walk: at a poll (reporting
// `done` first) as the front end answers, and between the polls every
// kStopLookEntries entries where a stop is pending.
inline bool StopBefore(Progress& progress, std::uint32_t step, std::int64_t done) {
  if (progress.Due()) {
    progress.SetProgress(done);
    return progress.StopRequested();
  }
  return step % kStopLookEntries == 0 && progress.StopPending();
}

// The walk's entry loop, once the consumer has begun a record of a known mode.
template <WalkConsumer Consumer>
ExportResult TakeEntries(InputFile& recording, const WalkedRecord& record, Progress& progress,
                         Consumer& consumer, ExportResult& result) {
  RecordValues values(*record.columns, record.entriesPresent >= kRememberValuesFrom);
  EntryReader reader(recording, record.listed.offset + kEntryOffset,
                     ValueBytesRead(record.columns->layout));
  Entry entry{};
  for (std::uint32_t i = 0; i < record.entriesPresent; ++i) {
    if (StopBefore(progress, i, i)) {
      result.status = ExportStatus::Stopped;
      break;
    }
    if (reader.Next(i, entry) != EntryReader::Read::Ok) {
      result.status = ExportStatus::ReadError;
      result.error = recording.LastError();
      break;
    }
    if (!consumer.Take(WalkEntry(i, entry, values))) return Failed(result, consumer.OutputError());
    ++result.entriesDone;
  }
  return Finish(record, progress, consumer, result);
}

}  // namespace walk

// Walks the record's entries into the consumer. The progress maximum is the
// record's EventCount; progress counts entries.
template <WalkConsumer Consumer>
ExportResult WalkRecord(InputFile& recording, const ListedRecord& listed, Progress& progress,
                        Consumer& consumer) {
  ExportResult result;
  WalkedRecord record;
  if (!StartWalk(recording, listed, record, result)) return result;
  progress.Start(record.EventCount);
  if (!consumer.Begin(record)) return walk::Failed(result, consumer.OutputError());
  if (!record.columns) return walk::Finish(record, progress, consumer, result);
  return walk::TakeEntries(recording, record, progress, consumer, result);
}

// A stretch of a record's entries: first to end - 1, 0-based.
struct EntryRange {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  std::uint32_t size() const { return end > first ? end - first : 0; }
  bool empty() const { return size() == 0; }
  bool operator==(const EntryRange&) const = default;
};

namespace walk {

// The entry loop of a range: as TakeEntries, from the range's first entry to
// its end (within the entries present); the progress counts from its first.
template <WalkConsumer Consumer>
ExportResult TakeRange(InputFile& recording, const WalkedRecord& record, EntryRange range,
                       Progress& progress, Consumer& consumer, ExportResult& result) {
  const std::uint32_t end = std::min(range.end, record.entriesPresent);
  RecordValues values(*record.columns, range.size() >= kRememberValuesFrom);
  EntryReader reader(recording, record.listed.offset + kEntryOffset,
                     ValueBytesRead(record.columns->layout));
  Entry entry{};
  for (std::uint32_t i = range.first; i < end; ++i) {
    if (StopBefore(progress, i - range.first, i - range.first)) {
      result.status = ExportStatus::Stopped;
      break;
    }
    const auto read = reader.Next(i, entry);
    if (read == EntryReader::Read::ValueFailed) {
      result.status = ExportStatus::ReadError;
      result.error = recording.LastError();
      break;
    }
    if (!consumer.Take(WalkEntry(i, entry, values))) return Failed(result, consumer.OutputError());
    ++result.entriesDone;
    if (read == EntryReader::Read::TimeFailed) {
      result.status = ExportStatus::ReadError;
      result.error = recording.LastError();
      break;
    }
  }
  if (!consumer.End()) return Failed(result, consumer.OutputError());
  if (result.status == ExportStatus::Complete) {
    progress.SetProgress(end > range.first ? end - range.first : 0);
    if (record.entriesPresent < record.EventCount && range.end > record.entriesPresent) {
      result.status = ExportStatus::CutShort;
    }
  }
  return result;
}

}  // namespace walk

// Walks only the entries of `range` into the consumer, as WalkRecord walks
// every entry: Begin with the record, Take of each entry of the range present
// in the file, End. The progress maximum is the range's size. A range reaching
// past the entries present ends CutShort where the record is; its entriesDone
// are the entries of the range taken.
template <WalkConsumer Consumer>
ExportResult WalkRecordRange(InputFile& recording, const ListedRecord& listed, EntryRange range,
                             Progress& progress, Consumer& consumer) {
  ExportResult result;
  WalkedRecord record;
  if (!StartWalk(recording, listed, record, result)) return result;
  progress.Start(range.size());
  if (!consumer.Begin(record)) return walk::Failed(result, consumer.OutputError());
  if (!record.columns) return walk::Finish(record, progress, consumer, result);
  return walk::TakeRange(recording, record, range, progress, consumer, result);
}

}  // namespace korvan

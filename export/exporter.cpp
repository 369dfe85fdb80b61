#include "export/exporter.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "export/value_columns.hpp"
#include "recording/bytes.hpp"
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"
#include "recording/messages.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

namespace {

using Entry = std::array<std::uint8_t, kEntrySize>;

constexpr std::size_t kFlushSize = 64 * 1024;
constexpr std::size_t kEntriesPerRead = 8192;

// The header at offset; bytes past the end of the file read as zero.
bool ReadHeader(InputFile& file, std::int64_t offset,
                std::array<std::uint8_t, kHeaderSize>& header) {
  header.fill(0);
  const std::int64_t wanted =
      std::clamp<std::int64_t>(file.size() - offset, 0, static_cast<std::int64_t>(kHeaderSize));
  return file.ReadAt(offset, std::span(header.data(), static_cast<std::size_t>(wanted))) == wanted;
}

// "%09d,%d:%d%d:%d%d" (or two hour digits) and the suffix: the hour byte's
// 12-hour bit decides " AM,", " PM," or a bare ",".
void AppendNumberAndTime(TextBuffer& line, std::uint32_t index, const Entry& e) {
  const std::uint8_t seconds = e[2];
  const std::uint8_t minutes = e[3];
  std::uint8_t hours = e[4];
  const bool twelveHour = (hours & kTwelveHourBit) != 0;
  const bool pm = twelveHour && (hours & kPmBit) != 0;
  if (twelveHour) hours &= kTwelveHourMask;
  line.Int(static_cast<std::int32_t>(index + 1), 9, true).Append(",");
  if (bytes::HighNibble(hours) != 0) line.Int(bytes::HighNibble(hours));
  line.Int(bytes::LowNibble(hours)).Append(":");
  line.Int(bytes::HighNibble(minutes)).Int(bytes::LowNibble(minutes)).Append(":");
  line.Int(bytes::HighNibble(seconds)).Int(bytes::LowNibble(seconds));
  line.Append(twelveHour ? (pm ? " PM," : " AM,") : ",");
}

// Buffers whole lines and hands them to the output in large writes.
class LineSink {
 public:
  explicit LineSink(OutputFile& out) : out_(out) { text_.Reserve(kFlushSize + 512); }
  TextBuffer& text() { return text_; }
  bool FlushIfFull() { return text_.size() < kFlushSize || Flush(); }
  bool Flush() {
    if (text_.empty()) return true;
    const bool ok = out_.Write(text_.str());
    text_.Clear();
    return ok;
  }

 private:
  OutputFile& out_;
  TextBuffer text_;
};

// Reads a record's entries in large pieces. Where a large read fails, the entry
// is read as the value and time stamp reads of a single entry, so that a failure
// is found at the entry it concerns.
class EntryReader {
 public:
  EntryReader(InputFile& file, std::int64_t bodyStart, std::size_t valueBytes)
      : file_(file), bodyStart_(bodyStart), valueBytes_(valueBytes) {}

  enum class Read { Ok, ValueFailed, TimeFailed };

  Read Next(std::uint32_t index, Entry& entry) {
    entry.fill(0);
    if (index < first_ || index >= first_ + count_) {
      if (!Fill(index)) return ReadSingle(index, entry);
    }
    const std::size_t at = static_cast<std::size_t>(index - first_) * kEntrySize;
    const std::size_t n = std::min(kEntrySize, bytes_ - at);
    std::copy_n(chunk_.begin() + static_cast<std::ptrdiff_t>(at), n, entry.begin());
    return Read::Ok;
  }

 private:
  std::int64_t EntryOffset(std::uint32_t index) const {
    return bodyStart_ + static_cast<std::int64_t>(index) * static_cast<std::int64_t>(kEntrySize);
  }

  bool Fill(std::uint32_t index) {
    const std::int64_t from = EntryOffset(index);
    const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(
        file_.size() - from, 0, static_cast<std::int64_t>(kEntriesPerRead * kEntrySize)));
    chunk_.resize(kEntriesPerRead * kEntrySize);
    count_ = 0;
    if (file_.ReadAt(from, std::span(chunk_.data(), wanted)) != static_cast<std::int64_t>(wanted)) {
      return false;
    }
    first_ = index;
    bytes_ = wanted;
    count_ = static_cast<std::uint32_t>((wanted + kEntrySize - 1) / kEntrySize);
    return true;
  }

  Read ReadSingle(std::uint32_t index, Entry& entry) {
    const std::int64_t at = EntryOffset(index);
    const auto value = std::span(entry.data(), valueBytes_);
    if (file_.ReadAt(at, value) != static_cast<std::int64_t>(value.size())) {
      entry.fill(0);
      return Read::ValueFailed;
    }
    std::array<std::uint8_t, 3> time{};
    if (file_.ReadAt(at + 2, time) != static_cast<std::int64_t>(time.size())) {
      time.fill(0);  // never the bytes of another entry
      std::copy(time.begin(), time.end(), entry.begin() + 2);
      return Read::TimeFailed;
    }
    std::copy(time.begin(), time.end(), entry.begin() + 2);
    return Read::Ok;
  }

  InputFile& file_;
  std::int64_t bodyStart_;
  std::size_t valueBytes_;
  std::vector<std::uint8_t> chunk_;
  std::uint32_t first_ = 0;
  std::uint32_t count_ = 0;
  std::size_t bytes_ = 0;
};

// How many of the record's entries have the bytes their mode reads inside the file.
std::uint32_t EntriesPresent(std::int64_t fileSize, std::int64_t bodyStart, std::size_t need,
                             std::uint32_t eventCount) {
  const std::int64_t room = fileSize - bodyStart - static_cast<std::int64_t>(need);
  if (room < 0) return 0;
  const std::int64_t fit = room / static_cast<std::int64_t>(kEntrySize) + 1;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(fit, eventCount));
}

}  // namespace

ExportResult ExportRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                          Progress& progress) {
  ExportResult result;
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!ReadHeader(recording, record.offset, header)) {
    result.status = ExportStatus::ReadError;
    return result;
  }
  const DecodedHeader decoded = DecodeHeader(header, record.listedCount);
  const RecordSettings& settings = decoded.settings;
  result.EventCount = settings.EventCount;

  LineSink sink(out);
  TextBuffer& text = sink.text();
  text.Append("Record \xB9 ").Int(record.listNumber, 5, true).Append(".");
  text.Append(std::string_view(decoded.line).substr(std::min<std::size_t>(9, decoded.line.size())));

  const auto columns = MakeValueColumns(settings);
  const auto fail = [&result] {
    result.status = ExportStatus::WriteError;
    return result;
  };
  progress.Start(settings.EventCount);
  if (columns == nullptr) {
    // An unknown mode: the title and the summary, without a line end.
    return sink.Flush() ? result : fail();
  }
  text.Append(columns->layout() == ColumnLayout::Esd
                  ? ",,,\r\n   Number,   Time, Value(V),\r\n"
                  : ",,,\r\n   Number,   Time,   Peak,   Average,\r\n");
  if (!sink.Flush()) return fail();

  const std::int64_t bodyStart = record.offset + kEntryOffset;
  result.entriesPresent =
      EntriesPresent(recording.size(), bodyStart, columns->bytesRead(), settings.EventCount);
  const std::size_t valueBytes = columns->layout() == ColumnLayout::Esd ? 2 : kEntrySize;
  EntryReader reader(recording, bodyStart, valueBytes);
  Entry entry{};
  for (std::uint32_t i = 0; i < result.entriesPresent; ++i) {
    if (progress.Due()) {
      progress.SetProgress(i);
      progress.Breathe();
      if (progress.StopRequested()) {
        result.status = ExportStatus::Stopped;
        return sink.Flush() ? result : fail();
      }
    }
    const auto read = reader.Next(i, entry);
    if (read == EntryReader::Read::ValueFailed) {
      result.status = ExportStatus::ReadError;
      return sink.Flush() ? result : fail();
    }
    AppendNumberAndTime(text, i, entry);
    columns->Append(entry, text);
    ++result.linesWritten;
    if (read == EntryReader::Read::TimeFailed) {
      // The entry's line is still written; the export ends before the next one.
      result.status = ExportStatus::ReadError;
      return sink.Flush() ? result : fail();
    }
    if (!sink.FlushIfFull()) return fail();
  }
  if (!sink.Flush()) return fail();
  progress.SetProgress(result.entriesPresent);
  if (result.entriesPresent < settings.EventCount) result.status = ExportStatus::CutShort;
  return result;
}

std::optional<std::string_view> ProposedName(InputFile& recording, std::int32_t recordOffset) {
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!ReadHeader(recording, recordOffset, header)) return std::nullopt;
  return SensorModeName(bytes::I8(header, header::kSensorMode));
}

std::filesystem::path BackupPath(const std::filesystem::path& chosen) {
  // Not path::stem(): a name like ".csv" has the extension ".csv" and an empty stem here.
  const std::string name = chosen.filename().string();
  const auto dot = name.rfind('.');
  return chosen.parent_path() / (name.substr(0, dot) + ".BAK");
}

ExportResult SaveRecord(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                        const std::filesystem::path& chosen, Progress& progress) {
  ExportResult failed;
  failed.status = ExportStatus::WriteError;
  if (fs.Exists(chosen)) {
    const auto backup = BackupPath(chosen);
    // An existing backup stays as it is and the chosen file is overwritten. A
    // backup that cannot be made stops the export: the file is never lost.
    if (!fs.Exists(backup) && !fs.Rename(chosen, backup)) return failed;
  }
  const auto out = fs.Create(chosen);
  if (out == nullptr) return failed;
  ExportResult result = ExportRecord(recording, record, *out, progress);
  if (!out->Close()) result.status = ExportStatus::WriteError;
  return result;
}

std::string ExportMessage(const ExportResult& result) {
  switch (result.status) {
    case ExportStatus::Complete:
    case ExportStatus::Stopped:
      return {};
    case ExportStatus::ReadError:
      return std::string(messages::kDiskReadError);
    case ExportStatus::WriteError:
      return std::string(messages::kErrorFileWrite);
    case ExportStatus::CutShort:
      return std::string(messages::kCutShort) + std::to_string(result.entriesPresent) + " of " +
             std::to_string(result.EventCount) + " events";
  }
  return {};
}

}  // namespace korvan

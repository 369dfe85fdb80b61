#include "export/exporter.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "export/entry_reader.hpp"
#include "export/event_line.hpp"
#include "export/line_sink.hpp"
#include "export/value_columns.hpp"
#include "recording/bytes.hpp"
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"
#include "recording/messages.hpp"
#include "recording/path_text.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

ExportResult ExportRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                          Progress& progress) {
  ExportResult result;
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!ReadRecordHeader(recording, record.offset, header)) {
    result.status = ExportStatus::ReadError;
    result.error = recording.LastError();
    return result;
  }
  const DecodedHeader decoded = DecodeHeader(header, record.listedCount);
  const RecordSettings& settings = decoded.settings;
  result.EventCount = settings.EventCount;

  LineSink sink(out);
  TextBuffer text;
  text.Append("Record \xB9 ").Int(record.listNumber, 5, true).Append(".");
  text.Append(std::string_view(decoded.line).substr(std::min<std::size_t>(9, decoded.line.size())));

  const auto columns = MakeValueColumns(settings);
  const auto fail = [&result, &out] {
    result.status = ExportStatus::WriteError;
    result.error = out.LastError();
    return result;
  };
  progress.Start(settings.EventCount);
  if (columns == nullptr) {
    // An unknown mode: the title and the summary, without a line end.
    sink.Append(text.str());
    return sink.Flush() ? result : fail();
  }
  text.Append(columns->layout() == ColumnLayout::Esd
                  ? ",,,\r\n   Number,   Time, Value(V),\r\n"
                  : ",,,\r\n   Number,   Time,   Peak,   Average,\r\n");
  sink.Append(text.str());
  if (!sink.Flush()) return fail();

  const std::int64_t bodyStart = record.offset + kEntryOffset;
  result.entriesPresent =
      EntriesPresent(recording.size(), bodyStart, columns->bytesRead(), settings.EventCount);
  const std::size_t valueBytes = columns->layout() == ColumnLayout::Esd ? 2 : kEntrySize;
  EntryReader reader(recording, bodyStart, valueBytes);
  EventLineWriter lines(*columns, result.entriesPresent);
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
      result.error = recording.LastError();
      return sink.Flush() ? result : fail();
    }
    lines.Write(sink, i, entry);
    ++result.linesWritten;
    if (read == EntryReader::Read::TimeFailed) {
      // The entry's line is still written; the export ends before the next one.
      result.status = ExportStatus::ReadError;
      result.error = recording.LastError();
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
  if (!ReadRecordHeader(recording, recordOffset, header)) return std::nullopt;
  return SensorModeName(bytes::I8(header, header::kSensorMode));
}

std::filesystem::path BackupPath(const std::filesystem::path& chosen) {
  // Not path::stem(): a name like ".csv" has the extension ".csv" and an empty stem here.
  const std::string name = Utf8Text(chosen.filename());
  const auto dot = name.rfind('.');
  return chosen.parent_path() / PathFromUtf8(name.substr(0, dot) + ".BAK");
}

ExportResult SaveRecord(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                        const std::filesystem::path& chosen, Progress& progress) {
  ExportResult failed;
  failed.status = ExportStatus::WriteError;
  // The recording itself as the output, by its name or a link: refused before
  // anything is renamed or emptied, so the recording is never lost.
  if (recording.IsSameFile(chosen)) {
    failed.error = FileError::IsTheRecording;
    return failed;
  }
  // Only a regular file is kept as a backup. Renaming a device, FIFO or
  // terminal would move it away and leave a plain file in its place; a link is
  // written through, as any program writing to it would.
  if (fs.IsRegularFile(chosen)) {
    const auto backup = BackupPath(chosen);
    // An existing backup stays as it is and the chosen file is overwritten. A
    // backup that cannot be made stops the export: the file is never lost.
    if (!fs.Exists(backup) && !fs.Rename(chosen, backup, failed.error)) return failed;
  }
  const auto out = fs.Create(chosen, failed.error);
  if (out == nullptr) return failed;
  ExportResult result = ExportRecord(recording, record, *out, progress);
  if (!out->Close() && result.status != ExportStatus::WriteError) {
    result.status = ExportStatus::WriteError;
    result.error = out->LastError();
  }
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

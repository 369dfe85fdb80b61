#include "export/save_record.hpp"

#include <array>

#include "export/entry_reader.hpp"
#include "export/exporter.hpp"
#include "export/save_flow.hpp"
#include "export/tidy_csv.hpp"
#include "recording/record_date.hpp"
#ifdef KORVAN_HAVE_WORKBOOK
#include "export/workbook.hpp"
#endif

namespace korvan {

ExportResult WriteRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                         SaveFormat format, Progress& progress) {
  switch (format) {
    case SaveFormat::Csv:
      break;
    case SaveFormat::Workbook: {
#ifdef KORVAN_HAVE_WORKBOOK
      return ExportWorkbookRecord(recording, record, out, progress);
#else
      ExportResult refused;
      refused.status = ExportStatus::WriteError;
      refused.error = FileError::NoWorkbooks;
      return refused;
#endif
    }
    case SaveFormat::Tidy:
      return ExportTidyRecord(recording, record, out, progress);
  }
  return ExportRecord(recording, record, out, progress);
}

ExportResult SaveRecord(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                        const std::filesystem::path& chosen, SaveFormat format,
                        Progress& progress) {
  return SaveOutput(fs, recording, chosen, [&](OutputFile& out) {
    return WriteRecord(recording, record, out, format, progress);
  });
}

std::string ProposedFileName(InputFile& recording, std::int32_t recordOffset, SaveFormat format) {
  return ProposedFileName(ProposedName(recording, recordOffset), format);
}

bool LacksCalendarDate(InputFile& recording, std::int32_t recordOffset) {
  std::array<std::uint8_t, kHeaderSize> header{};
  return ReadRecordHeader(recording, recordOffset, header) && !RecordDate(header);
}

}  // namespace korvan

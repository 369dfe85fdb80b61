#include "export/walk/record_walk.hpp"

#include "recording/record_date.hpp"
#include "recording/record_facts.hpp"

namespace korvan {

bool StartWalk(InputFile& recording, const ListedRecord& listed, WalkedRecord& record,
               ExportResult& result) {
  record.listed = listed;
  if (!ReadRecordHeader(recording, listed.offset, record.header)) {
    result.status = ExportStatus::ReadError;
    result.error = recording.LastError();
    return false;
  }
  result.headerRead = true;
  record.decoded = DecodeHeader(record.header, listed.listedCount);
  const RecordSettings& settings = record.decoded.settings;
  record.EventCount = settings.EventCount;
  record.mode = FindSensorMode(settings.SensorMode);
  if (record.mode != nullptr) record.columns = record.mode->columns(settings);
  record.entriesPresent =
      FactsOf(record.header, settings, recording.size(), listed.offset).entriesPresent;
  record.date = RecordDate(record.header);
  result.EventCount = record.EventCount;
  result.entriesPresent = record.entriesPresent;
  return true;
}

}  // namespace korvan

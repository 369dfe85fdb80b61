#include "export/statistics/recording_reading.hpp"

#include <utility>

namespace korvan {

RecordingReading ReadRecording(FileSystem& fs, const std::filesystem::path& path,
                               const StatisticsOptions& options, ReadingSteps& steps) {
  const OpenedRecording opened = OpenRecording(fs, path, steps.Scanning());
  RecordingReading read;
  read.outcome = opened.outcome;
  read.error = opened.error;
  if (steps.ScanStopped(opened.outcome)) {
    read.end = ReadingEnd::Stopped;
    return read;
  }
  if (opened.outcome != OpenOutcome::Listed) {
    read.end = ReadingEnd::Unreadable;
    return read;
  }
  return ReadRecording(*opened.file, opened.list, options, steps);
}

RecordingReading ReadRecording(InputFile& recording, const RecordList& list,
                               const StatisticsOptions& options, ReadingSteps& steps) {
  RecordingReading read;
  const std::optional<std::vector<ListedRecord>> chosen = steps.Chosen(recording, list);
  if (!chosen) {
    read.end = ReadingEnd::Refused;
    return read;
  }
  read.chosen = chosen->size();
  for (std::size_t i = 0; i < chosen->size(); ++i) {
    const ListedRecord& record = (*chosen)[i];
    // Stopped between two records: the next one is never begun.
    if (steps.StopBefore(i, chosen->size())) {
      read.end = ReadingEnd::Stopped;
      return read;
    }
    Progress& progress = steps.Reading(i, chosen->size(), record);
    RecordStatistics stats = StatisticsOf(recording, record, options, progress);
    const bool goOn = steps.Done(recording, record, stats, progress);
    if (stats.result.status == ExportStatus::Stopped || !goOn) {
      read.end = ReadingEnd::Stopped;
      return read;
    }
    read.records.push_back(std::move(stats));
  }
  return read;
}

}  // namespace korvan

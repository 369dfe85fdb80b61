#include "app/notices.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "app/file_names.hpp"
#include "app/message_text.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_flow.hpp"

namespace korvan::app {

namespace {

// A note of records without a calendar date names at most this many.
constexpr std::size_t kMostUndatedNamed = 5;

QString Tr(const char* text) {
  return QCoreApplication::translate("Notices", text);
}

// "1 event", "14 events".
QString Events(std::uint64_t n) {
  return n == 1 ? Tr("1 event") : Tr("%1 events").arg(GroupedCount(n));
}

// "36,700,000 of 200,000,000 events", "0 of 1 event".
QString EventsOf(std::uint64_t done, std::uint64_t total) {
  return total == 1 ? Tr("%1 of 1 event").arg(GroupedCount(done))
                    : Tr("%1 of %2 events").arg(GroupedCount(done), GroupedCount(total));
}

// "3 of 14 files", "0 of 1 file".
QString FilesOf(std::uint64_t done, std::uint64_t total) {
  return total == 1 ? Tr("%1 of 1 file").arg(GroupedCount(done))
                    : Tr("%1 of %2 files").arg(GroupedCount(done), GroupedCount(total));
}

QString FileName(const SavedRecord& saved) {
  return NameOf(saved.path.filename());
}

// "3 of 14 records", "0 of 1 record".
QString RecordsOf(std::uint64_t done, std::uint64_t total) {
  return total == 1 ? Tr("%1 of 1 record").arg(GroupedCount(done))
                    : Tr("%1 of %2 records").arg(GroupedCount(done), GroupedCount(total));
}

// Nothing was put in place: "Stopped: ESD_CDM.xlsx was not saved; the file
// there before is kept".
QString NotSaved(const QString& how, OutputKept kept, const QString& fileName) {
  return kept == OutputKept::Previous
             ? Tr("%1: %2 was not saved; the file there before is kept").arg(how, fileName)
             : Tr("%1: %2 was not saved").arg(how, fileName);
}

bool NothingInPlace(OutputKept kept) {
  return kept == OutputKept::Previous || kept == OutputKept::Nothing;
}

}  // namespace

QString ScanStoppedNotice(std::size_t listed) {
  const QString records = listed == 1 ? Tr("1 record") : Tr("%1 records").arg(GroupedCount(listed));
  return Tr("Stopped: %1 listed; the rest of the file was not read").arg(records);
}

QString SaveNotice(const ExportResult& result, const QString& fileName) {
  switch (result.status) {
    case ExportStatus::Complete:
      return Tr("Saved %1 in %2").arg(Events(result.entriesDone), fileName);
    case ExportStatus::CutShort:
      return Tr("Saved %1 in %2").arg(EventsOf(result.entriesDone, result.EventCount), fileName);
    case ExportStatus::UnknownMode:
      return Tr("Saved no values in %1: the record's sensor mode is unknown").arg(fileName);
    case ExportStatus::Stopped:
      if (result.stoppedWhenComplete) {
        return Tr("Stopped after the output was complete: %1 saved in %2; it is kept")
            .arg(Events(result.entriesDone), fileName);
      }
      if (NothingInPlace(result.kept)) return NotSaved(Tr("Stopped"), result.kept, fileName);
      return Tr("Stopped: %1 saved in %2; the file is partial")
          .arg(EventsOf(result.entriesDone, result.EventCount), fileName);
    case ExportStatus::ReadError:
      if (NothingInPlace(result.kept)) {
        return NotSaved(Tr("Stopped by a read error"), result.kept, fileName);
      }
      return Tr("Stopped by a read error: %1 saved in %2; the file is partial")
          .arg(EventsOf(result.entriesDone, result.EventCount), fileName);
    case ExportStatus::WriteError:
      return {};
  }
  return {};
}

QString WithBackupNote(const QString& notice, const Replacement& replaced,
                       const QString& fileName) {
  const std::string note = BackupNote(replaced, fileName.toStdString());
  if (note.empty() || notice.isEmpty()) return notice;
  return Tr("%1; %2").arg(notice, FromCore(note));
}

QString WithBackupsNote(const QString& notice, const SaveAllSummary& summary,
                        const QString& target) {
  if (summary.oneFile)
    return WithBackupNote(notice, summary.replaced, QFileInfo(target).fileName());
  QString text = notice;
  if (summary.backups > 0) {
    text += summary.backups == 1 ? Tr("; 1 file there before is kept as its backup")
                                 : Tr("; %1 files there before are kept as their backups")
                                       .arg(GroupedCount(summary.backups));
  }
  if (summary.overwritten > 0) {
    text += summary.overwritten == 1 ? Tr("; 1 file was overwritten, its older backup kept")
                                     : Tr("; %1 files were overwritten, their older backups kept")
                                           .arg(GroupedCount(summary.overwritten));
  }
  return text;
}

QString WithUndatedNote(const QString& notice, std::span<const std::int32_t> listNumbers) {
  if (listNumbers.empty()) return notice;
  if (listNumbers.size() == 1) {
    return Tr("%1; record %2: %3")
        .arg(notice, QString::number(listNumbers.front()), FromCore(NoCalendarDateMessage()));
  }
  QStringList numbers;
  for (std::size_t i = 0; i < listNumbers.size() && i < kMostUndatedNamed; ++i) {
    numbers.append(QString::number(listNumbers[i]));
  }
  if (listNumbers.size() > kMostUndatedNamed) numbers.append(QStringLiteral("…"));
  return Tr("%1; %2 records have no calendar date (%3): their times are times of day alone")
      .arg(notice, GroupedCount(listNumbers.size()), numbers.join(QStringLiteral(", ")));
}

QString SaveAllNotice(const SaveAllSummary& summary, const QString& target) {
  const bool oneFile = summary.oneFile;
  // A folder in full; the one file by its name, as a save names it.
  const QString where = oneFile ? QFileInfo(target).fileName() : QDir::toNativeSeparators(target);
  const auto counted = [oneFile](std::uint64_t done, std::uint64_t all) {
    return oneFile ? RecordsOf(done, all) : FilesOf(done, all);
  };
  switch (summary.status) {
    case ExportStatus::Complete:
    case ExportStatus::CutShort:
    case ExportStatus::UnknownMode: {
      QString notice;
      if (oneFile) {
        notice = summary.saved == 1
                     ? Tr("Saved 1 record in %1").arg(where)
                     : Tr("Saved %1 records in %2").arg(GroupedCount(summary.saved), where);
      } else {
        notice = summary.saved == 1
                     ? Tr("Saved 1 file in %1").arg(where)
                     : Tr("Saved %1 files in %2").arg(GroupedCount(summary.saved), where);
      }
      if (summary.cutShort > 0) {
        notice += Tr("; %1 of them cut short").arg(GroupedCount(summary.cutShort));
      }
      if (summary.unknownMode > 0) {
        notice += Tr("; %1 of an unknown sensor mode, without values")
                      .arg(GroupedCount(summary.unknownMode));
      }
      return notice;
    }
    case ExportStatus::Stopped: {
      if (summary.stoppedWhenComplete) {
        return Tr("Stopped after the output was complete: %1 saved in %2; it is kept")
            .arg(RecordsOf(summary.saved, summary.total), where);
      }
      if (oneFile && NothingInPlace(summary.kept))
        return NotSaved(Tr("Stopped"), summary.kept, where);
      QString notice =
          Tr("Stopped: %1 saved in %2").arg(counted(summary.saved, summary.total), where);
      if (const SavedRecord* partial = summary.partial) {
        const QString events = EventsOf(partial->result.entriesDone, partial->result.EventCount);
        notice += oneFile ? Tr("; it is partial: %1 of record %2")
                                .arg(events, QString::number(partial->record.listNumber))
                          : Tr("; %1 is partial: %2").arg(FileName(*partial), events);
      } else if (oneFile) {
        notice += Tr("; it is partial");
      }
      return notice;
    }
    case ExportStatus::ReadError:
    case ExportStatus::WriteError:
      return Tr("Not finished: %1 saved in %2").arg(counted(summary.saved, summary.total), where);
  }
  return {};
}

QString ReportNotice(const ExportResult& saved, std::size_t records, const QString& fileName) {
  switch (saved.status) {
    case ExportStatus::Complete:
      return records == 1
                 ? Tr("Saved the report of 1 record in %1").arg(fileName)
                 : Tr("Saved the report of %1 records in %2").arg(GroupedCount(records), fileName);
    case ExportStatus::Stopped:
      if (saved.stoppedWhenComplete) {
        return Tr("Stopped after the output was complete: the report of %1 saved in %2; it is "
                  "kept")
            .arg(records == 1 ? Tr("1 record") : Tr("%1 records").arg(GroupedCount(records)),
                 fileName);
      }
      return NotSaved(Tr("Stopped"), saved.kept, fileName);
    default:
      return {};
  }
}

QString SaveMessage(const ExportResult& result, const QString& chosen, const QString& recording,
                    bool* warning) {
  switch (result.status) {
    case ExportStatus::Complete:
    case ExportStatus::Stopped:
      return {};
    case ExportStatus::CutShort:
    case ExportStatus::UnknownMode:
    case ExportStatus::ReadError:
    case ExportStatus::WriteError:
      break;
  }
  // The file the message is about: the recording read, or the file saved.
  const bool aboutRecording = SubjectOf(result.status) == MessageSubject::Recording;
  QString text =
      FailureText(ExportMessage(result), aboutRecording ? recording : chosen, result.error);
  // What could be read is kept, said to be a part; a file that could not be
  // replaced is kept as it was.
  const QString name = QFileInfo(chosen).fileName();
  if (result.kept == OutputKept::Partial) {
    text += QLatin1Char('\n') + name + QStringLiteral(": ") + FromCore(PartialMessage(result));
  } else if (const std::string_view kept = NotWrittenMessage(result); !kept.empty()) {
    text += QLatin1Char('\n') + name + QStringLiteral(": ") + FromCore(kept);
  }
  if (warning != nullptr) {
    *warning =
        result.status == ExportStatus::CutShort || result.status == ExportStatus::UnknownMode;
  }
  return text;
}

QString StopSaveQuestion(const QString& saving, bool madeAtItsEnd) {
  return madeAtItsEnd
             ? Tr("Saving %1 is not finished. Stop and give it up? A workbook is made "
                  "only at its end: nothing of it is saved.")
                   .arg(saving)
             : Tr("Saving %1 is not finished. Stop and keep the part written?").arg(saving);
}

QString SaveAllStoppedMessage(const SaveAllSummary& summary, const QString& target) {
  const bool oneFile = summary.oneFile;
  const QString where = QDir::toNativeSeparators(target);
  if (summary.stoppedWhenComplete) {
    return Tr("Stopped after the output was complete: %1 in %2; it is kept.")
        .arg(RecordsOf(summary.saved, summary.total), where);
  }
  if (oneFile && NothingInPlace(summary.kept)) {
    return NotSaved(Tr("Stopped"), summary.kept, where) + QLatin1Char('.');
  }
  QString message =
      oneFile
          ? Tr("Stopped: %1 complete in %2.").arg(RecordsOf(summary.saved, summary.total), where)
          : Tr("Stopped: %1 complete in %2.").arg(FilesOf(summary.saved, summary.total), where);
  message += QLatin1Char('\n');
  if (const SavedRecord* partial = summary.partial) {
    const QString events = EventsOf(partial->result.entriesDone, partial->result.EventCount);
    message += oneFile ? Tr("Record %1 is partial: %2 saved.")
                             .arg(QString::number(partial->record.listNumber), events)
                       : Tr("%1 is partial: %2 saved.").arg(FileName(*partial), events);
  } else {
    message += oneFile ? Tr("No record is partial.") : Tr("No file is partial.");
  }
  return message;
}

}  // namespace korvan::app

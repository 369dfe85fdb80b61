// What the window tells once an operation has ended, beyond the core's
// messages: the status bar's notice of what a scan or a save kept, and the
// message of a stopped Save All. Counts are grouped by thousands; files are
// named without their folder, folders in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <QString>

#include "export/formats/output_format.hpp"
#include "export/save/save_all.hpp"
#include "export/walk/export_result.hpp"

namespace korvan::app {

// "Stopped: 5,848 records listed; the rest of the file was not read".
QString ScanStoppedNotice(std::size_t listed);

// "Saved 14 events in ESD_CDM.csv", "Stopped: 36,700,000 of 200,000,000
// events saved in ESD_CDM.csv", …; empty after a write error, whose message
// box is all there is to say.
QString SaveNotice(const ExportResult& result, const QString& fileName);

// The notice of a save, and what the save did to the file its name held
// (BackupNote), where it replaced one: "Saved 14 events in ESD_CDM.csv;
// ESD_CDM.csv was replaced; the file there before is kept as ESD_CDM.BAK".
QString WithBackupNote(const QString& notice, const Replacement& replaced, const QString& fileName);
// The same for a Save All: the one file's, or how many of the records' files
// replaced one: "...; 3 files there before are kept as their backups".
QString WithBackupsNote(const QString& notice, const SaveAllSummary& summary,
                        const QString& target);

// The notice of a save, and what it says of the records saved without a
// calendar date (their list numbers), whose times are times of day alone:
// "Saved 14 events in ESD_CDM.xlsx; record 3: its date is no calendar date:
// …"; the notice as it is for none.
QString WithUndatedNote(const QString& notice, std::span<const std::int32_t> listNumbers);

// A file per record into a folder (`target`): "Saved 14 files in /data",
// "Stopped: 3 of 14 files saved in /data; 00004_ESD_CDM.csv holds 1,234 of
// 20,000 events", …; one file of every record (`target` the file): "Saved 14
// records in demo.xlsx", "Stopped: 3 of 14 records saved in demo.xlsx; it
// holds 1,234 of 20,000 events of record 4", ….
QString SaveAllNotice(const SaveAllSummary& summary, const QString& target);

// The notice of a report written into `fileName`: "Saved the report of 14
// records in audit.pdf", "Stopped: audit.pdf was not saved; the file there
// before is kept"; empty where a message box says what went wrong.
QString ReportNotice(const ExportResult& saved, std::size_t records, const QString& fileName);

// The message box after a save that did not come out whole (a record cut
// short or of an unknown mode, a read or write error): the core's message
// about the recording read or the file saved (`chosen`), and what became of
// the file; empty where the notice says all (complete, stopped). `warning`:
// whether it is a warning rather than an error.
QString SaveMessage(const ExportResult& result, const QString& chosen, const QString& recording,
                    bool* warning);

// The question before a save running is stopped as its window closes:
// "Saving ESD_CDM.csv is not finished. Stop and keep the part written?"; for
// a file made only at its end (a workbook), that it is then given up.
QString StopSaveQuestion(const QString& saving, bool madeAtItsEnd);

// A stopped Save All's message: how many of the files (of the records in the
// one file) are complete and which is partial, with how many of its events.
QString SaveAllStoppedMessage(const SaveAllSummary& summary, const QString& target);

}  // namespace korvan::app

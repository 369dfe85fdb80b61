#include "app/events_save.hpp"

#include <QFileInfo>

#include "app/file_names.hpp"
#include "app/message_text.hpp"
#include "app/notices.hpp"
#include "app/save_formats.hpp"
#include "export/save/save_flow.hpp"
#include "export/save/save_record.hpp"
#include "export/walk/chosen_entries.hpp"

namespace korvan::app {

EventsSave::EventsSave(QWidget& window, Dialogs& dialogs, FileSystem& files, QString recording,
                       ListedRecord record, QString modeName)
    : QObject(&window),
      window_(window),
      dialogs_(dialogs),
      files_(files),
      recording_(std::move(recording)),
      record_(record),
      modeName_(std::move(modeName)) {}

// A save still running is given up and waited for.
EventsSave::~EventsSave() = default;

void EventsSave::Save(std::shared_ptr<const EventRows> rows, std::vector<RowSpan> spans) {
  if (busy()) return;
  const std::vector<SaveFormat> formats = OfferedFormats();
  // The mode's name and what is saved ("EMI_EF_events.csv"), or the name chosen last.
  const QString what = spans.empty() ? tr("events") : tr("selected");
  const QString proposed =
      lastName_.isEmpty()
          ? FromCore(ProposedFileName((modeName_ + QLatin1Char('_') + what).toStdString(),
                                      FormatOf(format_)))
          : NameInFormat(lastName_, format_);
  const std::optional<SaveAnswer> chosen =
      dialogs_.AskSavePath(&window_, places_.Folder(Place::Save), proposed, formats, format_);
  if (!chosen) return;
  const OutputFormat& format = FormatOf(chosen->format);
  const QString name = QFileInfo(chosen->path).fileName();
  const std::string note = ReplacementNote(
      WhatSaveDoes(files_, PathOf(chosen->path), format.backup), name.toStdString());
  if (!note.empty() &&
      !dialogs_.AskReplace(&window_, FromCore(note) + QStringLiteral(".\n") + tr("Replace it?"))) {
    return;
  }
  format_ = chosen->format;
  lastName_ = chosen->path;
  places_.SetFolder(Place::Save, QFileInfo(chosen->path).absolutePath());

  saving_ = name;
  madeAtItsEnd_ = !format.madeBeforeWritten.empty();
  result_ = std::make_shared<ExportResult>();
  operation_ = std::make_unique<LongOperation>(window_, ProgressKind::Recording);
  window_.setEnabled(false);
  // Queued: the operation is deleted there, outside its own signal.
  connect(
      operation_.get(), &LongOperation::WorkDone, this,
      [this, path = chosen->path] { Finished(path, *result_); }, Qt::QueuedConnection);
  operation_->Run([&files = files_, recording = PathOf(recording_), record = record_,
                   rows = std::move(rows), spans = std::move(spans), path = PathOf(chosen->path),
                   &format, result = result_](Progress& progress) {
    std::error_code error;
    const std::unique_ptr<InputFile> file = files.OpenRead(recording, error);
    if (file == nullptr) {
      result->status = ExportStatus::ReadError;
      result->error = error;
      result->kept = files.Exists(path) ? OutputKept::Previous : OutputKept::Nothing;
      return;
    }
    // Which entries the rows hold: a read of the rows' ends in a value's order.
    const std::optional<EntryChoice> choice = ChoiceOfRows(rows, *file, record, spans, progress);
    if (!choice) {
      result->status = ExportStatus::Stopped;
      result->kept = files.Exists(path) ? OutputKept::Previous : OutputKept::Nothing;
      return;
    }
    *result = SaveChosenEntries(files, *file, record, *choice, path, format, progress);
  });
}

bool EventsSave::StopForClose() {
  if (!busy()) return true;
  if (!dialogs_.AskYesNo(&window_, StopSaveQuestion(saving_, madeAtItsEnd_))) return false;
  // Nobody will see what it leaves: a workbook is given up.
  operation_->Abandon();
  return true;
}

void EventsSave::Finished(const QString& chosen, const ExportResult& result) {
  window_.setEnabled(true);
  {
    const std::unique_ptr<LongOperation> ended = std::move(operation_);
    ended->Close();
  }
  const QString name = QFileInfo(chosen).fileName();
  emit Ended(WithBackupNote(SaveNotice(result, name), result.replaced, name));
  if (!window_.isVisible()) return;  // closed meanwhile: nothing more is said
  bool warning = false;
  const QString message = SaveMessage(result, chosen, recording_, &warning);
  if (!message.isEmpty()) {
    dialogs_.ShowMessage(&window_, message, warning ? MessageIcon::Warning : MessageIcon::Error);
  }
}

}  // namespace korvan::app

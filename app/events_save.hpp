// A record window's save of the events its table shows (what its filters
// keep) or of the rows selected in it, in any format of the format table,
// through the record's own writers and save flow (SaveChosenEntries): the
// lines are the record's for those events. The Save dialog and the question
// before a file is replaced are the main window's; the save runs on a worker
// under the progress window of a save, whose close stops it keeping what was
// written, while the record window takes no input; what was kept is said
// once it has ended.
#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QWidget>

#include "app/dialogs.hpp"
#include "app/long_operation.hpp"
#include "app/remembered_places.hpp"
#include "export/formats/output_format.hpp"
#include "export/views/event_rows.hpp"
#include "export/views/row_find.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"

namespace korvan::app {

class EventsSave final : public QObject {
  Q_OBJECT

 public:
  // `window`: the record window, which the progress window stays above and
  // which takes no input while it runs; `recording` the path it was opened by.
  EventsSave(QWidget& window, Dialogs& dialogs, FileSystem& files, QString recording,
             ListedRecord record, QString modeName);
  ~EventsSave() override;

  // Asks for the file and its format, then saves the entries of `rows`: every
  // row's without spans, else those of the spans (the rows selected).
  void Save(std::shared_ptr<const EventRows> rows, std::vector<RowSpan> spans);
  bool busy() const { return operation_ != nullptr; }
  // As the window closes during a save: whether to stop it (asked; yes where
  // none runs), and then it is given up.
  bool StopForClose();

 signals:
  // A save has ended: what it kept ("Saved 1,234 events in ESD_CDM_peaks.xlsx").
  void Ended(const QString& notice);

 private:
  void Finished(const QString& chosen, const ExportResult& result);

  QWidget& window_;
  Dialogs& dialogs_;
  FileSystem& files_;
  QString recording_;
  ListedRecord record_;
  QString modeName_;
  RememberedPlaces places_;
  SaveFormat format_ = SaveFormat::Csv;  // chosen last
  QString lastName_;                     // chosen last, with its folder
  std::unique_ptr<LongOperation> operation_;
  std::shared_ptr<ExportResult> result_;
  QString saving_;  // what the running save writes
  bool madeAtItsEnd_ = false;
};

}  // namespace korvan::app

// The main window: commands, menu, toolbar, status bar and record list, its
// no-file, file-listed and busy states, and the Open, Save, Save All, Report
// and Preview commands around the core, whose work runs on a worker thread while
// the window shows its progress. It fills the desktop's work area, frame
// included, and its dialogs start where they were last used.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QString>
#include <QVBoxLayout>

#include "app/about.hpp"
#include "app/dialogs.hpp"
#include "app/list_box.hpp"
#include "app/long_operation.hpp"
#include "app/progress_forms.hpp"
#include "app/remembered_places.hpp"
#include "app/report_run.hpp"
#include "app/window_state.hpp"
#include "export/formats/output_format.hpp"
#include "export/save/save_all.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {
struct ExportResult;
struct RecordSeries;
}  // namespace korvan

namespace korvan::app {

class RecordWindow;

// The main window's own client area, where the list does not cover it.
class ClientArea final : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

class TSDIAppForm final : public QMainWindow {
  Q_OBJECT

 public:
  // Files are read and written through `files` (tests inject faults there).
  explicit TSDIAppForm(Dialogs& dialogs, FileSystem& files = LocalFileSystem(),
                       QWidget* parent = nullptr);
  // An operation still running is given up and waited for.
  ~TSDIAppForm() override;

  // Opens and scans a recording as Open does once its dialog has given the
  // path; the command line and a dropped file come here. Only in the no-file state.
  void OpenRecording(const QString& path);

  WindowState State() const { return state_; }
  // The progress windows of the running scan and export; none between operations.
  TFormAnalysis* AnalysisWindow() const;
  TFormRecording* RecordingWindow() const;

 signals:
  // A long operation has ended: its end phase has run and its outcome been
  // shown (its list, notice, messages or preview).
  void OperationEnded();

 public slots:
  void FileOpen1Execute();
  void FileSave1Execute();
  void FileSaveAll1Execute();
  // The audit report as a PDF: of the recording listed, or with none listed
  // of the recordings chosen.
  void FileReport1Execute();
  void FilePreview1Execute();
  void FileClose1Click();
  void FileExit1Execute();
  void HelpAbout1Execute();
  void FormClick();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FitToWorkArea();
  void CreateCommands();
  void CreateMenusAndToolBar();
  void UpdateRecentFiles();
  void OpenRecentFile(const QString& path);
  // Whether Save All may go on into folder: yes where none of its files exist
  // there yet, else the user's answer.
  bool ReplaceAllowed(const QString& folder, const OutputFormat& format);
  // Whether a save may go on into `path`: yes where it replaces no file, else
  // the user's answer to what becomes of the file there.
  bool ReplaceConfirmed(const QString& path, BackupRule backup);
  void PlaceRecordWindow(RecordWindow& window);
  // The Window menu: a line for each record window, which brings it to the front.
  void UpdateWindowMenu();
  void FormClose();
  // Enables the commands of the state and the window's input (CommandsIn).
  void SetState(WindowState state);
  void EnterNoFileState();
  void EnterFileListedState();
  void CancelOperations();
  void ShowMessage(const QString& text, MessageIcon icon);
  // What an operation kept, in the status bar until the next operation or
  // Close; a command's hint covers it while the mouse is on the command.
  void ShowNotice(const QString& text);
  // The list line selected, or -1 after warning with `message`.
  int SelectedRow(const QString& message);

  // The start phase of a long operation (busy state, hourglass; its progress
  // window once `work` starts its progress), `work` on a worker thread, then
  // on this thread the end phase and `outcome` with what `work` returned.
  template <class Result, class Work, class Outcome>
  void RunOperation(ProgressKind kind, Work work, Outcome outcome);
  void EndOperation();
  // Once the running save, stopped, makes its file of the rows written (a
  // workbook), the status bar says so: the format's own notice.
  void SayWhenFinishing(const OutputFormat& format);
  void ScanEnded(const QString& path, OpenedRecording opened);
  // undated: the list numbers of the records saved without a calendar date.
  void SaveEnded(const QString& chosen, const ExportResult& result,
                 std::span<const std::int32_t> undated);
  void SaveAllEnded(const QString& target, SaveFormat format, const SaveAllResult& run);
  void ReportEnded(const QString& path, const ReportRun& run);
  void PreviewEnded(const ListedRecord& record, const RecordSeries& series);

  Dialogs& dialogs_;
  FileSystem& files_;
  WindowState state_ = WindowState::NoFile;

  QActionGroup ActionList1{this};
  QAction FileOpen1{&ActionList1};
  QAction FileSave1{&ActionList1};
  QAction FileSaveAll1{&ActionList1};
  QAction FileReport1{&ActionList1};
  QAction FilePreview1{&ActionList1};
  QAction FileExit1{&ActionList1};
  QAction HelpAbout1{&ActionList1};
  QAction FileClose1{this};
  QMenu* RecentFiles1;  // a child of the window
  QMenu* Window1;       // a child of the window
  QAction ClearRecentFiles1{this};

  ClientArea client_{this};
  QVBoxLayout clientLayout_{&client_};
  TListBox ListBox1{&client_};
  QLabel notice_;  // in the status bar, under the hints
  TAboutBox AboutBox{this};
  RememberedPlaces places_;
  // The frame the window was last fitted to the work area with.
  QMargins fittedFrame_;

  // The open recording (its file and record list, whose RecordOffsets entry i
  // is the file offset of the record of list line i), from a successful scan
  // until Close, and the name it was opened by (for messages).
  OpenedRecording Recording;
  QString RecordingPath;
  // The save dialog's file name: a mode's name, or the full name chosen last.
  QString SaveFileName;
  // The formats chosen last in Save and in Save All.
  SaveFormat saveFormat_ = SaveFormat::Csv;
  SaveFormat saveAllFormat_ = SaveFormat::Csv;
  // The report's file chosen last; empty before the first.
  QString reportName_;

  // The running operation, from its start phase to its end phase; the state
  // the window returns to then, and what is done with the work's result.
  std::unique_ptr<LongOperation> operation_;
  WindowState resumeState_ = WindowState::NoFile;
  std::function<void()> outcome_;
  // The main window was closed during an operation: the application ends
  // once the worker has stopped.
  bool closing_ = false;
  // What the running save writes, for the question before quitting; empty
  // for any other operation.
  QString savingName_;
  // Whether what it writes is made only at its end (a workbook).
  bool savingMadeAtItsEnd_ = false;
};

}  // namespace korvan::app

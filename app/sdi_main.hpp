// The main window: commands, menu, toolbar, status bar and record list, its
// no-file and file-listed states, and the Open, Save, Save All and Preview
// commands around the core. It fills the desktop's work area, frame included,
// and its dialogs start where they were last used.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QString>
#include <QVBoxLayout>

#include "app/about.hpp"
#include "app/dialogs.hpp"
#include "app/list_box.hpp"
#include "app/progress_forms.hpp"
#include "app/remembered_places.hpp"
#include "recording/opened_recording.hpp"

namespace korvan::app {

class PreviewWindow;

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
  explicit TSDIAppForm(Dialogs& dialogs, QWidget* parent = nullptr);
  ~TSDIAppForm() override;

  // Opens and scans a recording as Open does once its dialog has given the
  // path; the command line and a dropped file come here. Only in the no-file state.
  void OpenRecording(const QString& path);

  // The progress windows of the running scan and export; none between operations.
  TFormAnalysis* AnalysisWindow() const { return FormAnalysis.get(); }
  TFormRecording* RecordingWindow() const { return FormRecording.get(); }

 public slots:
  void FileOpen1Execute();
  void FileSave1Execute();
  void FileSaveAll1Execute();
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
  bool ReplaceAllowed(const QString& folder);
  void PlacePreview(PreviewWindow& preview);
  void FormClose();
  void EnterNoFileState();
  void EnterFileListedState();
  void CancelOperations();
  void ShowMessage(const QString& text, MessageIcon icon);
  // The list line selected, or -1 after warning with `message`.
  int SelectedRow(const QString& message);

  Dialogs& dialogs_;

  QActionGroup ActionList1{this};
  QAction FileOpen1{&ActionList1};
  QAction FileSave1{&ActionList1};
  QAction FileSaveAll1{&ActionList1};
  QAction FilePreview1{&ActionList1};
  QAction FileExit1{&ActionList1};
  QAction HelpAbout1{&ActionList1};
  QAction FileClose1{this};
  QMenu* RecentFiles1;  // a child of the window
  QAction ClearRecentFiles1{this};

  ClientArea client_{this};
  QVBoxLayout clientLayout_{&client_};
  TListBox ListBox1{&client_};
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

  std::unique_ptr<TFormAnalysis> FormAnalysis;
  std::unique_ptr<TFormRecording> FormRecording;
};

}  // namespace korvan::app

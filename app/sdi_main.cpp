#include "app/sdi_main.hpp"

#include <optional>
#include <span>
#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/cascade.hpp"
#include "app/file_names.hpp"
#include "app/frame_margins.hpp"
#include "app/icons.hpp"
#include "app/message_text.hpp"
#include "app/notices.hpp"
#include "app/record_window.hpp"
#include "app/save_formats.hpp"
#include "export/formats/output_format.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_all.hpp"
#include "export/save/save_flow.hpp"
#include "export/save/save_record.hpp"
#include "export/views/record_series.hpp"
#include "files/path_text.hpp"
#include "recording/header_decoder.hpp"
#include "recording/messages.hpp"
#include "report/audit_report.hpp"

namespace korvan::app {

namespace {

// The list scrolls sideways over this many pixels per character of the longest
// summary line.
constexpr int kPixelsPerCharacter = 7;
// Save All names at most this many records that did not come out whole.
constexpr qsizetype kMostProblemsShown = 10;
// A recent file's entry is cut in its middle beyond this width.
constexpr int kRecentFileWidth = 480;

QString Caption() {
  return TSDIAppForm::tr("KORVAN FILE CONVERTER");
}

// "3 of the 14 files to be saved already exist in FOLDER. Replace them? …",
// truthful about the old files whose older .BAK is kept (`overwritten` of
// them; `note` the core's words for the one file there).
QString ReplaceQuestion(std::size_t existing, std::size_t overwritten, std::size_t total,
                        const QString& folder, const QString& note) {
  const QString where = QDir::toNativeSeparators(folder);
  if (existing == 1) {
    const QString question =
        total == 1 ? TSDIAppForm::tr("The file to be saved already exists in %1.").arg(where)
                   : TSDIAppForm::tr("1 of the %1 files to be saved already exists in %2.")
                         .arg(total)
                         .arg(where);
    if (overwritten == 1) {
      return question + QLatin1Char('\n') + note + QLatin1Char('.') + QLatin1Char('\n') +
             TSDIAppForm::tr("Replace it?");
    }
    return question + QLatin1Char('\n') +
           TSDIAppForm::tr("Replace it? (The old file is kept as its .BAK.)");
  }
  const QString question =
      existing == total
          ? TSDIAppForm::tr("All %1 files to be saved already exist in %2.").arg(total).arg(where)
          : TSDIAppForm::tr("%1 of the %2 files to be saved already exist in %3.")
                .arg(existing)
                .arg(total)
                .arg(where);
  if (overwritten == existing) {
    return question + QLatin1Char('\n') +
           TSDIAppForm::tr("Replace them? (Each is overwritten: its older .BAK is kept.)");
  }
  if (overwritten > 0) {
    return question + QLatin1Char('\n') +
           TSDIAppForm::tr(
               "Replace them? (%1 of them are overwritten, their older .BAK kept; "
               "each other old file is kept as its .BAK.)")
               .arg(overwritten);
  }
  return question + QLatin1Char('\n') +
         TSDIAppForm::tr("Replace them? (Each old file is kept as its .BAK.)");
}

// A hint "short|long": the short part is the tooltip, the long part the status tip.
void SetHint(QAction& action, const QString& hint) {
  const QString tip = hint.section(QLatin1Char('|'), 0, 0);
  const QString status = hint.section(QLatin1Char('|'), 1);
  action.setToolTip(tip);
  action.setStatusTip(status);
}

// The recording a drop carries: one local .esd file.
std::optional<QString> DroppedRecording(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1) return std::nullopt;
  const QUrl url = mime->urls().constFirst();
  if (!url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  if (QFileInfo(path).suffix().compare(QLatin1String("esd"), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  return path;
}

}  // namespace

void ClientArea::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  QWidget::mousePressEvent(event);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
  const bool clicked = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  QWidget::mouseReleaseEvent(event);
  if (clicked) emit Clicked();
}

TSDIAppForm::TSDIAppForm(Dialogs& dialogs, FileSystem& files, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      files_(files) {
  setObjectName(QStringLiteral("SDIAppForm"));
  setWindowTitle(tr("KORVAN FILE CONVERTER"));
  setWindowIcon(ProgramIcon());
  QFont windowFont = font();
  windowFont.setPixelSize(13);
  setFont(windowFont);
  setAcceptDrops(true);

  CreateCommands();
  CreateMenusAndToolBar();

  client_.setObjectName(QStringLiteral("ClientArea"));
  clientLayout_.setContentsMargins(0, 0, 0, 0);
  clientLayout_.addWidget(&ListBox1);
  ListBox1.setObjectName(QStringLiteral("ListBox1"));
  ListBox1.hide();
  setCentralWidget(&client_);
  connect(&client_, &ClientArea::Clicked, this, &TSDIAppForm::FormClick);
  connect(&ListBox1, &TListBox::DoubleClicked, this, &TSDIAppForm::FileSave1Execute);
  connect(&ListBox1, &TListBox::EnterPressed, this, &TSDIAppForm::FileSave1Execute);

  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setFixedHeight(20);
  bar->setSizeGripEnabled(false);
  // A normal message: the hints, temporary messages, show over it.
  notice_.setObjectName(QStringLiteral("StatusNotice"));
  bar->addWidget(&notice_, 1);

  FitToWorkArea();
  connect(screen(), &QScreen::availableGeometryChanged, this, &TSDIAppForm::FitToWorkArea);
  EnterNoFileState();
}

TSDIAppForm::~TSDIAppForm() {
  // Before the recording it reads goes.
  operation_.reset();
}

TFormAnalysis* TSDIAppForm::AnalysisWindow() const {
  if (operation_ == nullptr || operation_->kind() != ProgressKind::Analysis) return nullptr;
  return static_cast<TFormAnalysis*>(operation_->Window());
}

TFormRecording* TSDIAppForm::RecordingWindow() const {
  if (operation_ == nullptr || operation_->kind() != ProgressKind::Recording) return nullptr;
  return static_cast<TFormRecording*>(operation_->Window());
}

void TSDIAppForm::FitToWorkArea() {
  // The frame, title bar included, fills the desktop's work area: the client
  // area is the work area less the frame, and the frame's corner is the area's.
  const QRect area = screen()->availableGeometry();
  fittedFrame_ = FrameMargins(*this);
  setFixedSize(area.size().shrunkBy(fittedFrame_));
  move(area.topLeft());
}

void TSDIAppForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) FitToWorkArea();
}

bool TSDIAppForm::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  // An X11 window manager tells the frame's size only once it has framed the
  // mapped window, and the move or resize it then makes is the first news of
  // it: fitted again whenever the frame is not the one fitted to.
  const QEvent::Type type = event->type();
  if ((type == QEvent::Move || type == QEvent::Resize) && isVisible() &&
      FrameMargins(*this) != fittedFrame_) {
    FitToWorkArea();
  }
  // Disabled for a long operation, the window lost its keyboard focus; the
  // list gets it back for the next line to choose.
  if (type == QEvent::EnabledChange && isEnabled() && ListBox1.isVisible()) ListBox1.setFocus();
  return handled;
}

void TSDIAppForm::CreateCommands() {
  ActionList1.setObjectName(QStringLiteral("ActionList1"));
  ActionList1.setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  QStyle* look = style();

  FileOpen1.setObjectName(QStringLiteral("FileOpen1"));
  FileOpen1.setText(tr("&Open"));
  FileOpen1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  FileOpen1.setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
  SetHint(FileOpen1, tr("Open|Open a file"));
  connect(&FileOpen1, &QAction::triggered, this, &TSDIAppForm::FileOpen1Execute);

  FileSave1.setObjectName(QStringLiteral("FileSave1"));
  FileSave1.setText(tr("&Save"));
  FileSave1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  FileSave1.setIcon(look->standardIcon(QStyle::SP_DialogSaveButton));
  SetHint(FileSave1, tr("Save|Save current file"));
  connect(&FileSave1, &QAction::triggered, this, &TSDIAppForm::FileSave1Execute);

  FileSaveAll1.setObjectName(QStringLiteral("FileSaveAll1"));
  FileSaveAll1.setText(tr("Save &All..."));
  SetHint(FileSaveAll1, tr("Save all|Save every record into a folder"));
  connect(&FileSaveAll1, &QAction::triggered, this, &TSDIAppForm::FileSaveAll1Execute);

  FileReport1.setObjectName(QStringLiteral("FileReport1"));
  FileReport1.setText(tr("R&eport..."));
  SetHint(FileReport1, tr("Report|Write the audit report of the recording listed, or of "
                          "recordings chosen, as a PDF"));
  connect(&FileReport1, &QAction::triggered, this, &TSDIAppForm::FileReport1Execute);

  FilePreview1.setObjectName(QStringLiteral("FilePreview1"));
  FilePreview1.setText(tr("&Preview"));
  FilePreview1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  FilePreview1.setIcon(look->standardIcon(QStyle::SP_FileDialogContentsView));
  SetHint(FilePreview1, tr("Preview|Show the chart of the selected record"));
  connect(&FilePreview1, &QAction::triggered, this, &TSDIAppForm::FilePreview1Execute);

  // A plain menu item, without a hint.
  FileClose1.setObjectName(QStringLiteral("FileClose1"));
  FileClose1.setText(tr("Close"));
  FileClose1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  connect(&FileClose1, &QAction::triggered, this, &TSDIAppForm::FileClose1Click);

  FileExit1.setObjectName(QStringLiteral("FileExit1"));
  FileExit1.setText(tr("E&xit"));
  FileExit1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  FileExit1.setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
  SetHint(FileExit1, tr("Exit|Exit application"));
  connect(&FileExit1, &QAction::triggered, this, &TSDIAppForm::FileExit1Execute);

  HelpAbout1.setObjectName(QStringLiteral("HelpAbout1"));
  HelpAbout1.setText(tr("&About KORVAN File Converter"));
  HelpAbout1.setIconText(tr("About..."));
  HelpAbout1.setIcon(look->standardIcon(QStyle::SP_MessageBoxInformation));
  SetHint(HelpAbout1, tr("About|Displays program information, version number, and copyright"));
  connect(&HelpAbout1, &QAction::triggered, this, &TSDIAppForm::HelpAbout1Execute);

  // The shortcuts belong to the window, whatever has the focus in it.
  addActions({&FileOpen1, &FileSave1, &FileSaveAll1, &FileReport1, &FilePreview1, &FileClose1,
              &FileExit1, &HelpAbout1});
}

void TSDIAppForm::CreateMenusAndToolBar() {
  QMenuBar* mainMenu = menuBar();
  mainMenu->setObjectName(QStringLiteral("MainMenu1"));

  QMenu* file = mainMenu->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("File1"));
  file->menuAction()->setStatusTip(tr("File related commands"));
  file->addAction(&FileOpen1);
  RecentFiles1 = file->addMenu(tr("&Recent files"));
  RecentFiles1->setObjectName(QStringLiteral("RecentFiles1"));
  RecentFiles1->menuAction()->setStatusTip(tr("Open one of the recordings opened last"));
  ClearRecentFiles1.setObjectName(QStringLiteral("ClearRecentFiles1"));
  ClearRecentFiles1.setText(tr("&Clear"));
  ClearRecentFiles1.setStatusTip(tr("Forget the recordings opened last"));
  connect(&ClearRecentFiles1, &QAction::triggered, this, [this] {
    places_.ClearRecentFiles();
    UpdateRecentFiles();
  });
  // Another window of the program may have changed the list meanwhile.
  connect(RecentFiles1, &QMenu::aboutToShow, this, &TSDIAppForm::UpdateRecentFiles);
  file->addAction(&FileSave1);
  file->addAction(&FileSaveAll1);
  file->addAction(&FileReport1);
  file->addAction(&FilePreview1);
  file->addAction(&FileClose1);
  file->addSeparator();
  file->addAction(&FileExit1);

  Window1 = mainMenu->addMenu(tr("&Window"));
  Window1->setObjectName(QStringLiteral("Window1"));
  Window1->menuAction()->setStatusTip(tr("The record windows open"));
  connect(Window1, &QMenu::aboutToShow, this, &TSDIAppForm::UpdateWindowMenu);
  UpdateWindowMenu();

  QMenu* help = mainMenu->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("Help1"));
  help->menuAction()->setStatusTip(tr("Help topics"));
  help->addAction(&HelpAbout1);

  QToolBar* tools = addToolBar(tr("Commands"));
  tools->setObjectName(QStringLiteral("ToolBar1"));
  tools->setMovable(false);
  tools->setFloatable(false);
  tools->setFixedHeight(30);
  tools->setContentsMargins(5, 0, 0, 0);
  tools->setIconSize(QSize(16, 16));
  tools->toggleViewAction()->setEnabled(false);
  tools->addAction(&FileOpen1);
  tools->addAction(&FileSave1);
  tools->addSeparator()->setObjectName(QStringLiteral("ToolButton3"));
  tools->addAction(&FilePreview1);
  tools->widgetForAction(&FileOpen1)->setObjectName(QStringLiteral("ToolButton1"));
  tools->widgetForAction(&FileSave1)->setObjectName(QStringLiteral("ToolButton2"));
  tools->widgetForAction(&FilePreview1)->setObjectName(QStringLiteral("ToolButton4"));
  setContextMenuPolicy(Qt::NoContextMenu);
}

void TSDIAppForm::UpdateRecentFiles() {
  const QStringList files = places_.RecentFiles();
  // The old entries go later: this may run inside one of their own triggers.
  for (QAction* old : RecentFiles1->actions()) {
    RecentFiles1->removeAction(old);
    if (old != &ClearRecentFiles1) old->deleteLater();
  }
  const QFontMetrics metrics(RecentFiles1->font());
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString shown = QDir::toNativeSeparators(files[i]);
    QString text = metrics.elidedText(shown, Qt::ElideMiddle, kRecentFileWidth);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* entry = RecentFiles1->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(text));
    entry->setStatusTip(shown);
    entry->setData(files[i]);
    connect(entry, &QAction::triggered, this, [this, path = files[i]] { OpenRecentFile(path); });
  }
  RecentFiles1->addSeparator();
  RecentFiles1->addAction(&ClearRecentFiles1);
  // Open's companion: live only where Open is, and while there is a file to offer.
  // The menu itself is disabled too: a menu takes its action's state from its
  // own, which the window's coming back from a long operation enables.
  const bool live = CommandsIn(state_).open && !files.isEmpty();
  RecentFiles1->setEnabled(live);
  RecentFiles1->menuAction()->setEnabled(live);
}

void TSDIAppForm::UpdateWindowMenu() {
  for (QAction* old : Window1->actions()) {
    Window1->removeAction(old);
    old->deleteLater();
  }
  int number = 0;
  for (RecordWindow* window : findChildren<RecordWindow*>(Qt::FindDirectChildrenOnly)) {
    if (!window->isVisible()) continue;
    QString text = window->windowTitle();
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* entry =
        Window1->addAction(++number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(text) : text);
    connect(entry, &QAction::triggered, window, [window] {
      window->showNormal();
      window->raise();
      window->activateWindow();
    });
  }
  if (number == 0) Window1->addAction(tr("No record window"))->setEnabled(false);
}

void TSDIAppForm::OpenRecentFile(const QString& path) {
  if (state_ != WindowState::NoFile) return;
  if (!QFileInfo::exists(path)) {
    places_.RemoveRecentFile(path);
    UpdateRecentFiles();
    ShowMessage(FailureText(messages::kErrorFileRead, path,
                            std::make_error_code(std::errc::no_such_file_or_directory)) +
                    QLatin1Char('\n') + tr("It is no longer in the recent files."),
                MessageIcon::None);
    return;
  }
  OpenRecording(path);
}

void TSDIAppForm::SetState(WindowState state) {
  state_ = state;
  const StateCommands commands = CommandsIn(state);
  FileOpen1.setEnabled(commands.open);
  for (QAction* command : {&FileSave1, &FileSaveAll1, &FilePreview1, &FileClose1}) {
    command->setEnabled(commands.record);
  }
  // Of the recording listed, or of recordings chosen.
  FileReport1.setEnabled(commands.open || commands.record);
  setEnabled(commands.input);
  UpdateRecentFiles();
}

void TSDIAppForm::EnterNoFileState() {
  SetState(WindowState::NoFile);
  ListBox1.hide();
  ListBox1.clear();
  setWindowTitle(Caption());
}

void TSDIAppForm::EnterFileListedState() {
  const RecordList& list = Recording.list;
  // Filled while hidden, shown once.
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(list.lines.size()));
  for (const std::string& line : list.lines) {
    // Single-byte text: the 0xB5 of dBµV is Latin-1's micro sign.
    const std::string_view shown = ListText(line);
    lines.append(QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size())));
  }
  ListBox1.addItems(lines);

  SetState(WindowState::Listed);
  ListBox1.clearSelection();
  ListBox1.setCurrentRow(-1);
  ListBox1.SetHorizontalExtent(kPixelsPerCharacter * list.MaxLineLength);
  ListBox1.show();
  // "[*]" is the title's placeholder for a modified mark; doubled it is shown as it is.
  QString name = QFileInfo(RecordingPath).fileName();
  name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(Caption() + QStringLiteral(" - ") + name);
  // Ready for the keyboard: the list focused, its first line current; selected
  // where it is the only one, so that Preview and Save take it at once.
  ListBox1.setFocus();
  ListBox1.setCurrentRow(0, list.lines.size() == 1 ? QItemSelectionModel::ClearAndSelect
                                                   : QItemSelectionModel::NoUpdate);
}

template <class Result, class Work, class Outcome>
void TSDIAppForm::RunOperation(ProgressKind kind, Work work, Outcome outcome) {
  // What was said about the last operation makes way for this one's.
  ShowNotice({});
  resumeState_ = state_;
  SetState(WindowState::Busy);
  auto result = std::make_shared<std::optional<Result>>();
  outcome_ = [result, outcome = std::move(outcome)]() mutable { outcome(std::move(**result)); };
  operation_ = std::make_unique<LongOperation>(*this, kind);
  // Queued: the operation is deleted there, outside its own signal.
  connect(operation_.get(), &LongOperation::WorkDone, this, &TSDIAppForm::EndOperation,
          Qt::QueuedConnection);
  operation_->Run(
      [result, work = std::move(work)](Progress& progress) { result->emplace(work(progress)); });
}

void TSDIAppForm::EndOperation() {
  if (operation_ == nullptr) return;
  // The end phase, for every outcome: the main window in front and taking
  // input again, the progress window gone, the arrow cursor.
  if (isVisible()) {
    raise();
    activateWindow();
  }
  SetState(resumeState_);
  {
    const std::unique_ptr<LongOperation> ended = std::move(operation_);
    ended->Close();
  }
  const std::function<void()> outcome = std::exchange(outcome_, nullptr);
  savingName_.clear();
  if (closing_) {
    close();  // the application ends; what the operation left is not shown
  } else {
    outcome();
  }
  emit OperationEnded();
}

void TSDIAppForm::FileOpen1Execute() {
  const std::optional<QString> path = dialogs_.AskOpenPath(this, places_.Folder(Place::Open));
  if (!path) return;
  places_.SetFolder(Place::Open, QFileInfo(*path).absolutePath());
  OpenRecording(*path);
}

void TSDIAppForm::OpenRecording(const QString& path) {
  if (state_ != WindowState::NoFile) return;
  // The progress window appears once the scan starts: not for a file that
  // cannot be opened.
  RunOperation<OpenedRecording>(
      ProgressKind::Analysis,
      [&files = files_, file = PathOf(path)](Progress& progress) {
        return korvan::OpenRecording(files, file, progress);
      },
      [this, path](OpenedRecording opened) { ScanEnded(path, std::move(opened)); });
}

void TSDIAppForm::ScanEnded(const QString& path, OpenedRecording opened) {
  const std::string_view message = OpenMessage(opened.outcome);
  switch (opened.outcome) {
    case OpenOutcome::Listed:
      Recording = std::move(opened);
      RecordingPath = path;
      places_.AddRecentFile(path);
      places_.SetFolder(Place::Open, QFileInfo(path).absolutePath());
      EnterFileListedState();
      // A stopped scan's list is only the end of the file.
      if (Recording.list.stopped) ShowNotice(ScanStoppedNotice(Recording.count()));
      return;
    case OpenOutcome::CannotOpen:
      ShowMessage(FailureText(message, path, opened.error), MessageIcon::None);
      return;
    case OpenOutcome::ReadError:
      ShowMessage(FailureText(message, path, opened.error), MessageIcon::Error);
      EnterNoFileState();
      return;
    case OpenOutcome::Abandoned:
      EnterNoFileState();
      return;
    case OpenOutcome::TooLarge:
      ShowMessage(FailureText(message, path), MessageIcon::Error);
      EnterNoFileState();
      return;
    case OpenOutcome::NoRecord:
      ShowMessage(FailureText(message, path), MessageIcon::Error);
      EnterNoFileState();
      return;
  }
}

int TSDIAppForm::SelectedRow(const QString& message) {
  const QList<QListWidgetItem*> selected = ListBox1.selectedItems();
  if (selected.isEmpty()) {
    ShowMessage(message, MessageIcon::Warning);
    return -1;
  }
  return ListBox1.row(selected.constFirst());
}

void TSDIAppForm::FileSave1Execute() {
  if (state_ != WindowState::Listed) return;
  const int row = SelectedRow(FromCore(messages::kChooseRecord));
  if (row < 0) return;
  const ListedRecord record = Recording.ListedAt(static_cast<std::size_t>(row));

  // The mode's name in the format chosen last; an unknown mode proposes
  // nothing new: the dialog keeps the name it had.
  if (record.facts.knownMode()) {
    SaveFileName = FromCore(ProposedFileName(record.facts.modeName(), FormatOf(saveFormat_)));
  } else if (!SaveFileName.isEmpty()) {
    SaveFileName = NameInFormat(SaveFileName, saveFormat_);
  }
  const std::vector<SaveFormat> formats = OfferedFormats();
  const std::optional<SaveAnswer> chosen =
      dialogs_.AskSavePath(this, places_.Folder(Place::Save), SaveFileName, formats, saveFormat_);
  if (!chosen || !ReplaceConfirmed(chosen->path, FormatOf(chosen->format).backup)) return;
  SaveFileName = chosen->path;
  saveFormat_ = chosen->format;
  places_.SetFolder(Place::Save, QFileInfo(chosen->path).absolutePath());
  // A workbook or tidy CSV of a record without a calendar date has times of day alone.
  const bool undated =
      FormatOf(chosen->format).datedTimes && record.facts.knownMode() && !record.facts.calendarDate;

  savingName_ = QFileInfo(chosen->path).fileName();
  savingMadeAtItsEnd_ = !FormatOf(chosen->format).madeBeforeWritten.empty();
  RunOperation<ExportResult>(
      ProgressKind::Recording,
      [&files = files_, recording = Recording.file.get(), record, path = PathOf(chosen->path),
       format = chosen->format](Progress& progress) {
        return SaveRecord(files, *recording, record, path, FormatOf(format), progress);
      },
      [this, chosen = chosen->path,
       undated = undated ? std::vector{record.listNumber} : std::vector<std::int32_t>{}](
          const ExportResult& result) { SaveEnded(chosen, result, undated); });
  SayWhenFinishing(FormatOf(chosen->format));
}

void TSDIAppForm::SayWhenFinishing(const OutputFormat& format) {
  // Stopped, a format such as the workbook is still made of the rows written,
  // which takes a while.
  if (operation_ == nullptr || format.finishing.empty()) return;
  connect(operation_.get(), &LongOperation::MakingFile, this,
          [this, notice = FinishingNotice(format.id())] {
            if (operation_ != nullptr && operation_->StopRequested()) ShowNotice(notice);
          });
}

void TSDIAppForm::SaveEnded(const QString& chosen, const ExportResult& result,
                            std::span<const std::int32_t> undated) {
  const QString name = QFileInfo(chosen).fileName();
  const QString notice = WithBackupNote(SaveNotice(result, name), result.replaced, name);
  ShowNotice(notice.isEmpty() ? notice : WithUndatedNote(notice, undated));
  bool warning = false;
  const QString message = SaveMessage(result, chosen, RecordingPath, &warning);
  if (!message.isEmpty()) ShowMessage(message, warning ? MessageIcon::Warning : MessageIcon::Error);
}

void TSDIAppForm::FileSaveAll1Execute() {
  if (state_ != WindowState::Listed) return;
  const std::vector<SaveFormat> formats = OfferedFormats();
  const std::optional<SaveFormat> format = dialogs_.AskSaveAllFormat(this, formats, saveAllFormat_);
  if (!format) return;
  saveAllFormat_ = *format;
  QString target;
  if (!FormatOf(*format).allInOneFile) {
    // A file per record in a folder.
    const std::optional<QString> folder = dialogs_.AskFolder(this, places_.Folder(Place::SaveAll));
    if (!folder) return;
    places_.SetFolder(Place::SaveAll, *folder);
    if (!ReplaceAllowed(*folder, FormatOf(*format))) return;
    target = *folder;
  } else {
    // One file of every record, named after the recording; its dialog asks
    // before it replaces a file.
    const std::optional<SaveAnswer> chosen = dialogs_.AskSavePath(
        this, places_.Folder(Place::SaveAll),
        FromCore(AllRecordsOutputName(PathOf(RecordingPath), FormatOf(*format))),
        std::span(&*format, 1), *format);
    if (!chosen || !ReplaceConfirmed(chosen->path, FormatOf(*format).backup)) return;
    places_.SetFolder(Place::SaveAll, QFileInfo(chosen->path).absolutePath());
    target = chosen->path;
  }

  savingMadeAtItsEnd_ = !FormatOf(*format).madeBeforeWritten.empty();
  savingName_ = FormatOf(*format).allInOneFile ? QFileInfo(target).fileName()
                                               : QDir::toNativeSeparators(target);
  RunOperation<SaveAllResult>(
      ProgressKind::Recording,
      [&files = files_, recording = Recording.file.get(), list = &Recording.list,
       path = PathOf(target), format = *format](Progress& progress) {
        return SaveAllRecords(files, *recording, *list, path, FormatOf(format), progress);
      },
      [this, target, format = *format](const SaveAllResult& run) {
        SaveAllEnded(target, format, run);
      });
  SayWhenFinishing(FormatOf(*format));
}

void TSDIAppForm::SaveAllEnded(const QString& target, SaveFormat format, const SaveAllResult& run) {
  const SaveAllSummary summary = Summarize(run, Recording.count(), FormatOf(format));
  const bool oneFile = summary.oneFile;
  ShowNotice(WithUndatedNote(WithBackupsNote(SaveAllNotice(summary, target), summary, target),
                             summary.undated));
  // Every record that did not come out whole, by its file (by its number in
  // the one file of a workbook or tidy CSV); a stop names the files complete
  // and the partial one.
  QStringList problems;
  bool writeErrorSaid = false;
  for (const SavedRecord& saved : run.records) {
    const std::string message = ExportMessage(saved.result);
    if (message.empty()) continue;
    const QString subject =
        oneFile ? tr("Record %1").arg(saved.record.listNumber) : NameOf(saved.path.filename());
    QString problem = QStringLiteral("%1: %2").arg(subject, FromCore(message));
    if (SubjectOf(saved.result.status) == MessageSubject::Recording) {
      // About the recording (not read, or its record cut short), not the file saved.
      problem += QStringLiteral(" (%1)").arg(
          QDir::toNativeSeparators(RecordingPath) +
          (saved.result.error ? QStringLiteral(": ") + ReasonText(saved.result.error) : QString()));
    } else if (saved.result.error) {
      problem += QStringLiteral(" (%1)").arg(ReasonText(saved.result.error));
    }
    writeErrorSaid = writeErrorSaid || saved.result.status == ExportStatus::WriteError;
    problems.append(problem);
  }
  if (problems.size() > kMostProblemsShown) {
    const auto more = problems.size() - kMostProblemsShown;
    problems.resize(kMostProblemsShown);
    problems.append(tr("and %1 more").arg(more));
  }
  // The one file itself could not be made or written.
  if (run.outputFailed && !writeErrorSaid) {
    problems.append(FailureText(messages::kErrorFileWrite, target, run.outputError));
  }
  if (run.status == ExportStatus::Stopped) {
    problems.prepend(SaveAllStoppedMessage(summary, target));
    ShowMessage(problems.join(QLatin1Char('\n')), MessageIcon::Warning);
  } else if (!problems.isEmpty()) {
    problems.prepend(tr("In %1:").arg(QDir::toNativeSeparators(target)));
    const bool failed =
        run.status == ExportStatus::ReadError || run.status == ExportStatus::WriteError;
    ShowMessage(problems.join(QLatin1Char('\n')),
                failed ? MessageIcon::Error : MessageIcon::Warning);
  }
}

void TSDIAppForm::FileReport1Execute() {
  if (state_ != WindowState::Listed && state_ != WindowState::NoFile) return;
  // The recording listed, or with none the recordings chosen.
  std::vector<ReportSource> sources;
  if (state_ == WindowState::Listed) {
    sources.push_back({RecordingPath, Recording.file.get(), &Recording.list});
  } else {
    const std::optional<QStringList> chosen =
        dialogs_.AskOpenPaths(this, places_.Folder(Place::Open));
    if (!chosen) return;
    places_.SetFolder(Place::Open, QFileInfo(chosen->constFirst()).absolutePath());
    for (const QString& path : *chosen) sources.push_back({path});
  }
  // Named after the one recording, or the name chosen last.
  QString proposed = reportName_;
  if (proposed.isEmpty()) {
    proposed = sources.size() == 1
                   ? QFileInfo(sources.front().path).completeBaseName() + tr("_report.pdf")
                   : tr("report.pdf");
  }
  const std::optional<QString> path =
      dialogs_.AskReportPath(this, places_.Folder(Place::Report), proposed);
  if (!path || !ReplaceConfirmed(*path, kDocumentBackup)) return;
  reportName_ = *path;
  places_.SetFolder(Place::Report, QFileInfo(*path).absolutePath());

  report::ReportContents contents;
  // The thresholds and shifts set last in a record window.
  contents.options = places_.Statistics();
  contents.program = QStringLiteral("korvan-file-converter " KORVAN_VERSION);
  contents.made = QDateTime::currentDateTime();
  contents.pageSize = report::PageSizeFor(QLocale());
  // Drawn on this window's thread (its charts are widgets), a part at a time.
  RunOperation<ReportRun>(
      ProgressKind::Recording,
      [this, &files = files_, sources, contents = std::move(contents), pdf = PathOf(*path)](
          Progress& progress) { return RunReport(files, sources, contents, pdf, *this, progress); },
      [this, path = *path](const ReportRun& run) { ReportEnded(path, run); });
}

void TSDIAppForm::ReportEnded(const QString& path, const ReportRun& run) {
  const QString name = QFileInfo(path).fileName();
  ShowNotice(WithBackupNote(ReportNotice(run.saved, run.records, name), run.saved.replaced, name));
  QStringList problems = run.problems;
  if (problems.size() > kMostProblemsShown) {
    const auto more = problems.size() - kMostProblemsShown;
    problems.resize(kMostProblemsShown);
    problems.append(tr("and %1 more").arg(more));
  }
  switch (run.saved.status) {
    case ExportStatus::Stopped:
      return;
    case ExportStatus::WriteError:
      if (const std::string_view kept = NotWrittenMessage(run.saved); !kept.empty()) {
        problems.prepend(name + QStringLiteral(": ") + FromCore(kept));
      }
      problems.prepend(FailureText(messages::kErrorFileWrite, path, run.saved.error));
      ShowMessage(problems.join(QLatin1Char('\n')), MessageIcon::Error);
      return;
    case ExportStatus::ReadError:
      // No record could be read: nothing was written.
      problems.prepend(tr("No report was written in %1: no record could be read.")
                           .arg(QDir::toNativeSeparators(path)));
      ShowMessage(problems.join(QLatin1Char('\n')), MessageIcon::Error);
      return;
    default:
      break;
  }
  if (!problems.isEmpty()) {
    problems.prepend(tr("In %1:").arg(QDir::toNativeSeparators(path)));
    ShowMessage(problems.join(QLatin1Char('\n')), MessageIcon::Warning);
  }
}

void TSDIAppForm::FilePreview1Execute() {
  if (state_ != WindowState::Listed) return;
  const int row = SelectedRow(tr("Choose the record to preview"));
  if (row < 0) return;
  const ListedRecord record = Recording.ListedAt(static_cast<std::size_t>(row));
  // One column of the chart per pixel of its window, at the screen's density.
  const auto columns = static_cast<std::size_t>(RecordWindow::kWidth * devicePixelRatioF());
  RunOperation<RecordSeries>(
      ProgressKind::Recording,
      [recording = Recording.file.get(), record, columns](Progress& progress) {
        return ReadRecordSeries(*recording, record, columns, progress);
      },
      [this, record](const RecordSeries& series) { PreviewEnded(record, series); });
}

void TSDIAppForm::PreviewEnded(const ListedRecord& record, const RecordSeries& series) {
  // A stop shows no record window.
  if (series.result.status == ExportStatus::Stopped) return;
  if (series.result.status == ExportStatus::ReadError) {
    ShowMessage(FailureText(ExportMessage(series.result), RecordingPath, series.result.error),
                MessageIcon::Error);
  }
  // What could be read is shown; its own window owns it and goes when closed.
  // A child of the main window, it stays above it.
  auto* window = std::make_unique<RecordWindow>(series, RecordSource{files_, RecordingPath, record},
                                                dialogs_, this)
                     .release();
  PlaceRecordWindow(*window);
  window->show();
  window->raise();
  window->activateWindow();
}

bool TSDIAppForm::ReplaceAllowed(const QString& folder, const OutputFormat& format) {
  // The names Save All gives the records' files.
  const std::filesystem::path base = PathOf(folder);
  std::size_t existing = 0;
  std::size_t overwritten = 0;  // their older backup there
  QString note;
  for (std::size_t i = 0; i < Recording.count(); ++i) {
    const ListedRecord record = Recording.ListedAt(i);
    const std::string name = AllRecordsFileName(record.listNumber, record.facts.modeName(), format);
    if (!files_.Exists(base / PathFromUtf8(name))) continue;
    ++existing;
    const Replacement replacement = WhatSaveDoes(files_, base / PathFromUtf8(name), format.backup);
    if (replacement.kind == Replacement::Kind::Overwrite) ++overwritten;
    note = FromCore(ReplacementNote(replacement, name));
  }
  return existing == 0 || dialogs_.AskYesNo(this, ReplaceQuestion(existing, overwritten,
                                                                  Recording.count(), folder, note));
}

bool TSDIAppForm::ReplaceConfirmed(const QString& path, BackupRule backup) {
  const std::filesystem::path chosen = PathOf(path);
  // The recording itself is refused by the save, with its own message.
  if (Recording.file != nullptr && Recording.file->IsSameFile(chosen)) return true;
  const std::string note = ReplacementNote(WhatSaveDoes(files_, chosen, backup),
                                           QFileInfo(path).fileName().toStdString());
  return note.empty() || dialogs_.AskReplace(this, FromCore(note) + QLatin1Char('.') +
                                                       QLatin1Char('\n') + tr("Replace it?"));
}

void TSDIAppForm::PlaceRecordWindow(RecordWindow& preview) {
  // Offset from the newest record window still shown, or the first of a new cascade.
  const RecordWindow* previous = nullptr;
  for (const RecordWindow* shown : findChildren<RecordWindow*>(Qt::FindDirectChildrenOnly)) {
    if (shown != &preview && shown->isVisible()) previous = shown;
  }
  // The frame a record window gets is the previous one's, once the window manager
  // has told it; before that the main window's, which may lack the handles a
  // resizable window's frame has.
  QMargins frame = FrameMargins(*this);
  if (previous != nullptr && !FrameMargins(*previous).isNull()) frame = FrameMargins(*previous);
  const QRect area = screen()->availableGeometry();
  const Cascade cascade{area, frame, Cascade::StepFor(area)};
  // Never below what its layout needs, which it would grow to once shown.
  preview.resize(cascade.FittedSize(QSize(RecordWindow::kWidth, RecordWindow::kHeight))
                     .expandedTo(preview.minimumSizeHint()));
  preview.move(cascade.NextFramePosition(
      preview.size(),
      previous != nullptr ? std::optional(previous->frameGeometry().topLeft()) : std::nullopt));
}

void TSDIAppForm::FileClose1Click() {
  if (state_ != WindowState::Listed) return;
  Recording = {};
  RecordingPath.clear();
  // What was said about the recording no longer applies.
  ShowNotice({});
  EnterNoFileState();
}

void TSDIAppForm::FileExit1Execute() {
  close();  // the close stops what runs
}

void TSDIAppForm::HelpAbout1Execute() {
  AboutBox.exec();
}

void TSDIAppForm::FormClick() {
  // Brings a shown progress window back to the front.
  if (operation_ == nullptr) return;
  if (QWidget* form = operation_->Window(); form != nullptr && form->isVisible()) {
    form->show();
    form->raise();
    form->activateWindow();
  }
}

void TSDIAppForm::FormClose() {
  CancelOperations();
  QCoreApplication::quit();
}

void TSDIAppForm::CancelOperations() {
  // The application is ending: nobody will see what the operation leaves.
  if (operation_ != nullptr) operation_->Abandon();
}

void TSDIAppForm::closeEvent(QCloseEvent* event) {
  // A save's file is partial where it stops now: asked first.
  // A workbook is made of its rows only at its end: stopped now, it is given up
  // (as nobody would see that it was partial) and the file there before stays.
  if (operation_ != nullptr && !savingName_.isEmpty() &&
      !dialogs_.AskYesNo(this, StopSaveQuestion(savingName_, savingMadeAtItsEnd_))) {
    event->ignore();
    return;
  }
  if (operation_ != nullptr) {
    // Gone at once; the application ends once the worker has stopped, at its
    // next poll, and the end phase has run.
    CancelOperations();
    closing_ = true;
    hide();
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TSDIAppForm::dragEnterEvent(QDragEnterEvent* event) {
  // Taken with a recording listed too, so that the drop can say why it opens nothing.
  if (state_ != WindowState::Busy && DroppedRecording(event->mimeData())) {
    event->acceptProposedAction();
  }
}

void TSDIAppForm::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedRecording(event->mimeData());
  if (!path || state_ == WindowState::Busy) return;
  event->acceptProposedAction();
  if (state_ == WindowState::Listed) {
    ShowNotice(tr("%1 is not opened: close %2 first (File > Close)")
                   .arg(QFileInfo(*path).fileName(), QFileInfo(RecordingPath).fileName()));
    return;
  }
  // Not inside the drop: the drag source waits until it returns.
  QTimer::singleShot(0, this, [this, recording = *path] { OpenRecording(recording); });
}

void TSDIAppForm::ShowMessage(const QString& text, MessageIcon icon) {
  dialogs_.ShowMessage(this, text, icon);
}

void TSDIAppForm::ShowNotice(const QString& text) {
  notice_.setText(text);
  // Seen at once, until the mouse comes on a command with a hint.
  if (!text.isEmpty()) statusBar()->clearMessage();
}

}  // namespace korvan::app

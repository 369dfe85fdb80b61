#include "app/dialogs.hpp"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include "app/save_formats.hpp"
#include "recording/messages.hpp"

namespace korvan::app {

namespace {

// The folders the dialogs start in before their first use, where an
// installation has them; the user's home folder elsewhere.
constexpr const char* kInputFolder = "C:/Program Files/Korvan File Converter/Input";
constexpr const char* kDataFolder = "C:/Program Files/Korvan File Converter/Data";

// A title bar holds the caption beside the window's icon and up to three
// buttons (minimise, maximise, close), each about as wide as the bar is high,
// with a little space around them.
constexpr int kTitleBarPieces = 5;

QString StartFolder(const QString& folder, const char* fallback) {
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  const QString preferred = QString::fromLatin1(fallback);
  return QDir(preferred).exists() ? preferred : QDir::homePath();
}

QString Tr(const char* text) {
  return QCoreApplication::translate("Dialogs", text);
}

QString Caption() {
  return QString::fromUtf8(messages::kCaption.data(),
                           static_cast<qsizetype>(messages::kCaption.size()));
}

// A message box sizes itself to its text; its caption is kept whole by a
// spacer as wide as the title bar needs, under everything else in its layout.
void KeepCaptionWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  const QMargins margins = grid->contentsMargins();
  const int room = TitleBarWidth(box.windowTitle()) - margins.left() - margins.right();
  grid->addItem(new QSpacerItem(std::max(room, 0), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
}

}  // namespace

int TitleBarWidth(const QString& caption) {
  QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  title.setBold(true);
  const QFontMetrics metrics(title);
  const int barHeight =
      std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height() + 8);
  return metrics.horizontalAdvance(caption) + kTitleBarPieces * barHeight;
}

std::optional<QString> QtDialogs::AskOpenPath(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QString(), StartFolder(folder, kInputFolder),
                     Tr("KORVAN Files (*.esd)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<SaveAnswer> QtDialogs::AskSavePath(QWidget* parent, const QString& folder,
                                                 const QString& proposedName,
                                                 std::span<const SaveFormat> formats,
                                                 SaveFormat format) {
  // A full name from the last export keeps its folder.
  const QFileInfo proposed(proposedName);
  const QString start = proposed.isAbsolute() ? StartFolder(proposed.absolutePath(), kDataFolder)
                                              : StartFolder(folder, kDataFolder);
  QStringList filters;
  for (const SaveFormat offered : formats) filters.append(FormatFilter(offered));
  QFileDialog dialog(parent, QString(), start);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(FormatFilter(format));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(FormatSuffix(format));
  // The window asks itself, saying what becomes of the file there (AskReplace).
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!proposedName.isEmpty()) dialog.selectFile(proposed.fileName());
  const auto formatOf = [&](const QString& filter) {
    const qsizetype i = filters.indexOf(filter);
    return i < 0 ? format : formats[static_cast<std::size_t>(i)];
  };
  // Another file type: the name typed so far takes its ending.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    const SaveFormat chosen = formatOf(filter);
    dialog.setDefaultSuffix(FormatSuffix(chosen));
    const QStringList typed = dialog.selectedFiles();
    if (typed.isEmpty() || QFileInfo(typed.constFirst()).isDir()) return;
    dialog.selectFile(NameInFormat(QFileInfo(typed.constFirst()).fileName(), chosen));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return SaveAnswer{dialog.selectedFiles().constFirst(), formatOf(dialog.selectedNameFilter())};
}

std::optional<SaveFormat> QtDialogs::AskSaveAllFormat(QWidget* parent,
                                                      std::span<const SaveFormat> formats,
                                                      SaveFormat format) {
  QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setObjectName(QStringLiteral("SaveAllFormat"));
  dialog.setWindowTitle(Caption());
  dialog.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(Tr("Save every record as:"), &dialog));
  auto* choices = new QButtonGroup(&dialog);
  for (std::size_t i = 0; i < formats.size(); ++i) {
    auto* choice = new QRadioButton(SaveAllChoice(formats[i]), &dialog);
    choice->setChecked(formats[i] == format);
    choices->addButton(choice, static_cast<int>(i));
    layout->addWidget(choice);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Of the size it needs, its caption whole as in the message boxes.
  const QMargins margins = layout->contentsMargins();
  const int room = TitleBarWidth(dialog.windowTitle()) - margins.left() - margins.right();
  layout->addItem(new QSpacerItem(std::max(room, 0), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (dialog.exec() != QDialog::Accepted || choices->checkedId() < 0) return std::nullopt;
  return formats[static_cast<std::size_t>(choices->checkedId())];
}

std::optional<QString> QtDialogs::AskFolder(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, Tr("Save every record into"), StartFolder(folder, kDataFolder));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::AskImagePath(QWidget* parent, const QString& proposedName) {
  const QFileInfo proposed(proposedName);
  const QString folder = proposed.isAbsolute() ? proposed.absolutePath() : QString();
  QFileDialog dialog(parent, Tr("Save chart as PNG"), StartFolder(folder, kDataFolder),
                     Tr("PNG pictures (*.png)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  if (!proposedName.isEmpty()) dialog.selectFile(proposed.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

bool QtDialogs::AskYesNo(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, Caption(), question, QMessageBox::Yes | QMessageBox::No,
                  parent);
  box.setDefaultButton(QMessageBox::No);
  box.setWindowModality(Qt::ApplicationModal);
  KeepCaptionWhole(box);
  return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::AskReplace(QWidget* parent, const QString& question) {
  return AskYesNo(parent, question);
}

void QtDialogs::ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
  constexpr QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Warning,
                                          QMessageBox::Critical};
  QMessageBox box(kIcons[static_cast<int>(icon)], Caption(), text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  KeepCaptionWhole(box);
  box.exec();
}

}  // namespace korvan::app

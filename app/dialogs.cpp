#include "app/dialogs.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "recording/messages.hpp"

namespace korvan::app {

namespace {

// The folders the dialogs start in where an installation has them; the user's
// home folder elsewhere.
constexpr const char* kInputFolder = "C:/Program Files/Korvan File Converter/Input";
constexpr const char* kDataFolder = "C:/Program Files/Korvan File Converter/Data";

QString StartFolder(const char* preferred) {
  const QString folder = QString::fromLatin1(preferred);
  return QDir(folder).exists() ? folder : QDir::homePath();
}

QString Tr(const char* text) {
  return QCoreApplication::translate("Dialogs", text);
}

}  // namespace

std::optional<QString> QtDialogs::AskOpenPath(QWidget* parent) {
  QFileDialog dialog(parent, QString(), StartFolder(kInputFolder), Tr("KORVAN Files (*.esd)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::AskSavePath(QWidget* parent, const QString& proposedName) {
  // A bare proposed name starts in the data folder; a full name from the last
  // export keeps its folder.
  const QFileInfo proposed(proposedName);
  const QString folder = proposed.isAbsolute() ? proposed.absolutePath() : StartFolder(kDataFolder);
  QFileDialog dialog(parent, QString(), folder, Tr("Comma Separate Files  (*.csv)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  if (!proposedName.isEmpty()) dialog.selectFile(proposed.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::AskFolder(QWidget* parent) {
  QFileDialog dialog(parent, Tr("Save every record into"), StartFolder(kDataFolder));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::AskImagePath(QWidget* parent, const QString& proposedName) {
  const QFileInfo proposed(proposedName);
  const QString folder = proposed.isAbsolute() ? proposed.absolutePath() : StartFolder(kDataFolder);
  QFileDialog dialog(parent, Tr("Save chart as PNG"), folder, Tr("PNG pictures (*.png)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  if (!proposedName.isEmpty()) dialog.selectFile(proposed.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void QtDialogs::ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
  constexpr QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Warning,
                                          QMessageBox::Critical};
  QMessageBox box(kIcons[static_cast<int>(icon)],
                  QString::fromUtf8(messages::kCaption.data(), messages::kCaption.size()), text,
                  QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace korvan::app

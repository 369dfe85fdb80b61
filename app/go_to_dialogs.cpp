// The Qt dialogs of a record window's tools: what to go to, and the record of
// a recording to lay over its chart.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/dialogs.hpp"

namespace korvan::app {

namespace {

constexpr int kRecordListCharacters = 90;
constexpr int kRecordListRows = 14;

}  // namespace

std::optional<QString> QtDialogs::AskGoTo(QWidget* parent, GoToKind kind, const QString& hint,
                                          const QString& proposed) {
  QDialog dialog(parent);
  dialog.setWindowTitle(kind == GoToKind::Event ? QDialog::tr("Go to event")
                                                : QDialog::tr("Go to time"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(hint, &dialog);
  label->setWordWrap(true);
  auto* edit = new QLineEdit(proposed, &dialog);
  edit->selectAll();
  label->setBuddy(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return edit->text();
}

std::optional<int> QtDialogs::AskRecord(QWidget* parent, const QString& recording,
                                        const QStringList& lines) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QDialog::tr("Add a record to the chart"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label =
      new QLabel(QDialog::tr("The records of %1:").arg(QFileInfo(recording).fileName()), &dialog);
  auto* list = new QListWidget(&dialog);
  list->addItems(lines);
  list->setCurrentRow(0);
  const QFontMetrics metrics = list->fontMetrics();
  list->setMinimumSize(metrics.averageCharWidth() * kRecordListCharacters,
                       metrics.height() * kRecordListRows);
  label->setBuddy(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(label);
  layout->addWidget(list);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
  return list->currentRow();
}

}  // namespace korvan::app

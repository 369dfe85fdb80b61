#include "app/dialogs.hpp"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "app/save_formats.hpp"
#include "app/typed_input.hpp"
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

std::optional<QStringList> QtDialogs::AskOpenPaths(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, Tr("Report on the recordings"), StartFolder(folder, kInputFolder),
                     Tr("KORVAN Files (*.esd)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles();
}

std::optional<QString> QtDialogs::AskReportPath(QWidget* parent, const QString& folder,
                                                const QString& proposedName) {
  const QFileInfo proposed(proposedName);
  const QString start = proposed.isAbsolute() ? StartFolder(proposed.absolutePath(), kDataFolder)
                                              : StartFolder(folder, kDataFolder);
  QFileDialog dialog(parent, Tr("Save the report as"), start, Tr("PDF document (*.pdf)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  // The window asks itself, saying what becomes of the file there (AskReplace).
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!proposedName.isEmpty()) dialog.selectFile(proposed.fileName());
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
  // A name typed with a format's ending saves in that format.
  const QString path = dialog.selectedFiles().constFirst();
  return SaveAnswer{path, FormatOfTypedName(path, formatOf(dialog.selectedNameFilter()), formats)};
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
  QString used;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    auto* choice = new QRadioButton(WithMnemonic(SaveAllChoice(formats[i]), used), &dialog);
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

QString ChartSuffix(ChartFormat format) {
  switch (format) {
    case ChartFormat::Png:
      return QStringLiteral("png");
    case ChartFormat::Svg:
      return QStringLiteral("svg");
    case ChartFormat::Pdf:
      return QStringLiteral("pdf");
  }
  return QStringLiteral("png");
}

QString WithMnemonic(const QString& text, QString& used) {
  if (text.contains(QLatin1Char('&'))) return text;
  // A word's first letter where one is free, else any letter.
  for (const bool wordStart : {true, false}) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i].toLower();
      if (!c.isLetterOrNumber() || used.contains(c)) continue;
      if (wordStart && i > 0 && text[i - 1].isLetterOrNumber()) continue;
      used.append(c);
      return text.left(i) + QLatin1Char('&') + text.mid(i);
    }
  }
  return text;
}

std::optional<ChartPicture> QtDialogs::AskChartPicture(QWidget* parent,
                                                       const ChartPicture& proposed) {
  // First what to make: the format, the size and the resolution.
  QDialog settings(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  settings.setObjectName(QStringLiteral("ChartPicture"));
  settings.setWindowTitle(Tr("Save chart as"));
  auto* form = new QFormLayout(&settings);
  auto* format = new QComboBox(&settings);
  format->setObjectName(QStringLiteral("ChartFormat"));
  format->addItem(Tr("PNG picture"), static_cast<int>(ChartFormat::Png));
  format->addItem(Tr("SVG drawing (vector)"), static_cast<int>(ChartFormat::Svg));
  format->addItem(Tr("PDF document (vector)"), static_cast<int>(ChartFormat::Pdf));
  format->setCurrentIndex(format->findData(static_cast<int>(proposed.format)));
  const auto spin = [&](const char* name, int low, int high, int value, const QString& suffix) {
    auto* box = new QSpinBox(&settings);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
  };
  auto* width = spin("ChartWidth", 200, 20000, proposed.pixels.width(), Tr(" px"));
  auto* height = spin("ChartHeight", 150, 20000, proposed.pixels.height(), Tr(" px"));
  auto* dpi = spin("ChartResolution", 48, 1200, proposed.dpi, Tr(" dpi"));
  form->addRow(Tr("&Format:"), format);
  form->addRow(Tr("&Width:"), width);
  form->addRow(Tr("&Height:"), height);
  form->addRow(Tr("&Resolution:"), dpi);
  auto* printed = new QLabel(&settings);
  const auto showPrinted = [&] {
    // The size on paper, which the resolution sets.
    printed->setText(Tr("%1 × %2 cm on paper")
                         .arg(QLocale().toString(width->value() * 2.54 / dpi->value(), 'f', 1),
                              QLocale().toString(height->value() * 2.54 / dpi->value(), 'f', 1)));
  };
  showPrinted();
  for (QSpinBox* box : {width, height, dpi}) {
    QObject::connect(box, &QSpinBox::valueChanged, &settings, showPrinted);
  }
  form->addRow(QString(), printed);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &settings);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &settings, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &settings, &QDialog::reject);
  form->addRow(buttons);
  if (settings.exec() != QDialog::Accepted) return std::nullopt;
  ChartPicture chosen = proposed;
  chosen.format = static_cast<ChartFormat>(format->currentData().toInt());
  chosen.pixels = QSize(width->value(), height->value());
  chosen.dpi = dpi->value();

  // Then the file, its name ending as the format does.
  const QString suffix = ChartSuffix(chosen.format);
  const QFileInfo name(proposed.path);
  const QString folder = name.isAbsolute() ? name.absolutePath() : QString();
  const QStringList filters{Tr("PNG pictures (*.png)"), Tr("SVG drawings (*.svg)"),
                            Tr("PDF documents (*.pdf)")};
  QFileDialog dialog(parent, Tr("Save chart as"), StartFolder(folder, kDataFolder),
                     filters[static_cast<qsizetype>(chosen.format)]);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(suffix);
  if (!proposed.path.isEmpty()) {
    dialog.selectFile(name.completeBaseName() + QLatin1Char('.') + suffix);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  chosen.path = dialog.selectedFiles().constFirst();
  return chosen;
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

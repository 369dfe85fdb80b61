// The window's modal dialogs behind one interface: the open and save dialogs, the
// format question and the folder dialog of Save All, the save dialog of a chart's picture, the
// recordings and the PDF of a report, the question and the message box, a record window's go
// to and the record to compare. The window uses the Qt ones; tests answer with a script.
#pragma once

#include <optional>
#include <span>

#include <QSize>
#include <QString>
#include <QStringList>

#include "export/formats/output_format.hpp"

class QWidget;

namespace korvan::app {

enum class MessageIcon { None, Warning, Error };

// A chart's picture: the file, its format, its size in pixels (points of
// the vector formats) and its resolution.
enum class ChartFormat { Png, Svg, Pdf };
struct ChartPicture {
  QString path;
  ChartFormat format = ChartFormat::Png;
  QSize pixels{1600, 900};
  int dpi = 150;
};

// What a record window's "Go to" asks for: an event's number or a time.
enum class GoToKind { Event, Time };

// The file a save dialog was given and the format chosen in it.
struct SaveAnswer {
  QString path;
  SaveFormat format = SaveFormat::Csv;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Each file dialog starts in `folder`; where that is empty or no folder, in
  // a default one.

  // The recording to open; nothing when the user cancels.
  virtual std::optional<QString> AskOpenPath(QWidget* parent, const QString& folder) = 0;
  // The file to write and its format, one of `formats` (the dialog's file
  // types, in this order), `format` chosen at first. proposedName, in that
  // format, is a bare name (the sensor mode's), which starts in `folder`, or
  // the full name chosen last time, which starts in its own folder; its ending
  // follows the format the user chooses. Nothing when the user cancels.
  virtual std::optional<SaveAnswer> AskSavePath(QWidget* parent, const QString& folder,
                                                const QString& proposedName,
                                                std::span<const SaveFormat> formats,
                                                SaveFormat format) = 0;
  // The format Save All writes every record in, one of `formats`, `format`
  // chosen at first; nothing when the user cancels.
  virtual std::optional<SaveFormat> AskSaveAllFormat(QWidget* parent,
                                                     std::span<const SaveFormat> formats,
                                                     SaveFormat format) = 0;
  // The folder to save every record into; nothing when the user cancels.
  virtual std::optional<QString> AskFolder(QWidget* parent, const QString& folder) = 0;
  // The picture to save a chart as: its format, size and resolution, then its
  // file. `proposed` is what was chosen last, its path a bare name or the full
  // name chosen last time; nothing when the user cancels.
  virtual std::optional<ChartPicture> AskChartPicture(QWidget* parent,
                                                      const ChartPicture& proposed) = 0;
  // The recordings to report on: one or more .esd files; nothing when the
  // user cancels.
  virtual std::optional<QStringList> AskOpenPaths(QWidget* parent, const QString& folder) = 0;
  // The PDF to write a report into. proposedName is a bare name, which starts
  // in `folder`, or the full name chosen last time, which starts in its own
  // folder. Nothing when the user cancels.
  virtual std::optional<QString> AskReportPath(QWidget* parent, const QString& folder,
                                               const QString& proposedName) = 0;
  // A modal question with the application's caption and the buttons Yes and
  // No (the default); true for Yes.
  virtual bool AskYesNo(QWidget* parent, const QString& question) = 0;
  // Whether a save is to replace the file it names: the question says what
  // becomes of the file there (kept as its backup, or lost where its older
  // backup is kept). Yes and No (the default); true for Yes.
  virtual bool AskReplace(QWidget* parent, const QString& question) = 0;
  // A modal message with the application's caption and an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) = 0;
  // What to go to, as typed (`hint` says what is taken), `proposed` filled
  // in at first; nothing when the user cancels.
  virtual std::optional<QString> AskGoTo(QWidget* parent, GoToKind kind, const QString& hint,
                                         const QString& proposed) = 0;
  // A record of `recording` to add to a chart, one of its summary lines
  // `lines`: its index; nothing when the user cancels.
  virtual std::optional<int> AskRecord(QWidget* parent, const QString& recording,
                                       const QStringList& lines) = 0;
};

// The real dialogs.
class QtDialogs final : public Dialogs {
 public:
  std::optional<QString> AskOpenPath(QWidget* parent, const QString& folder) override;
  std::optional<SaveAnswer> AskSavePath(QWidget* parent, const QString& folder,
                                        const QString& proposedName,
                                        std::span<const SaveFormat> formats,
                                        SaveFormat format) override;
  std::optional<SaveFormat> AskSaveAllFormat(QWidget* parent, std::span<const SaveFormat> formats,
                                             SaveFormat format) override;
  std::optional<QString> AskFolder(QWidget* parent, const QString& folder) override;
  std::optional<ChartPicture> AskChartPicture(QWidget* parent,
                                              const ChartPicture& proposed) override;
  std::optional<QStringList> AskOpenPaths(QWidget* parent, const QString& folder) override;
  std::optional<QString> AskReportPath(QWidget* parent, const QString& folder,
                                       const QString& proposedName) override;
  bool AskYesNo(QWidget* parent, const QString& question) override;
  bool AskReplace(QWidget* parent, const QString& question) override;
  void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) override;
  std::optional<QString> AskGoTo(QWidget* parent, GoToKind kind, const QString& hint,
                                 const QString& proposed) override;
  std::optional<int> AskRecord(QWidget* parent, const QString& recording,
                               const QStringList& lines) override;
};

// The ending of a chart's picture: "png", "svg", "pdf".
QString ChartSuffix(ChartFormat format);

// A choice's text with a mnemonic: an ampersand before its first letter not
// among `used` (which it joins), where the text has none yet.
QString WithMnemonic(const QString& text, QString& used);

// The width a window needs for its title bar to show `caption` whole: the
// caption in a bold title font, with room for the frame's icon and buttons.
// The message boxes are at least this wide.
int TitleBarWidth(const QString& caption);

}  // namespace korvan::app

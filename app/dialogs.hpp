// The window's modal dialogs behind one interface: the open and save dialogs, the
// folder dialog of Save All, the save dialog of a chart's picture, and the
// message box. The window uses the Qt one; tests answer with a
// script.
#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace korvan::app {

enum class MessageIcon { None, Warning, Error };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The recording to open; nothing when the user cancels.
  virtual std::optional<QString> AskOpenPath(QWidget* parent) = 0;
  // The CSV file to write. proposedName is a bare name (the sensor mode's) or
  // the full name chosen last time; nothing when the user cancels.
  virtual std::optional<QString> AskSavePath(QWidget* parent, const QString& proposedName) = 0;
  // The folder to save every record into; nothing when the user cancels.
  virtual std::optional<QString> AskFolder(QWidget* parent) = 0;
  // The PNG file to save a chart's picture in. proposedName is a bare name or
  // the full name chosen last time; nothing when the user cancels.
  virtual std::optional<QString> AskImagePath(QWidget* parent, const QString& proposedName) = 0;
  // A modal message with the application's caption and an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) = 0;
};

// The real dialogs.
class QtDialogs final : public Dialogs {
 public:
  std::optional<QString> AskOpenPath(QWidget* parent) override;
  std::optional<QString> AskSavePath(QWidget* parent, const QString& proposedName) override;
  std::optional<QString> AskFolder(QWidget* parent) override;
  std::optional<QString> AskImagePath(QWidget* parent, const QString& proposedName) override;
  void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) override;
};

}  // namespace korvan::app

// The window's modal dialogs behind one interface: the open and save dialogs and
// the message box. The window uses the Qt one; tests answer with a script.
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
  // A modal message with the application's caption and an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) = 0;
};

// The real dialogs.
class QtDialogs final : public Dialogs {
 public:
  std::optional<QString> AskOpenPath(QWidget* parent) override;
  std::optional<QString> AskSavePath(QWidget* parent, const QString& proposedName) override;
  void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) override;
};

}  // namespace korvan::app

// The window's dialogs answered from a script, so that no test waits on a modal
// dialog: each question takes the next answer (a null string, or none left:
// cancel) and is logged.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/dialogs.hpp"

namespace korvan::app::test {

struct ShownMessage {
  QString text;
  MessageIcon icon;
  bool operator==(const ShownMessage&) const = default;
};

class ScriptedDialogs final : public Dialogs {
 public:
  std::deque<QString> openAnswers;
  std::deque<QString> saveAnswers;
  std::deque<QString> folderAnswers;
  std::deque<QString> imageAnswers;

  int openQuestions = 0;
  QStringList proposedNames;  // one per save question
  int folderQuestions = 0;
  QStringList proposedImageNames;  // one per picture question
  std::vector<ShownMessage> messages;

  std::optional<QString> AskOpenPath(QWidget*) override {
    ++openQuestions;
    return Next(openAnswers);
  }
  std::optional<QString> AskSavePath(QWidget*, const QString& proposedName) override {
    proposedNames.append(proposedName);
    return Next(saveAnswers);
  }
  std::optional<QString> AskFolder(QWidget*) override {
    ++folderQuestions;
    return Next(folderAnswers);
  }
  std::optional<QString> AskImagePath(QWidget*, const QString& proposedName) override {
    proposedImageNames.append(proposedName);
    return Next(imageAnswers);
  }
  void ShowMessage(QWidget*, const QString& text, MessageIcon icon) override {
    messages.push_back({text, icon});
  }

 private:
  static std::optional<QString> Next(std::deque<QString>& answers) {
    if (answers.empty() || answers.front().isNull()) {
      if (!answers.empty()) answers.pop_front();
      return std::nullopt;
    }
    const QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace korvan::app::test

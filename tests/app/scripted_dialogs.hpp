// The window's dialogs answered from a script, so that no test waits on a modal
// dialog: each question takes the next answer (a null string, or none left:
// cancel; for a yes-or-no question none left: No) and is logged, with the
// folder each file dialog was to start in.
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
  std::deque<bool> yesNoAnswers;

  int openQuestions = 0;
  QStringList openFolders;    // one per open question
  QStringList proposedNames;  // one per save question
  QStringList saveFolders;    // one per save question
  int folderQuestions = 0;
  QStringList folderFolders;       // one per folder question
  QStringList proposedImageNames;  // one per picture question
  QStringList questions;           // the yes-or-no questions
  std::vector<ShownMessage> messages;

  std::optional<QString> AskOpenPath(QWidget*, const QString& folder) override {
    ++openQuestions;
    openFolders.append(folder);
    return Next(openAnswers);
  }
  std::optional<QString> AskSavePath(QWidget*, const QString& folder,
                                     const QString& proposedName) override {
    proposedNames.append(proposedName);
    saveFolders.append(folder);
    return Next(saveAnswers);
  }
  std::optional<QString> AskFolder(QWidget*, const QString& folder) override {
    ++folderQuestions;
    folderFolders.append(folder);
    return Next(folderAnswers);
  }
  std::optional<QString> AskImagePath(QWidget*, const QString& proposedName) override {
    proposedImageNames.append(proposedName);
    return Next(imageAnswers);
  }
  bool AskYesNo(QWidget*, const QString& question) override {
    questions.append(question);
    if (yesNoAnswers.empty()) return false;
    const bool yes = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return yes;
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

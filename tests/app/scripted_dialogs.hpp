// The window's dialogs answered from a script, so that no test waits on a modal
// dialog: each question takes the next answer (a null string, or none left:
// cancel; for a yes-or-no question none left: No) and is logged, with the
// folder each file dialog was to start in. A save answer's format is the next
// of saveFormatAnswers, or the one the dialog started with where none is left
// (or it is empty); Save All's format question takes the next of
// saveAllFormatAnswers (empty: cancel), or where none is left the one it
// started with, as a user who only presses OK.
#pragma once

#include <deque>
#include <optional>
#include <span>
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
  std::deque<std::optional<SaveFormat>> saveFormatAnswers;
  std::deque<std::optional<SaveFormat>> saveAllFormatAnswers;
  std::deque<QString> folderAnswers;
  // A chart picture's answer: the picture (as asked for, where only its path
  // is given), or nothing: cancel.
  std::deque<std::optional<ChartPicture>> chartAnswers;
  // The recordings of a report: a list (empty: cancel).
  std::deque<QStringList> openPathsAnswers;
  std::deque<QString> reportAnswers;
  std::deque<bool> yesNoAnswers;
  std::deque<bool> replaceAnswers;  // none left: Yes, as a user who confirms
  std::deque<QString> goToAnswers;  // a null string, or none left: cancel
  std::deque<int> recordAnswers;    // a record's index; none left or below 0: cancel

  int openQuestions = 0;
  QStringList openFolders;                              // one per open question
  QStringList proposedNames;                            // one per save question
  QStringList saveFolders;                              // one per save question
  std::vector<std::vector<SaveFormat>> offeredFormats;  // one per save question
  std::vector<SaveFormat> startFormats;                 // one per save question
  int saveAllFormatQuestions = 0;
  std::vector<SaveFormat> saveAllStartFormats;  // one per format question
  int folderQuestions = 0;
  QStringList folderFolders;                 // one per folder question
  std::vector<ChartPicture> proposedCharts;  // one per picture question
  QStringList openPathsFolders;              // one per question of a report's recordings
  QStringList reportFolders;                 // one per report's save question
  QStringList proposedReports;               // one per report's save question
  QStringList questions;                     // the yes-or-no questions
  QStringList replaceQuestions;
  std::vector<ShownMessage> messages;
  std::vector<GoToKind> goToKinds;  // one per go to question
  QStringList goToProposals;        // one per go to question
  QStringList recordRecordings;     // one per record question
  std::vector<QStringList> recordLines;

  std::optional<QString> AskOpenPath(QWidget*, const QString& folder) override {
    ++openQuestions;
    openFolders.append(folder);
    return Next(openAnswers);
  }
  std::optional<SaveAnswer> AskSavePath(QWidget*, const QString& folder,
                                        const QString& proposedName,
                                        std::span<const SaveFormat> formats,
                                        SaveFormat format) override {
    proposedNames.append(proposedName);
    saveFolders.append(folder);
    offeredFormats.emplace_back(formats.begin(), formats.end());
    startFormats.push_back(format);
    std::optional<SaveFormat> chosen;
    if (!saveFormatAnswers.empty()) {
      chosen = saveFormatAnswers.front();
      saveFormatAnswers.pop_front();
    }
    const std::optional<QString> path = Next(saveAnswers);
    if (!path) return std::nullopt;
    return SaveAnswer{*path, chosen.value_or(format)};
  }
  std::optional<SaveFormat> AskSaveAllFormat(QWidget*, std::span<const SaveFormat>,
                                             SaveFormat format) override {
    ++saveAllFormatQuestions;
    saveAllStartFormats.push_back(format);
    if (saveAllFormatAnswers.empty()) return format;
    const std::optional<SaveFormat> chosen = saveAllFormatAnswers.front();
    saveAllFormatAnswers.pop_front();
    return chosen;
  }
  std::optional<QString> AskFolder(QWidget*, const QString& folder) override {
    ++folderQuestions;
    folderFolders.append(folder);
    return Next(folderAnswers);
  }
  std::optional<ChartPicture> AskChartPicture(QWidget*, const ChartPicture& proposed) override {
    proposedCharts.push_back(proposed);
    if (chartAnswers.empty()) return std::nullopt;
    const std::optional<ChartPicture> answer = chartAnswers.front();
    chartAnswers.pop_front();
    return answer;
  }
  std::optional<QStringList> AskOpenPaths(QWidget*, const QString& folder) override {
    openPathsFolders.append(folder);
    if (openPathsAnswers.empty()) return std::nullopt;
    const QStringList answer = openPathsAnswers.front();
    openPathsAnswers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
  }
  std::optional<QString> AskReportPath(QWidget*, const QString& folder,
                                       const QString& proposedName) override {
    reportFolders.append(folder);
    proposedReports.append(proposedName);
    return Next(reportAnswers);
  }
  bool AskYesNo(QWidget*, const QString& question) override {
    questions.append(question);
    if (yesNoAnswers.empty()) return false;
    const bool yes = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return yes;
  }
  bool AskReplace(QWidget*, const QString& question) override {
    replaceQuestions.append(question);
    if (replaceAnswers.empty()) return true;
    const bool yes = replaceAnswers.front();
    replaceAnswers.pop_front();
    return yes;
  }
  void ShowMessage(QWidget*, const QString& text, MessageIcon icon) override {
    messages.push_back({text, icon});
  }
  std::optional<QString> AskGoTo(QWidget*, GoToKind kind, const QString&,
                                 const QString& proposed) override {
    goToKinds.push_back(kind);
    goToProposals.append(proposed);
    return Next(goToAnswers);
  }
  std::optional<int> AskRecord(QWidget*, const QString& recording,
                               const QStringList& lines) override {
    recordRecordings.append(recording);
    recordLines.push_back(lines);
    if (recordAnswers.empty()) return std::nullopt;
    const int answer = recordAnswers.front();
    recordAnswers.pop_front();
    if (answer < 0) return std::nullopt;
    return answer;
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

// What the window remembers between runs: the folder each of its dialogs was
// last used in, the recordings opened last, and the thresholds and shifts its
// statistics count.
#pragma once

#include <QString>
#include <QStringList>

#include "export/statistics/statistics_options.hpp"

namespace korvan::app {

// The dialogs that start where they were last used.
enum class Place { Open, Save, SaveAll, Report };

class RememberedPlaces {
 public:
  // The length of the recent-files list.
  static constexpr qsizetype kMostRecentFiles = 8;

  // The folder the dialog was last used in; empty before its first use.
  QString Folder(Place place) const;
  void SetFolder(Place place, const QString& folder);

  // Newest first, each path once, at most kMostRecentFiles.
  QStringList RecentFiles() const;
  // Puts path first, dropping an older entry of the same file and the oldest
  // beyond the list's length.
  void AddRecentFile(const QString& path);
  void RemoveRecentFile(const QString& path);
  void ClearRecentFiles();

  // The thresholds and shifts the record windows' statistics and File >
  // Report... count, as last set in a record window; before that none and
  // the shifts of StatisticsOptions. A remembered one that no longer reads
  // is left out.
  StatisticsOptions Statistics() const;
  void SetStatistics(const StatisticsOptions& options);
};

}  // namespace korvan::app

#include "app/remembered_places.hpp"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace korvan::app {

namespace {

constexpr const char* kFolderKeys[] = {"folders/open", "folders/save", "folders/saveAll",
                                       "folders/report"};
constexpr const char* kRecentFilesKey = "recentFiles";
// Each threshold as its text ("100 V", in any locale the same), the shifts as
// "06:00,14:00,22:00".
constexpr const char* kThresholdsKey = "statistics/thresholds";
constexpr const char* kShiftsKey = "statistics/shifts";

// The settings file of the user (on Linux ~/.config/korvan/korvan-file-converter.conf),
// in the default format, so that a test can move it with QSettings::setPath.
QSettings Store() {
  return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("korvan"),
                   QStringLiteral("korvan-file-converter"));
}

// One spelling per file, so that a file opened by two names is listed once.
QString Normalised(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

QString RememberedPlaces::Folder(Place place) const {
  return Store().value(QLatin1String(kFolderKeys[static_cast<int>(place)])).toString();
}

void RememberedPlaces::SetFolder(Place place, const QString& folder) {
  Store().setValue(QLatin1String(kFolderKeys[static_cast<int>(place)]), Normalised(folder));
}

QStringList RememberedPlaces::RecentFiles() const {
  QStringList files = Store().value(QLatin1String(kRecentFilesKey)).toStringList();
  files.removeAll(QString());
  files.removeDuplicates();
  if (files.size() > kMostRecentFiles) files.resize(kMostRecentFiles);
  return files;
}

void RememberedPlaces::AddRecentFile(const QString& path) {
  const QString file = Normalised(path);
  QStringList files = RecentFiles();
  files.removeAll(file);
  files.prepend(file);
  if (files.size() > kMostRecentFiles) files.resize(kMostRecentFiles);
  Store().setValue(QLatin1String(kRecentFilesKey), files);
}

void RememberedPlaces::RemoveRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  files.removeAll(Normalised(path));
  Store().setValue(QLatin1String(kRecentFilesKey), files);
}

void RememberedPlaces::ClearRecentFiles() {
  Store().remove(QLatin1String(kRecentFilesKey));
}

StatisticsOptions RememberedPlaces::Statistics() const {
  const QSettings store = Store();
  StatisticsOptions options;
  for (const QString& text : store.value(QLatin1String(kThresholdsKey)).toStringList()) {
    const std::optional<Threshold> threshold = ParseThreshold(text.toStdString());
    if (threshold && options.thresholds.size() < kMostThresholds) {
      options.thresholds.push_back(*threshold);
    }
  }
  const QString shifts = store.value(QLatin1String(kShiftsKey)).toString();
  if (!shifts.isEmpty()) {
    if (const auto starts = ParseShifts(shifts.toStdString())) options.shifts = *starts;
  }
  return options;
}

void RememberedPlaces::SetStatistics(const StatisticsOptions& options) {
  QStringList thresholds;
  for (const Threshold& t : options.thresholds) thresholds.append(QString::fromStdString(t.Text()));
  QStringList shifts;
  for (const std::int32_t start : options.shifts) {
    shifts.append(QString::fromStdString(ShiftName(start)));
  }
  QSettings store = Store();
  store.setValue(QLatin1String(kThresholdsKey), thresholds);
  store.setValue(QLatin1String(kShiftsKey), shifts.join(QLatin1Char(',')));
}

}  // namespace korvan::app

#include "app/report_run.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include "app/message_text.hpp"
#include "export/export_message.hpp"
#include "export/output_format.hpp"
#include "export/save_all.hpp"
#include "export/save_flow.hpp"
#include "recording/opened_recording.hpp"
#include "report/report_output.hpp"

namespace korvan::app {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("Report", text);
}

std::filesystem::path ToPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A part of the whole progress: from `base`, `share` of it, in `parts` equal
// pieces, each begun by a Start (a scan, or one of a record's walks).
class Portion final : public Progress {
 public:
  Portion(Progress& whole, std::int64_t base, std::int64_t share, int parts = 1)
      : Progress(whole.polling()), whole_(whole), base_(base), share_(share), parts_(parts) {}

  void Start(std::int64_t maximum) override {
    ++part_;
    maximum_ = std::max<std::int64_t>(maximum, 1);
    SetProgress(0);
  }
  void SetProgress(std::int64_t value) override {
    const std::int64_t piece = share_ / parts_;
    const std::int64_t done = std::clamp<std::int64_t>(value, 0, maximum_);
    whole_.SetProgress(
        base_ + piece * std::max(part_ - 1, 0) +
        static_cast<std::int64_t>(static_cast<double>(piece) * static_cast<double>(done) /
                                  static_cast<double>(maximum_)));
  }
  bool StopRequested() override { return whole_.StopRequested(); }
  bool StopPending() const override { return whole_.StopPending(); }
  bool Abandoned() override { return whole_.Abandoned(); }

 private:
  Progress& whole_;
  std::int64_t base_;
  std::int64_t share_;
  int parts_;
  int part_ = 0;
  std::int64_t maximum_ = 1;
};

// Runs `draw` on `window`'s thread and waits for it, polling for a stop:
// nothing where a stop comes before the drawing begins (the window going,
// which then never draws it), or the drawing gives nothing. A drawing begun
// is waited for: it reads what lives on this thread.
std::optional<QByteArray> DrawnOnWindowThread(QObject& window, const DrawReport& draw,
                                              const report::ReportContents& contents,
                                              Progress& progress) {
  enum class Stage { Waiting, Drawing, Drawn, GivenUp };
  struct Handoff {
    std::mutex mutex;
    std::condition_variable drawn;
    Stage stage = Stage::Waiting;
    std::optional<QByteArray> bytes;
  };
  const auto handoff = std::make_shared<Handoff>();
  QMetaObject::invokeMethod(
      &window,
      [handoff, &draw, &contents] {
        {
          const std::lock_guard lock(handoff->mutex);
          if (handoff->stage == Stage::GivenUp) return;
          handoff->stage = Stage::Drawing;
        }
        std::optional<QByteArray> bytes = draw(contents);
        const std::lock_guard lock(handoff->mutex);
        handoff->bytes = std::move(bytes);
        handoff->stage = Stage::Drawn;
        handoff->drawn.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(handoff->mutex);
  while (!handoff->drawn.wait_for(lock, std::chrono::milliseconds(20),
                                  [&] { return handoff->stage == Stage::Drawn; })) {
    if (handoff->stage != Stage::Waiting) continue;
    lock.unlock();
    const bool stop = progress.StopRequested();
    lock.lock();
    if (stop && handoff->stage == Stage::Waiting) {
      handoff->stage = Stage::GivenUp;
      return std::nullopt;
    }
  }
  return std::move(handoff->bytes);
}

}  // namespace

QStringList ReportNames(const QStringList& paths) {
  QStringList names;
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    const auto same = std::count_if(paths.begin(), paths.end(), [&](const QString& other) {
      return QFileInfo(other).fileName() == name;
    });
    names.append(same > 1 ? QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) : name);
  }
  return names;
}

ReportRun RunReport(FileSystem& files, const std::vector<ReportSource>& sources,
                    report::ReportContents contents, const std::filesystem::path& pdf,
                    QObject& window, const DrawReport& draw, Progress& progress) {
  ReportRun run;
  QStringList paths;
  for (const ReportSource& source : sources) paths.append(source.path);
  const QStringList names = ReportNames(paths);
  const auto stopped = [&] {
    run.saved.status = ExportStatus::Stopped;
    run.saved.kept = files.IsRegularFile(pdf) ? OutputKept::Previous : OutputKept::Nothing;
    return run;
  };

  // Each recording's share: its bytes for the scan, where it needs one, and
  // twice for its records (their statistics and their chart's series).
  std::vector<std::int64_t> shares;
  std::int64_t total = 0;
  for (const ReportSource& source : sources) {
    std::int64_t size = 0;
    if (source.opened != nullptr) {
      size = 2 * std::max<std::int64_t>(source.opened->size(), 1);
    } else {
      std::error_code error;
      const auto file = files.OpenRead(ToPath(source.path), error);
      size = 3 * std::max<std::int64_t>(file != nullptr ? file->size() : 1, 1);
    }
    shares.push_back(size);
    total += size;
  }
  progress.Start(total);

  std::int64_t base = 0;
  for (std::size_t s = 0; s < sources.size(); ++s) {
    const ReportSource& source = sources[s];
    const std::string name = names[static_cast<qsizetype>(s)].toStdString();
    contents.recordings.push_back(name);
    OpenedRecording opened;
    InputFile* file = source.opened;
    const RecordList* list = source.list;
    std::int64_t records = shares[s];
    if (file == nullptr) {
      const std::int64_t scan = shares[s] / 3;
      Portion scanning(progress, base, scan);
      opened = OpenRecording(files, ToPath(source.path), scanning);
      if (progress.StopRequested()) return stopped();
      if (opened.outcome != OpenOutcome::Listed) {
        QString problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source.path),
                                                       FromCore(OpenMessage(opened.outcome)));
        if (opened.error) problem += QStringLiteral(" (%1)").arg(ReasonText(opened.error));
        run.problems.append(problem);
        base += shares[s];
        continue;
      }
      file = opened.file.get();
      list = &opened.list;
      base += scan;
      records -= scan;
    }
    // The recording is never the output.
    if (file->IsSameFile(pdf)) {
      run.saved.status = ExportStatus::WriteError;
      run.saved.error = FileError::IsTheRecording;
      run.saved.kept = files.IsRegularFile(pdf) ? OutputKept::Previous : OutputKept::Nothing;
      return run;
    }
    const std::vector<std::int64_t> recordShares = RecordShares(*list);
    std::int64_t entries = 0;
    for (const std::int64_t share : recordShares) entries += share;
    std::int64_t at = base;
    for (std::size_t i = 0; i < list->lines.size(); ++i) {
      const std::int64_t share =
          entries > 0 ? records * recordShares[i] / entries : records / std::ssize(recordShares);
      Portion reading(progress, at, share, 2);
      report::ReportRecord record =
          report::ReadReportRecord(*file, name, ListedAt(*list, i), contents.options, reading);
      if (record.stats.result.status == ExportStatus::Stopped ||
          record.series.result.status == ExportStatus::Stopped) {
        return stopped();
      }
      at += share;
      const std::string message = ExportMessage(record.stats.result);
      if (!message.empty()) {
        QString problem = Tr("%1, record %2: %3")
                              .arg(QString::fromStdString(name))
                              .arg(record.stats.listed.listNumber)
                              .arg(FromCore(message));
        if (record.stats.result.error) {
          problem += QStringLiteral(" (%1)").arg(ReasonText(record.stats.result.error));
        }
        run.problems.append(problem);
      }
      contents.records.push_back(std::move(record));
    }
    base += records;
  }
  run.records = contents.records.size();
  if (contents.records.empty()) {
    // Nothing to report: no file is written.
    run.saved.status = ExportStatus::ReadError;
    run.saved.kept = files.IsRegularFile(pdf) ? OutputKept::Previous : OutputKept::Nothing;
    return run;
  }
  if (progress.StopRequested()) return stopped();

  const std::optional<QByteArray> bytes = DrawnOnWindowThread(window, draw, contents, progress);
  if (!bytes) {
    if (progress.StopRequested()) return stopped();
    run.saved.status = ExportStatus::WriteError;
    run.saved.kept = files.IsRegularFile(pdf) ? OutputKept::Previous : OutputKept::Nothing;
    return run;
  }
  // Each recording was compared with the output as it was opened.
  const MemoryInput none(std::vector<std::uint8_t>{});
  run.saved = SaveOutput(
      files, none, pdf, kDocumentBackup,
      [&bytes](OutputFile& out) {
        ExportResult result;
        if (!out.Write({bytes->constData(), static_cast<std::size_t>(bytes->size())})) {
          result.status = ExportStatus::WriteError;
          result.error = out.LastError();
        }
        return result;
      },
      [&progress] { return progress.StopRequested(); });
  run.written = run.saved.status == ExportStatus::Complete;
  return run;
}

}  // namespace korvan::app

#include "app/report_run.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QScopeGuard>

#include "app/file_names.hpp"
#include "app/message_text.hpp"
#include "export/formats/output_format.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_all.hpp"
#include "export/save/save_flow.hpp"
#include "export/statistics/recording_reading.hpp"
#include "recording/opened_recording.hpp"
#include "report/report_output.hpp"

namespace korvan::app {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("Report", text);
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

// Runs `call` on `window`'s thread and waits for it, polling for a stop:
// nothing where a stop comes before it begins (the window going, which then
// never runs it). A call begun is waited for: it reads what lives on this
// thread.
template <typename T>
std::optional<T> OnWindowThread(QObject& window, const std::function<T()>& call,
                                Progress& progress) {
  enum class Stage { Waiting, Running, Done, GivenUp };
  struct Handoff {
    std::mutex mutex;
    std::condition_variable done;
    Stage stage = Stage::Waiting;
    std::optional<T> result;
  };
  const auto handoff = std::make_shared<Handoff>();
  QMetaObject::invokeMethod(
      &window,
      [handoff, &call] {
        {
          const std::lock_guard lock(handoff->mutex);
          if (handoff->stage == Stage::GivenUp) return;
          handoff->stage = Stage::Running;
        }
        T result = call();
        const std::lock_guard lock(handoff->mutex);
        handoff->result = std::move(result);
        handoff->stage = Stage::Done;
        handoff->done.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(handoff->mutex);
  while (!handoff->done.wait_for(lock, std::chrono::milliseconds(20),
                                 [&] { return handoff->stage == Stage::Done; })) {
    if (handoff->stage != Stage::Waiting) continue;
    lock.unlock();
    const bool stop = progress.StopRequested();
    lock.lock();
    if (stop && handoff->stage == Stage::Waiting) {
      handoff->stage = Stage::GivenUp;
      return std::nullopt;
    }
  }
  return std::move(handoff->result);
}

// The report being drawn, on the window's thread alone: made by the first
// call there, a child of the window (so that it goes with a window that
// goes), and deleted by a call queued after the last.
class DrawingOnWindow final : public QObject {
 public:
  DrawingOnWindow(QObject& window, const report::ReportContents& contents)
      : QObject(&window), drawing(contents, Opened(buffer)) {}

  QBuffer buffer;
  report::ReportDrawing drawing;

 private:
  static QBuffer& Opened(QBuffer& b) {
    b.open(QIODevice::WriteOnly);
    return b;
  }
};

// The window's part of a recording's reading: its share of the whole
// progress (a third for the scan, where it needs one, the rest for its
// records by their sizes, each's statistics then chart series), and the
// records not read whole among the run's problems.
class WindowReading final : public ReadingSteps {
 public:
  WindowReading(Progress& whole, const std::string& name, const std::filesystem::path& pdf,
                std::int64_t base, std::int64_t share, bool scanned, ReportRun& run)
      : whole_(whole), name_(name), pdf_(pdf), at_(base), records_(share), run_(run) {
    if (scanned) scan_ = share / 3;
  }

  std::vector<RecordSeries> series;  // beside the records read

  Progress& Scanning() override { return portion_.emplace(whole_, at_, scan_); }
  bool ScanStopped(OpenOutcome) override { return whole_.StopRequested(); }
  std::optional<std::vector<ListedRecord>> Chosen(InputFile& recording,
                                                  const RecordList& list) override {
    if (recording.IsSameFile(pdf_)) return std::nullopt;
    at_ += scan_;
    records_ -= scan_;
    shares_ = RecordShares(list);
    for (const std::int64_t share : shares_) entries_ += share;
    std::vector<ListedRecord> all;
    for (std::size_t i = 0; i < list.lines.size(); ++i) all.push_back(ListedAt(list, i));
    return all;
  }
  // A stop is asked by the walks themselves.
  bool StopBefore(std::size_t, std::size_t) override { return false; }
  Progress& Reading(std::size_t index, std::size_t, const ListedRecord&) override {
    const std::int64_t share =
        entries_ > 0 ? records_ * shares_[index] / entries_ : records_ / std::ssize(shares_);
    Portion& portion = portion_.emplace(whole_, at_, share, 2);
    at_ += share;
    return portion;
  }
  bool Done(InputFile& recording, const ListedRecord& record, RecordStatistics& stats,
            Progress& progress) override {
    if (stats.result.status == ExportStatus::Stopped) return false;
    RecordSeries read = report::ReportSeriesOf(recording, record, progress);
    if (read.result.status == ExportStatus::Stopped) return false;
    const std::string message = ExportMessage(stats.result);
    if (!message.empty()) {
      QString problem = Tr("%1, record %2: %3")
                            .arg(QString::fromStdString(name_))
                            .arg(stats.listed.listNumber)
                            .arg(FromCore(message));
      if (stats.result.error) {
        problem += QStringLiteral(" (%1)").arg(ReasonText(stats.result.error));
      }
      run_.problems.append(problem);
    }
    series.push_back(std::move(read));
    return true;
  }

 private:
  Progress& whole_;
  const std::string& name_;
  const std::filesystem::path& pdf_;
  std::int64_t at_;
  std::int64_t records_;
  std::int64_t scan_ = 0;
  ReportRun& run_;
  std::vector<std::int64_t> shares_;
  std::int64_t entries_ = 0;
  std::optional<Portion> portion_;
};

}  // namespace

DrawnReport DrawOnWindowThread(QObject& window, const report::ReportContents& contents,
                               Progress& progress) {
  const DrawnReport stopped{std::nullopt, true};
  const std::optional<DrawingOnWindow*> made = OnWindowThread<DrawingOnWindow*>(
      window, [&] { return new DrawingOnWindow(window, contents); }, progress);
  if (!made) return stopped;
  DrawingOnWindow* const on = *made;
  // Deleted there by a call queued after every call that reads it (or with
  // the window, should that go first).
  const auto discard = qScopeGuard([&window, on] {
    QMetaObject::invokeMethod(
        &window, [on] { delete on; }, Qt::QueuedConnection);
  });
  const auto parts = static_cast<std::int64_t>(report::ReportDrawing::Parts(contents));
  progress.Start(parts);
  for (std::int64_t drawn = 1;; ++drawn) {
    const std::optional<bool> more = OnWindowThread<bool>(
        window, [on] { return on->drawing.Next(); }, progress);
    if (!more) return stopped;
    progress.SetProgress(drawn);
    if (!*more) break;
    if (progress.StopRequested()) return stopped;
  }
  const std::optional<std::optional<QByteArray>> pdf = OnWindowThread<std::optional<QByteArray>>(
      window,
      [on]() -> std::optional<QByteArray> {
        if (on->drawing.end() != report::ReportEnd::Written) return std::nullopt;
        return on->buffer.data();
      },
      progress);
  if (!pdf) return stopped;
  return {*pdf, false};
}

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
                    QObject& window, Progress& progress) {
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
      const auto file = files.OpenRead(PathOf(source.path), error);
      size = 3 * std::max<std::int64_t>(file != nullptr ? file->size() : 1, 1);
    }
    shares.push_back(size);
    total += size;
  }
  // The drawing after them: a third of the whole.
  const std::int64_t drawing = std::max<std::int64_t>(total / 2, 1);
  progress.Start(total + drawing);

  std::int64_t base = 0;
  for (std::size_t s = 0; s < sources.size(); ++s) {
    const ReportSource& source = sources[s];
    const std::string name = names[static_cast<qsizetype>(s)].toStdString();
    contents.recordings.push_back(name);
    WindowReading steps(progress, name, pdf, base, shares[s], source.opened == nullptr, run);
    RecordingReading read =
        source.opened != nullptr
            ? ReadRecording(*source.opened, *source.list, contents.options, steps)
            : ReadRecording(files, PathOf(source.path), contents.options, steps);
    if (read.end == ReadingEnd::Stopped) return stopped();
    if (read.end == ReadingEnd::Refused) {
      // The recording is never the output.
      run.saved.status = ExportStatus::WriteError;
      run.saved.error = FileError::IsTheRecording;
      run.saved.kept = files.IsRegularFile(pdf) ? OutputKept::Previous : OutputKept::Nothing;
      return run;
    }
    if (read.end == ReadingEnd::Unreadable) {
      QString why = FromCore(OpenMessage(read.outcome));
      if (read.error) why += QStringLiteral(" (%1)").arg(ReasonText(read.error));
      run.problems.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source.path), why));
      // The report lists it with its reason, as korvan-convert report does.
      contents.unreadable[s] = why.toStdString();
    }
    for (std::size_t i = 0; i < read.records.size(); ++i) {
      contents.records.push_back({name, std::move(read.records[i]), std::move(steps.series[i])});
    }
    base += shares[s];
  }
  run.records = contents.records.size();
  if (contents.records.empty()) {
    // Nothing to report: no file is written.
    run.saved.status = ExportStatus::ReadError;
    run.saved.kept = files.IsRegularFile(pdf) ? OutputKept::Previous : OutputKept::Nothing;
    return run;
  }
  if (progress.StopRequested()) return stopped();

  Portion drawn(progress, total, drawing);
  const DrawnReport report = DrawOnWindowThread(window, contents, drawn);
  if (report.stopped) return stopped();
  const std::optional<QByteArray>& bytes = report.pdf;
  if (!bytes) {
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

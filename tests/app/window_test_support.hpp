// Helpers the window tests share: files in and out of the test folder, the CSV
// the core writes for a listed record, the wait for a long operation's end,
// and a step run at every event-loop pass.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QTimer>

#include "app/sdi_main.hpp"

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "files/file_io.hpp"
#include "recording/progress.hpp"
#include "recording/record_scanner.hpp"

namespace korvan::app::test {

// Writes bytes to path; the path, or an empty string when it cannot be written.
inline QString WriteFile(const QString& path, std::span<const std::uint8_t> bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return path;
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// What the core writes for list line `row` of a recording.
inline QByteArray ExpectedCsv(const std::vector<std::uint8_t>& bytes, int row) {
  MemoryInput input(bytes);
  NoProgress none;
  const RecordList list = ScanRecording(input, none);
  MemoryOutput out;
  const ListedRecord record = ListedAt(list, static_cast<std::size_t>(row));
  WriteFixedCsv(input, record, out, none);
  return QByteArray::fromStdString(out.text());
}

// Long enough for any operation of the tests under a sanitizer on a loaded machine.
constexpr int kOperationTimeoutMs = 120000;

// Runs the event loop until the window's long operation, if one runs, has
// ended: its end phase run and its outcome shown. False if it did not end.
inline bool WaitForOperationEnd(TSDIAppForm& window) {
  if (window.State() != WindowState::Busy) return true;
  QSignalSpy ended(&window, &TSDIAppForm::OperationEnded);
  return ended.wait(kOperationTimeoutMs);
}

// What the status bar says of the last operation (under the hints).
inline QString StatusNotice(const TSDIAppForm& window) {
  const auto* notice = window.findChild<QLabel*>(QStringLiteral("StatusNotice"));
  return notice != nullptr ? notice->text() : QStringLiteral("(no notice)");
}

// Runs `step` at each pass of the event loop (a long operation's pauses
// included) until it returns true.
class EveryPass final {
 public:
  explicit EveryPass(std::function<bool()> step) : step_(std::move(step)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (step_()) timer_.stop();
    });
    timer_.start();
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
};

}  // namespace korvan::app::test

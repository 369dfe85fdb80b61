// Helpers the window tests share: files in and out of the test folder, the CSV
// the core writes for a listed record, and a step run at every event-loop pass.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include "export/exporter.hpp"
#include "recording/file_io.hpp"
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
  const ListedRecord record = ListedAt(list.RecordOffsets, static_cast<std::size_t>(row));
  ExportRecord(input, record, out, none);
  return QByteArray::fromStdString(out.text());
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

// How a writer's end becomes the save's result: a file finished, one given up
// on a stop, one that failed, and the first failure of a file kept.
#include <gtest/gtest.h>

#include <system_error>

#include "export/save/writer_ends.hpp"
#include "recording/progress.hpp"

namespace korvan {
namespace {

// A writer whose Finish ends as the test says.
class EndingWriter final : public OutputWriter {
 public:
  explicit EndingWriter(std::error_code end) : end_(end) {}
  ExportResult Add(InputFile&, const ListedRecord&, Progress&) override { return {}; }
  bool Finish(Progress&, std::error_code& error) override {
    error = end_;
    return !end_;
  }

 private:
  std::error_code end_;
};

TEST(FinishWriter, TurnsTheEndIntoTheResult) {
  const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
  const std::error_code canceled = std::make_error_code(std::errc::operation_canceled);
  const std::error_code earlier = std::make_error_code(std::errc::io_error);
  struct Case {
    const char* what;
    std::error_code end;
    ExportStatus before;
    bool finished;
    ExportStatus status;
    OutputKept kept;
    std::error_code error;
  } cases[] = {
      {"finished", {}, ExportStatus::Complete, true, ExportStatus::Complete, OutputKept::Whole, {}},
      {"a read error stays",
       {},
       ExportStatus::ReadError,
       true,
       ExportStatus::ReadError,
       OutputKept::Whole,
       {}},
      {"given up on a stop",
       canceled,
       ExportStatus::Complete,
       false,
       ExportStatus::Stopped,
       OutputKept::Previous,
       {}},
      {"failed", full, ExportStatus::Complete, false, ExportStatus::WriteError, OutputKept::Whole,
       full},
      {"the first failure kept", full, ExportStatus::WriteError, false, ExportStatus::WriteError,
       OutputKept::Whole, earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingWriter writer(c.end);
    ExportResult result;
    result.status = c.before;
    if (c.before == ExportStatus::WriteError) result.error = earlier;
    NoProgress progress;
    EXPECT_EQ(FinishWriter(writer, progress, result), c.finished);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.kept, c.kept);
    EXPECT_EQ(result.error, c.error);
  }
}

}  // namespace
}  // namespace korvan

#include "export/formats/fixed_csv/fixed_csv.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "export/formats/fixed_csv/event_line.hpp"
#include "export/formats/writer/line_sink.hpp"
#include "export/text/value_texts.hpp"
#include "export/walk/block_walk.hpp"
#include "export/walk/chosen_entries.hpp"
#include "export/walk/entry_reader.hpp"
#include "export/walk/record_walk.hpp"
#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

namespace {

// The summary line's first nine characters are its list number field ("%05d."
// and three blanks); the CSV copies it from its tenth character on.
constexpr std::size_t kListNumberField = 9;

// ",,," and CR LF end the first line; the column titles and CR LF the second.
std::string_view ColumnTitles(ColumnLayout layout) {
  return layout == ColumnLayout::Esd ? ",,,\r\n   Number,   Time, Value(V),\r\n"
                                     : ",,,\r\n   Number,   Time,   Peak,   Average,\r\n";
}

// The fixed CSV as the walk's consumer, and as the block walk's.
class CsvWriter {
 public:
  explicit CsvWriter(OutputFile& out) : out_(out), sink_(out) {}

  // The event lines of a block of entries, made on a worker thread.
  class Worker {
   public:
    explicit Worker(const ValueColumns& columns) : texts_(columns, true) {}
    void Take(const EntryBlock& block, const Progress& progress) {
      text_.Clear();
      for (std::uint32_t k = 0; k < block.count; ++k) {
        // Stopped: the text is not written, so it is not made either.
        if (k % kStopLookEntries == 0 && progress.StopPending()) return;
        lines_.Write(text_, block.first + k, block.entries[k], texts_);
      }
    }
    std::span<const char> text() const { return text_.text(); }

   private:
    ValueTexts texts_;
    LineBuffer text_;
    EventLineWriter lines_;
  };

  bool Begin(const WalkedRecord& record) {
    TextBuffer text;
    text.Append("Record \xB9 ").Int(record.listed.listNumber, 5, true).Append(".");
    const std::string& line = record.decoded.line;
    text.Append(std::string_view(line).substr(std::min(kListNumberField, line.size())));
    // An unknown mode: the title and the summary, without a line end.
    if (record.columns) {
      text.Append(ColumnTitles(record.columns->layout));
      texts_.emplace(*record.columns, record.entriesPresent >= kRememberValuesFrom);
    }
    sink_.Append(text.str());
    return sink_.Flush();
  }

  bool Take(const WalkEntry& entry) {
    lines_.Write(sink_, entry.index(), entry.bytes(), *texts_);
    return sink_.FlushIfFull();
  }

  bool End() { return sink_.Flush(); }
  std::error_code OutputError() const { return out_.LastError(); }

  Worker MakeWorker(const WalkedRecord& record) const { return Worker(*record.columns); }
  bool Write(const Worker& worker) { return out_.Write(worker.text()); }

 private:
  OutputFile& out_;
  LineSink sink_;
  std::optional<ValueTexts> texts_;  // once a record of a known mode has begun
  EventLineWriter lines_;
};

class FixedCsvWriter final : public OutputWriter {
 public:
  FixedCsvWriter(OutputFile& out, const EntryChoice* choice) : out_(out), choice_(choice) {}
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress) override {
    if (choice_ == nullptr) return WriteFixedCsv(recording, record, out_, progress);
    // The record's frame and the chosen entries' lines, on one thread.
    CsvWriter csv(out_);
    return WalkChosen(recording, record, *choice_, progress, csv);
  }
  bool Finish(Progress&, std::error_code&) override { return true; }

 private:
  OutputFile& out_;
  const EntryChoice* choice_;
};

}  // namespace

ExportResult WriteFixedCsv(InputFile& recording, const ListedRecord& record, OutputFile& out,
                           Progress& progress) {
  return WriteFixedCsv(recording, record, out, progress, BlockWalkOptions{DefaultBlockWorkers()});
}

ExportResult WriteFixedCsv(InputFile& recording, const ListedRecord& record, OutputFile& out,
                           Progress& progress, const BlockWalkOptions& options) {
  CsvWriter csv(out);
  return WalkRecordInBlocks(recording, record, progress, csv, options);
}

std::unique_ptr<OutputWriter> MakeFixedCsvWriter(OutputFile& out, const WriterOptions& options) {
  return std::make_unique<FixedCsvWriter>(out, options.choice);
}

}  // namespace korvan

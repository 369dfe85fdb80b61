#include "export/formats/tidy_csv/tidy_csv.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "export/text/stamp_text.hpp"
#include "export/text/text_pieces.hpp"
#include "export/text/tidy_text.hpp"
#include "export/walk/block_walk.hpp"
#include "export/walk/chosen_entries.hpp"
#include "export/walk/event_time.hpp"
#include "export/walk/record_walk.hpp"
#include "recording/display_text.hpp"

namespace korvan {

namespace {

// By ColumnValue::State: Number, Overflow, Infinite, None.
constexpr std::array<std::string_view, 4> kStateWords{"ok", "overflow", "infinite", "none"};

std::string_view StateWord(ColumnValue::State state) {
  return kStateWords[static_cast<std::size_t>(state)];
}

std::string_view Quantity(const ValueColumns& columns, std::size_t column) {
  if (columns.layout == ColumnLayout::Esd) return "value";
  return column == 0 ? "peak" : "average";
}

void AppendTwoDigits(char*& out, std::int64_t v) {
  std::memcpy(out, &kDigitPairs[2 * static_cast<std::size_t>(v)], 2);
  out += 2;
}

// A text with kCopyWord bytes of room after it.
class PaddedText {
 public:
  void Set(std::string text) {
    size_ = text.size();
    text_ = std::move(text);
    text_.append(kCopyWord, '\0');
  }
  operator std::string_view() const { return {text_.data(), size_}; }
  std::size_t size() const { return size_; }

 private:
  std::string text_ = std::string(kCopyWord, '\0');
  std::size_t size_ = 0;
};

// What follows a value's quantity in its row, the same for every value of
// one reading: "value,unit,state".
class Tails {
 public:
  Tails(std::string_view unit, bool remember) {
    AppendCsvField(unit_, unit);
    if (remember) {
      void* const table = std::calloc(kReadings, sizeof(Slot));
      if (table == nullptr) throw std::bad_alloc();
      slots_.reset(static_cast<Slot*>(table));
    }
  }

  // The tail of column c's value of the entry; its value is looked up only
  // when the tail is not known yet.
  std::string_view Of(const WalkEntry& e, std::size_t column) {
    if (slots_ == nullptr) return Make(e.Value(column), fresh_[column]);
    Slot& slot = slots_[static_cast<std::uint16_t>(ReadingOf(column, e.bytes()))];
    if (slot.size == 0) {
      const std::string_view text = Make(e.Value(column), fresh_[column]);
      if (text.size() > sizeof(slot.text)) return text;
      std::memcpy(slot.text, text.data(), text.size());
      slot.size = static_cast<std::uint8_t>(text.size());
    }
    return {slot.text, slot.size};
  }

 private:
  static constexpr std::size_t kReadings = std::size_t{1} << 16;
  struct Slot {
    char text[63];
    std::uint8_t size;  // 0: not made yet
  };
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };

  std::string_view Make(const ColumnValue& value, std::string& text) const {
    text.clear();
    if (value.state == ColumnValue::State::Number || value.state == ColumnValue::State::Overflow) {
      AppendTidyNumber(text, value.value);
    }
    text += ',';
    text += unit_;
    text += ',';
    text += StateWord(value.state);
    const std::size_t size = text.size();
    text.append(kCopyWord, '\0');  // room for its copy in whole words
    return {text.data(), size};
  }

  std::string unit_;
  std::unique_ptr<Slot[], Free> slots_;
  std::array<std::string, 2> fresh_;  // per column: both tails of an entry stay valid
};

// The rows of one record's entries, each entry's appended to a buffer in
// turn. What one entry's rows carry to the next is the event clock alone (and
// the text of its day, made again where it is not known).
class TidyRows {
 public:
  TidyRows(const WalkedRecord& record, std::string_view end) {
    const ValueColumns& columns = *record.columns;
    std::string prefix;
    AppendCsvField(prefix, std::to_string(record.listed.listNumber));
    prefix += ',';
    AppendCsvField(prefix, record.modeName());
    prefix += ',';
    prefix_.Set(std::move(prefix));
    count_ = columns.count();
    for (std::size_t c = 0; c < count_; ++c) {
      std::string quantity;
      AppendCsvField(quantity, Quantity(columns, c));
      quantity += ',';
      quantities_[c].Set(std::move(quantity));
    }
    tails_.emplace(columns.unit, record.entriesPresent >= kRememberValuesFrom);
    rowEnd_.Set(std::string(end));
    date_ = record.date;
  }

  // The rows of an entry, on the clock where it stands before the entry.
  void Append(LineBuffer& text, EventClock& clock, const WalkEntry& e) {
    // What the event's rows share: "event,time," before the quantity and
    // ",day,time_of_day,bad_stamp" after the state, then the row's end.
    const EventTime time = clock.Next(e.seconds(), e.minutes(), e.hours());
    std::array<char, 64 + kCopyWord> head{};
    char* at = std::to_chars(head.data(), head.data() + 16, e.index() + std::uint64_t{1}).ptr;
    *at++ = ',';
    if (time.valid) at = WriteDateTime(at, time);
    *at++ = ',';
    const std::string_view event(head.data(), static_cast<std::size_t>(at - head.data()));
    std::array<char, 64 + kCopyWord> close{};
    at = time.valid ? WriteDayAndTimeOfDay(close.data(), time) : WriteBadStamp(close.data(), e);
    const std::string_view end(close.data(), static_cast<std::size_t>(at - close.data()));

    std::array<std::string_view, 2> tails{};
    std::size_t room = 0;
    for (std::size_t c = 0; c < count_; ++c) {
      tails[c] = tails_->Of(e, c);
      room += prefix_.size() + event.size() + quantities_[c].size() + tails[c].size() + end.size() +
              rowEnd_.size();
    }
    // Each piece is copied in whole words: every one has the room for it.
    char* out = text.Room(room + 6 * count_ * kCopyWord);
    for (std::size_t c = 0; c < count_; ++c) {
      out = CopyWords(out, prefix_);
      out = CopyWords(out, event);
      out = CopyWords(out, quantities_[c]);
      out = CopyWords(out, tails[c]);
      out = CopyWords(out, end);
      out = CopyWords(out, rowEnd_);
    }
    text.Commit(out);
  }

 private:
  // "YYYY-MM-DDTHH:MM:SS"; nothing without a calendar date or beyond the
  // last day a date can have.
  char* WriteDateTime(char* out, const EventTime& time) {
    if (!date_) return out;
    const std::int64_t days = time.seconds / kSecondsPerDay;
    if (days != day_) {
      day_ = days;
      dayText_ = DayText(days);
    }
    if (dayText_.empty()) return out;
    out = std::copy(dayText_.begin(), dayText_.end(), out);
    return WriteTimeOfDay(out, time);
  }

  // ",day,HH:MM:SS," (bad_stamp empty).
  static char* WriteDayAndTimeOfDay(char* out, const EventTime& time) {
    *out++ = ',';
    out = std::to_chars(out, out + 20, time.seconds / kSecondsPerDay).ptr;
    *out++ = ',';
    out = WriteTimeOfDay(out, time);
    *out++ = ',';
    return out;
  }

  // ",,,[the fixed CSV's text of the stamp]": in brackets, so that no reader
  // takes "10:00:00" (an hour byte of 0x0A) for the time it looks like.
  static char* WriteBadStamp(char* out, const WalkEntry& e) {
    const TimeTexts& texts = TimeTexts::Get();
    out = std::copy_n(",,,[", 4, out);
    for (const ShortText* piece : {&texts.Hour(e.hours()), &texts.DigitsColon(e.minutes()),
                                   &texts.Digits(e.seconds()), &texts.Suffix(e.hours())}) {
      out = std::copy_n(piece->chars.data(), piece->size, out);
    }
    out[-1] = ']';  // over the suffix's comma
    return out;
  }

  static char* WriteTimeOfDay(char* out, const EventTime& time) {
    AppendTwoDigits(out, time.seconds % kSecondsPerDay / 3600);
    *out++ = ':';
    AppendTwoDigits(out, time.seconds / 60 % 60);
    *out++ = ':';
    AppendTwoDigits(out, time.seconds % 60);
    return out;
  }

  std::string DayText(std::int64_t days) const {
    const auto day = DayAfter(*date_, days);
    if (!day) return {};
    const std::chrono::year_month_day ymd(*day);
    std::array<char, 16> text{};
    char* out = text.data();
    const int year = static_cast<int>(ymd.year());
    AppendTwoDigits(out, year / 100);
    AppendTwoDigits(out, year % 100);
    *out++ = '-';
    AppendTwoDigits(out, static_cast<unsigned>(ymd.month()));
    *out++ = '-';
    AppendTwoDigits(out, static_cast<unsigned>(ymd.day()));
    *out++ = ' ';
    return {text.data(), out};
  }

  // Texts followed by kCopyWord bytes of room, so that each is copied in
  // whole words.
  PaddedText prefix_;  // "record,mode,"
  std::size_t count_ = 0;
  std::array<PaddedText, 2> quantities_;
  PaddedText rowEnd_;  // the recording's field of a file of several, then CR LF
  std::optional<Tails> tails_;
  std::optional<std::chrono::year_month_day> date_;
  std::int64_t day_ = -1;
  std::string dayText_;
};

// One record's rows, as a consumer of the record walk and of the block walk.
class TidyRecord {
 public:
  TidyRecord(LineSink& sink, OutputFile& out, std::string_view end)
      : sink_(sink), out_(out), end_(end) {}

  // A long record's rows of a block of entries, made on a worker thread from
  // the clock where it stands before the block.
  class Worker {
   public:
    Worker(const WalkedRecord& record, std::string_view end)
        : rows_(record, end), values_(*record.columns, true) {}
    void Take(const EntryBlock& block, const Progress& progress) {
      text_.Clear();
      EventClock clock(start);
      for (std::uint32_t k = 0; k < block.count; ++k) {
        // Stopped: the rows are not written, so they are not made either.
        if (k % kStopLookEntries == 0 && progress.StopPending()) return;
        rows_.Append(text_, clock, WalkEntry(block.first + k, block.entries[k], values_));
      }
    }
    std::span<const char> text() const { return text_.text(); }

    EventClock::State start;

   private:
    TidyRows rows_;
    RecordValues values_;
    LineBuffer text_;
  };

  bool Begin(const WalkedRecord& record) {
    if (!record.columns) return true;
    rows_.emplace(record, end_);
    clock_.emplace(record.header);
    return true;
  }

  bool Take(const WalkEntry& e) {
    rows_->Append(sink_, *clock_, e);
    return sink_.FlushIfFull();
  }
  // An entry not chosen: the clock steps over it all the same.
  void Pass(const WalkEntry& e) { clock_->Next(e.seconds(), e.minutes(), e.hours()); }

  bool End() { return sink_.Flush(); }
  std::error_code OutputError() const { return out_.LastError(); }

  Worker MakeWorker(const WalkedRecord& record) const { return Worker(record, end_); }
  // The clock stepped over the block's time stamps on the reading thread, so
  // that the blocks' rows can be made side by side.
  void Hand(Worker& worker, const EntryBlock& block) {
    worker.start = clock_->state();
    for (const Entry& e : block.entries) {
      clock_->Next(e[entry::kSeconds], e[entry::kMinutes], e[entry::kHours]);
    }
  }
  bool Write(const Worker& worker) {
    // What is collected before the first block's rows: the header row, and
    // the rows of the records before this one.
    if (!sink_.Flush()) return false;
    return out_.Write(worker.text());
  }

 private:
  LineSink& sink_;
  OutputFile& out_;
  std::string_view end_;  // the recording's field of a file of several, then CR LF
  std::optional<TidyRows> rows_;
  std::optional<EventClock> clock_;
};

class TidyWriter final : public OutputWriter {
 public:
  TidyWriter(OutputFile& out, const WriterOptions& options)
      : out_(out), tidy_(out, options.recordings), choice_(options.choice) {}
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress) override {
    if (choice_ != nullptr) return tidy_.Add(recording, record, *choice_, progress);
    return tidy_.Add(recording, record, progress);
  }
  void BeginRecording(std::string_view name) override { tidy_.BeginRecording(name); }
  bool Finish(Progress&, std::error_code& error) override {
    if (tidy_.Flush()) return true;
    error = out_.LastError();
    return false;
  }

 private:
  OutputFile& out_;
  TidyCsv tidy_;
  const EntryChoice* choice_;
};

}  // namespace

TidyCsv::TidyCsv(OutputFile& out, bool recordings) : out_(out), sink_(out) {
  if (!recordings) {
    sink_.Append(kTidyHeader);
    return;
  }
  std::string header(kTidyHeader.substr(0, kTidyHeader.size() - 2));
  header += ',';
  header += kTidyRecordingColumn;
  header += "\r\n";
  sink_.Append(header);
  end_ = ",\r\n";
}

void TidyCsv::BeginRecording(std::string_view name) {
  // Appended piece by piece: GCC's -O3 takes a replaced string for an overlap.
  end_.clear();
  end_ += ',';
  AppendCsvField(end_, PrintableUtf8(name));
  end_ += "\r\n";
}

ExportResult TidyCsv::Add(InputFile& recording, const ListedRecord& record, Progress& progress) {
  return Add(recording, record, progress, BlockWalkOptions{DefaultBlockWorkers()});
}

ExportResult TidyCsv::Add(InputFile& recording, const ListedRecord& record, Progress& progress,
                          const BlockWalkOptions& options) {
  TidyRecord rows(sink_, out_, end_);
  return WalkRecordInBlocks(recording, record, progress, rows, options);
}

ExportResult TidyCsv::Add(InputFile& recording, const ListedRecord& record,
                          const EntryChoice& choice, Progress& progress) {
  TidyRecord rows(sink_, out_, end_);
  return WalkChosen(recording, record, choice, progress, rows);
}

ExportResult ExportTidyRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                              Progress& progress) {
  TidyCsv tidy(out);
  return tidy.Add(recording, record, progress);
}

ExportResult ExportTidyRecord(InputFile& recording, const ListedRecord& record, OutputFile& out,
                              Progress& progress, const BlockWalkOptions& options) {
  TidyCsv tidy(out);
  return tidy.Add(recording, record, progress, options);
}

std::unique_ptr<OutputWriter> MakeTidyWriter(OutputFile& out, const WriterOptions& options) {
  return std::make_unique<TidyWriter>(out, options);
}

}  // namespace korvan

#include "export/views/row_find.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "export/views/event_filter.hpp"

namespace korvan {

namespace {

// Hands each entry of a walk to a function; stops the walk once it returns false.
class EachEntry {
 public:
  explicit EachEntry(std::function<bool(const WalkEntry&)> take) : take_(std::move(take)) {}
  bool Begin(const WalkedRecord&) { return true; }
  bool Take(const WalkEntry& e) { return take_(e); }
  bool End() { return true; }
  std::error_code OutputError() const { return {}; }

 private:
  std::function<bool(const WalkEntry&)> take_;
};

bool Whole(const ExportResult& result) {
  return result.status == ExportStatus::Complete || result.status == ExportStatus::WriteError ||
         result.status == ExportStatus::CutShort;
}

std::optional<Entry> BytesOf(InputFile& recording, const ListedRecord& record, std::uint32_t entry,
                             Progress& progress) {
  std::optional<Entry> bytes;
  EachEntry one([&](const WalkEntry& e) {
    bytes = e.bytes();
    return false;
  });
  WalkRecordRange(recording, record, {entry, entry + 1}, progress, one);
  return bytes;
}

EntryRange Within(EntryRange a, EntryRange b) {
  const std::uint32_t first = std::max(a.first, b.first);
  return {first, std::max(first, std::min(a.end, b.end))};
}

// The key of the entry of a row, as the table knows it or read.
std::optional<RowKey> KeyOfRow(const EventRows& rows, InputFile& recording,
                               const ListedRecord& record, std::uint64_t row,
                               std::optional<std::uint32_t> known, Progress& progress) {
  std::uint32_t entry = 0;
  if (known) {
    entry = *known;
  } else {
    const std::vector<std::uint32_t> found = rows.Entries(recording, record, row, 1, progress);
    if (found.empty()) return std::nullopt;
    entry = found.front();
  }
  const std::optional<Entry> bytes = BytesOf(recording, record, entry, progress);
  if (!bytes) return std::nullopt;
  return rows.KeyOf(entry, *bytes);
}

}  // namespace

std::optional<FoundRow> FindRow(const EventRows& rows, InputFile& recording,
                                const ListedRecord& record, const RowMatch& match,
                                std::optional<std::uint32_t> from, bool forward,
                                Progress& progress) {
  std::optional<RowKey> fromKey;
  if (from) {
    const std::optional<Entry> bytes = BytesOf(recording, record, *from, progress);
    // An event the table does not show goes from the first row.
    if (bytes && rows.Passes(*bytes) && *from >= rows.range().first && *from < rows.range().end) {
      fromKey = rows.KeyOf(*from, *bytes);
    }
  }
  struct Best {
    RowKey key;
    std::uint32_t entry = 0;
    bool any = false;
  };
  Best next;   // the nearest beyond `from` the way it goes
  Best first;  // the first the way it goes, from the other end
  const auto better = [forward](const RowKey& a, const RowKey& b) {
    return forward ? a < b : b < a;
  };
  EachEntry look([&](const WalkEntry& e) {
    if (!rows.Passes(e.bytes()) || (match.takes && !match.takes(e))) return true;
    const RowKey key = rows.KeyOf(e.index(), e.bytes());
    if (!fromKey || better(*fromKey, key)) {
      if (!next.any || better(key, next.key)) next = {key, e.index(), true};
    }
    if (!first.any || better(key, first.key)) first = {key, e.index(), true};
    return true;
  });
  const EntryRange within = Within(match.within, rows.range());
  if (within.empty()) return std::nullopt;
  if (!Whole(WalkRecordRange(recording, record, within, progress, look))) return std::nullopt;
  const Best& found = next.any ? next : first;
  if (!found.any) return std::nullopt;
  const std::optional<std::uint64_t> row = rows.RowOf(recording, record, found.entry, progress);
  if (!row) return std::nullopt;
  return FoundRow{*row, found.entry, !next.any};
}

std::optional<EntryChoice> ChoiceOfRows(std::shared_ptr<const EventRows> rows, InputFile& recording,
                                        const ListedRecord& record, std::span<const RowSpan> spans,
                                        Progress& progress) {
  WalkedRecord walked;
  ExportResult started;
  EntryChoice choice;
  choice.within = rows->range();
  if (StartWalk(recording, record, walked, started) && walked.columns) {
    choice.note = FilterNote(rows->filter(), *walked.columns);
  }
  if (spans.empty()) {
    choice.count = rows->size();
    choice.chosen = [rows](std::uint32_t, const Entry& bytes) { return rows->Passes(bytes); };
    return choice;
  }
  // Each span's rows are those whose keys lie between its ends'.
  std::vector<std::pair<RowKey, RowKey>> bounds;
  std::uint64_t total = 0;
  for (const RowSpan& span : spans) {
    const std::uint64_t end = std::min(span.end, rows->size());
    if (span.first >= end) continue;
    const auto low = KeyOfRow(*rows, recording, record, span.first, span.firstEntry, progress);
    const auto high = KeyOfRow(*rows, recording, record, end - 1, span.lastEntry, progress);
    if (progress.StopRequested()) return std::nullopt;
    if (!low || !high) continue;
    bounds.emplace_back(*low, *high);
    total += end - span.first;
  }
  std::sort(bounds.begin(), bounds.end());
  choice.count = total;
  choice.note = choice.note.empty() ? "rows selected in the events table"
                                    : "rows selected in the events table of " + choice.note;
  // In event order, the stretch from the first span's first entry to the last's last.
  if (rows->order().key == RowOrder::Key::Event && !rows->order().descending && !bounds.empty()) {
    choice.within =
        Within(choice.within, {bounds.front().first.event, bounds.back().second.event + 1});
  }
  choice.chosen = [rows, bounds = std::move(bounds)](std::uint32_t entry, const Entry& bytes) {
    if (!rows->Passes(bytes)) return false;
    const RowKey key = rows->KeyOf(entry, bytes);
    auto at = std::upper_bound(bounds.begin(), bounds.end(), key,
                               [](const RowKey& k, const auto& b) { return k < b.first; });
    if (at == bounds.begin()) return false;
    --at;
    return key <= at->second;
  };
  return choice;
}

}  // namespace korvan

// Reading a record from the recording: its header, and its event entries in
// large pieces.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "export/walk/record_values.hpp"
#include "files/file_io.hpp"
#include "recording/layout.hpp"
#include "recording/page_buffer.hpp"

namespace korvan {

// The header at offset; bytes past the end of the file read as zero. False when
// the read failed.
bool ReadRecordHeader(InputFile& file, std::int64_t offset,
                      std::array<std::uint8_t, kHeaderSize>& header);

// Reads a record's entries in large pieces, each into a PageBuffer where its
// pages fall onto the buffer's. Where a large read fails, the entries it would
// have held are read as the value and time stamp reads of a single entry, so
// that a failure is found at the entry it concerns, and a bad spot on the disk
// is not read again for every entry before it.
class EntryReader {
  static constexpr std::size_t kEntriesPerRead = 8192;

 public:
  EntryReader(InputFile& file, std::int64_t bodyStart, std::size_t valueBytes)
      : file_(file), bodyStart_(bodyStart), valueBytes_(valueBytes) {}

  enum class Read { Ok, ValueFailed, TimeFailed };

  Read Next(std::uint32_t index, Entry& entry) {
    const std::size_t at = static_cast<std::size_t>(index - first_) * kEntrySize;
    if (index >= first_ && index - first_ < count_ && at + kEntrySize <= bytes_) {
      std::memcpy(entry.data(), chunk_ + at, kEntrySize);  // the common case, inline
      return Read::Ok;
    }
    return NextSlow(index, entry);
  }

  // How reading a run of entries ended, and how many of them were read: the
  // entry of a failed value read is not among them, that of a failed time
  // stamp read is (with a zero time).
  struct Run {
    std::uint32_t count = 0;
    Read read = Read::Ok;
  };

  // The room in `buffer` for `count` entries from `first` on, placed for their
  // one large read by ReadRun.
  std::span<Entry> RoomFor(PageBuffer& buffer, std::uint32_t first, std::uint32_t count) const {
    const std::span<std::uint8_t> bytes = buffer.ForRead(EntryOffset(first), count * kEntrySize);
    return {reinterpret_cast<Entry*>(bytes.data()), count};
  }

  // Reads the entries from `first` on into `out` (best the room RoomFor
  // gives), one large read straight into it; where that read fails or comes up
  // short, each entry with the reads of its own that Next makes then, up to
  // the first that fails.
  Run ReadRun(std::uint32_t first, std::span<Entry> out) {
    const std::int64_t from = EntryOffset(first);
    const std::size_t bytes = out.size() * kEntrySize;
    const auto wanted = static_cast<std::size_t>(
        std::clamp<std::int64_t>(file_.size() - from, 0, static_cast<std::int64_t>(bytes)));
    auto* const raw = reinterpret_cast<std::uint8_t*>(out.data());
    if (file_.ReadAt(from, std::span(raw, wanted)) == static_cast<std::int64_t>(wanted)) {
      // The last entry of the file may lie partly beyond its end: what is missing reads as zero.
      std::fill(raw + wanted, raw + bytes, std::uint8_t{0});
      return {static_cast<std::uint32_t>(out.size()), Read::Ok};
    }
    for (std::uint32_t k = 0; k < out.size(); ++k) {
      out[k].fill(0);
      const Read read = ReadSingle(first + k, out[k]);
      if (read == Read::ValueFailed) return {k, read};
      if (read == Read::TimeFailed) return {k + 1, read};
    }
    return {static_cast<std::uint32_t>(out.size()), Read::Ok};
  }

 private:
  Read NextSlow(std::uint32_t index, Entry& entry) {
    entry.fill(0);
    if (index < first_ || index >= first_ + count_) {
      if (index < singleUntil_ || !Fill(index)) return ReadSingle(index, entry);
    }
    // The last entry of the file may lie partly beyond its end: what is missing reads as zero.
    const std::size_t at = static_cast<std::size_t>(index - first_) * kEntrySize;
    const std::size_t n = std::min(kEntrySize, bytes_ - at);
    std::copy_n(chunk_ + at, n, entry.begin());
    return Read::Ok;
  }

  std::int64_t EntryOffset(std::uint32_t index) const {
    return bodyStart_ + static_cast<std::int64_t>(index) * static_cast<std::int64_t>(kEntrySize);
  }

  bool Fill(std::uint32_t index) {
    const std::int64_t from = EntryOffset(index);
    const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(
        file_.size() - from, 0, static_cast<std::int64_t>(kEntriesPerRead * kEntrySize)));
    const std::span<std::uint8_t> room = buffer_.ForRead(from, wanted);
    chunk_ = room.data();
    count_ = 0;
    if (file_.ReadAt(from, room) != static_cast<std::int64_t>(wanted)) {
      singleUntil_ = std::uint64_t{index} + kEntriesPerRead;
      return false;
    }
    first_ = index;
    bytes_ = wanted;
    count_ = static_cast<std::uint32_t>((wanted + kEntrySize - 1) / kEntrySize);
    return true;
  }

  Read ReadSingle(std::uint32_t index, Entry& entry) {
    const std::int64_t at = EntryOffset(index);
    const auto value = std::span(entry.data(), valueBytes_);
    if (file_.ReadAt(at, value) != static_cast<std::int64_t>(value.size())) {
      entry.fill(0);
      return Read::ValueFailed;
    }
    // The time stamp: seconds, minutes, hours.
    std::array<std::uint8_t, entry::kHours + 1 - entry::kSeconds> time{};
    const auto stamp = entry.begin() + entry::kSeconds;
    if (file_.ReadAt(at + static_cast<std::int64_t>(entry::kSeconds), time) !=
        static_cast<std::int64_t>(time.size())) {
      time.fill(0);  // never the bytes of another entry
      std::copy(time.begin(), time.end(), stamp);
      return Read::TimeFailed;
    }
    std::copy(time.begin(), time.end(), stamp);
    return Read::Ok;
  }

  InputFile& file_;
  std::int64_t bodyStart_;
  std::size_t valueBytes_;
  PageBuffer buffer_;
  const std::uint8_t* chunk_ = nullptr;  // entry first_ in buffer_
  std::uint32_t first_ = 0;
  std::uint32_t count_ = 0;
  std::size_t bytes_ = 0;
  std::uint64_t singleUntil_ = 0;  // entries below it are read one by one
};

}  // namespace korvan

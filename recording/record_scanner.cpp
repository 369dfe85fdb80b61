#include "recording/record_scanner.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"
#include "recording/page_buffer.hpp"

namespace korvan {

namespace {

// The file is read backwards in chunks of about this size; the marker test of
// each block then looks at memory. Each chunk begins on a page boundary of the
// file (the first, which ends at the end of the file, reaches down to one), so
// that it is read whole pages onto whole pages of its buffer.
constexpr std::int64_t kChunkSize = std::int64_t{1} << 20;
constexpr auto kPage = static_cast<std::int64_t>(PageBuffer::kPageSize);

// What FindPreviousRecord returns besides an offset.
constexpr std::int32_t kStartReached = 0;  // start of the file, or a stop request
constexpr std::int32_t kReadFailed = 1;

std::int64_t FloorToBlock(std::int64_t x) {
  return (x >= 0 ? x / kBlockSize : (x - kBlockSize + 1) / kBlockSize) * kBlockSize;
}

// Reads the blocks' markers and the records' headers. The chunks only save
// reads: where one cannot be read whole, its blocks are read as the scan
// reads them one by one (two bytes each), so that the list never depends on
// bytes the block-by-block scan would not read, and only a failure of one of
// those reads is a read error.
class Scanner {
 public:
  Scanner(InputFile& file, Progress& progress)
      : file_(file),
        progress_(progress),
        size_(file.size()),
        chunk_(static_cast<std::size_t>(
            std::min(kChunkSize + kPage, std::max<std::int64_t>(size_, 0)))) {}

  // The offset of the nearest block below start, other than block 0, that begins
  // with the record marker; kStartReached at the start or on a stop request;
  // kReadFailed when a read failed.
  std::int32_t FindPreviousRecord(std::int64_t start) {
    std::int64_t p = FloorToBlock(start - 1);
    std::array<std::uint8_t, 2> marker{};
    for (;;) {
      if (!ReadMarker(p, marker)) return kReadFailed;
      const std::int64_t q = p - kBlockSize;
      if (progress_.Due()) {
        progress_.SetProgress(size_ - q);
        if (progress_.StopRequested()) {
          stopped_ = true;
          return kStartReached;
        }
      }
      if (q < 0) return kStartReached;
      if (marker[0] == (kRecordMarker & 0xFF) && marker[1] == (kRecordMarker >> 8)) {
        return static_cast<std::int32_t>(p);
      }
      p = q;
    }
  }

  // The header at offset; bytes past the end of the file read as zero.
  bool ReadHeader(std::int64_t offset, std::array<std::uint8_t, kHeaderSize>& header) {
    header.fill(0);
    const std::int64_t wanted =
        std::min<std::int64_t>(static_cast<std::int64_t>(kHeaderSize), size_ - offset);
    if (InChunk(offset, wanted)) {
      std::memcpy(header.data(), chunkBytes_ + (offset - chunkStart_),
                  static_cast<std::size_t>(wanted));
      return true;
    }
    return Read(offset, std::span(header.data(), static_cast<std::size_t>(wanted)));
  }

  // Why the read that ended the scan failed, when the file layer could tell.
  std::error_code error() const { return error_; }
  // Whether a stop request ended a search.
  bool stopped() const { return stopped_; }

 private:
  bool InChunk(std::int64_t offset, std::int64_t length) const {
    return offset >= chunkStart_ && offset + length <= chunkEnd_;
  }

  // A read the block-by-block scan makes: fewer bytes than asked fail it.
  bool Read(std::int64_t offset, std::span<std::uint8_t> out) {
    if (file_.ReadAt(offset, out) == static_cast<std::int64_t>(out.size())) return true;
    error_ = file_.LastError();
    return false;
  }

  // The two bytes at block p; false when fewer than two can be read.
  bool ReadMarker(std::int64_t p, std::array<std::uint8_t, 2>& marker) {
    if (p < 0 || p + 2 > size_) return false;
    if (!InChunk(p, 2) && p < unreadableFrom_) ReadChunkEndingAt(p);
    if (InChunk(p, 2)) {
      std::memcpy(marker.data(), chunkBytes_ + (p - chunkStart_), marker.size());
      return true;
    }
    return Read(p, marker);
  }

  // The chunk from block p's end (or the file's) down, or at least its lower
  // end as unreadable, so that its blocks are read one by one.
  void ReadChunkEndingAt(std::int64_t p) {
    const std::int64_t end = std::min(size_, p + kBlockSize);
    const std::int64_t start = PageBuffer::PageFloor(std::max<std::int64_t>(0, end - kChunkSize));
    const std::span<std::uint8_t> room =
        chunk_.ForRead(start, static_cast<std::size_t>(end - start));
    if (file_.ReadAt(start, room) == static_cast<std::int64_t>(room.size())) {
      chunkBytes_ = room.data();
      chunkStart_ = start;
      chunkEnd_ = end;
    } else {
      chunkStart_ = chunkEnd_ = 0;
      unreadableFrom_ = start;
    }
  }

  InputFile& file_;
  Progress& progress_;
  std::int64_t size_;
  PageBuffer chunk_;
  const std::uint8_t* chunkBytes_ = nullptr;  // the bytes from chunkStart_ on
  std::int64_t chunkStart_ = 0;
  std::int64_t chunkEnd_ = 0;
  // Blocks from here up lie in a chunk that could not be read.
  std::int64_t unreadableFrom_ = std::numeric_limits<std::int64_t>::max();
  std::error_code error_;
  bool stopped_ = false;
};

}  // namespace

RecordList ScanRecording(InputFile& file, Progress& progress) {
  RecordList list;
  if (file.size() > kMaxFileSize) {
    list.outcome = ScanOutcome::TooLarge;
    return list;
  }
  list.RecordOffsets.reserve(kMaxRecords);
  progress.Start(file.size());
  Scanner scanner(file, progress);
  std::array<std::uint8_t, kHeaderSize> header{};
  std::int64_t position = file.size();
  bool abandoned = false;
  do {
    if (progress.Abandoned()) {
      abandoned = true;
      position = kReadFailed;
      break;
    }
    position = scanner.FindPreviousRecord(position);
    if (position == kReadFailed) break;
    if (!scanner.ReadHeader(position, header)) {
      position = kReadFailed;
      break;
    }
    const auto recordCount = static_cast<std::int32_t>(list.lines.size());
    DecodedHeader decoded = DecodeHeader(header, recordCount);
    const auto length = static_cast<std::int16_t>(decoded.line.size());
    list.MaxLineLength = std::max(list.MaxLineLength, length);
    if (position != kStartReached) {
      list.RecordOffsets.push_back(static_cast<std::int32_t>(position));
      list.lines.push_back(std::move(decoded.line));
      list.facts.push_back(FactsOf(header, decoded.settings, file.size(), position));
    }
  } while (list.lines.size() != kMaxRecords && position != kStartReached);
  // A front end that gives the scan up asks it to stop as well: given up
  // however the search ended, so that nothing is listed for it.
  if (position != kReadFailed && progress.Abandoned()) {
    abandoned = true;
    position = kReadFailed;
  }

  if (position == kReadFailed) {
    list.outcome = abandoned ? ScanOutcome::Abandoned : ScanOutcome::ReadError;
    if (!abandoned) list.error = scanner.error();
    list.RecordOffsets.clear();
    list.lines.clear();
    list.facts.clear();
  } else {
    list.outcome = list.lines.empty() ? ScanOutcome::NoRecord : ScanOutcome::Listed;
    list.stopped = scanner.stopped();
  }
  return list;
}

}  // namespace korvan

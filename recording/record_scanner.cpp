#include "recording/record_scanner.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"

namespace korvan {

namespace {

// The file is read backwards in chunks of this size; the marker test of each
// block then looks at memory.
constexpr std::int64_t kChunkSize = std::int64_t{1} << 20;

// What FindPreviousRecord returns besides an offset.
constexpr std::int32_t kStartReached = 0;  // start of the file, or a stop request
constexpr std::int32_t kReadFailed = 1;

std::int64_t FloorToBlock(std::int64_t x) {
  return (x >= 0 ? x / kBlockSize : (x - kBlockSize + 1) / kBlockSize) * kBlockSize;
}

class Scanner {
 public:
  Scanner(InputFile& file, Progress& progress)
      : file_(file),
        progress_(progress),
        size_(file.size()),
        chunk_(static_cast<std::size_t>(std::min(kChunkSize, std::max<std::int64_t>(size_, 0)))) {}

  // The offset of the nearest block below start, other than block 0, that begins
  // with the record marker; kStartReached at the start or on a stop request;
  // kReadFailed when a read failed.
  std::int32_t FindPreviousRecord(std::int64_t start) {
    std::int64_t p = FloorToBlock(start - 1);
    for (;;) {
      const std::uint8_t* marker = MarkerAt(p);
      if (marker == nullptr) return kReadFailed;
      const std::int64_t q = p - kBlockSize;
      if (progress_.Due()) {
        progress_.SetProgress(size_ - q);
        progress_.Breathe();
        if (progress_.StopRequested()) return kStartReached;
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
    if (offset >= chunkStart_ && offset + wanted <= chunkEnd_) {
      std::memcpy(header.data(), chunk_.data() + (offset - chunkStart_),
                  static_cast<std::size_t>(wanted));
      return true;
    }
    return file_.ReadAt(offset, header) == wanted;
  }

 private:
  // The two bytes at block p, or nullptr when fewer than two can be read.
  const std::uint8_t* MarkerAt(std::int64_t p) {
    if (p < 0 || p + 2 > size_) return nullptr;
    if (p < chunkStart_ || p + 2 > chunkEnd_) {
      const std::int64_t end = std::min(size_, p + kBlockSize);
      const std::int64_t start = std::max<std::int64_t>(0, end - kChunkSize);
      const auto length = static_cast<std::size_t>(end - start);
      if (file_.ReadAt(start, std::span(chunk_.data(), length)) !=
          static_cast<std::int64_t>(length)) {
        chunkStart_ = chunkEnd_ = 0;
        return nullptr;
      }
      chunkStart_ = start;
      chunkEnd_ = end;
    }
    return chunk_.data() + (p - chunkStart_);
  }

  InputFile& file_;
  Progress& progress_;
  std::int64_t size_;
  std::vector<std::uint8_t> chunk_;
  std::int64_t chunkStart_ = 0;
  std::int64_t chunkEnd_ = 0;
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
    if (!progress.Shown()) {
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
    }
  } while (list.lines.size() != kMaxRecords && position != kStartReached);

  if (position == kReadFailed) {
    list.outcome = abandoned ? ScanOutcome::Abandoned : ScanOutcome::ReadError;
    list.RecordOffsets.clear();
    list.lines.clear();
  } else {
    list.outcome = list.lines.empty() ? ScanOutcome::NoRecord : ScanOutcome::Listed;
  }
  return list;
}

}  // namespace korvan

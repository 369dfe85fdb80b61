// Large reads land page on page: the page buffer's room for a read lies at the
// file offset's own distance from a page boundary, and the scan, the record
// walk (on one thread and in blocks) and its consumers read every piece larger
// than a page into such room; the scan's pieces begin on page boundaries too.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#include "export/views/record_series.hpp"
#include "export/walk/block_walk.hpp"
#include "recording/page_buffer.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/fakes.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;
using build::Recording;
constexpr std::size_t kPage = PageBuffer::kPageSize;

std::uintptr_t Address(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

TEST(PageBuffer, RoomLiesAtTheOffsetsDistanceFromAPage) {
  const struct {
    std::int64_t offset;
    std::size_t length;
  } cases[] = {
      {0, 1 << 20},        {4096, 100},         {608, 65536},          {8191, 1},
      {(1 << 20) + 96, 5}, {2147479552, 32768}, {2147483647 - 100, 1},
  };
  PageBuffer buffer;
  for (const auto& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + ", length " + std::to_string(c.length));
    const std::span<std::uint8_t> room = buffer.ForRead(c.offset, c.length);
    ASSERT_EQ(room.size(), c.length);
    EXPECT_EQ(Address(buffer.data()) % kPage, 0U);
    EXPECT_EQ(Address(room.data()) % kPage, static_cast<std::uintptr_t>(c.offset) % kPage);
    EXPECT_GE(room.data(), buffer.data());
    EXPECT_LE(room.data() + room.size(), buffer.data() + buffer.size());
    room.back() = 0xFF;  // writable to its end (the sanitizers watch)
  }
}

TEST(PageBuffer, FreshRoomIsZeroAndKeepsItsPlaceWhenItFits) {
  PageBuffer buffer(3 * kPage);
  EXPECT_EQ(Address(buffer.data()) % kPage, 0U);
  for (const std::uint8_t b : buffer.span()) ASSERT_EQ(b, 0);
  const std::uint8_t* const before = buffer.data();
  const auto room = buffer.ForRead(100, 2 * kPage);  // fits: no new room
  EXPECT_EQ(buffer.data(), before);
  EXPECT_EQ(room.data(), before + 100);
  room[0] = 7;
  PageBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.data(), before);
  EXPECT_EQ(moved.data()[100], 7);
  // Too small: new room, zeroed, on a page boundary.
  const auto grown = moved.ForRead(kPage - 1, 4 * kPage);
  EXPECT_EQ(Address(moved.data()) % kPage, 0U);
  for (const std::uint8_t b : grown) ASSERT_EQ(b, 0);
  EXPECT_EQ(PageBuffer().size(), 0U);
}

// A recording in memory that notes every read larger than a page: where in
// the file, and where in memory.
class WatchedInput final : public InputFile {
 public:
  explicit WatchedInput(std::vector<std::uint8_t> bytes) : file_(std::move(bytes)) {}
  std::int64_t size() const override { return file_.size(); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    if (out.size() > kPage) large.push_back({offset, Address(out.data())});
    return file_.ReadAt(offset, out);
  }
  struct Read {
    std::int64_t offset;
    std::uintptr_t address;
  };
  std::vector<Read> large;

 private:
  MemoryInput file_;
};

// Records of 200,000 entries (more than a block walk's block) whose entries
// begin at several distances from a page boundary.
constexpr std::int64_t kRecordAt[] = {512, 3 * 4096 + 1536 + 1600000};

std::vector<std::uint8_t> TwoLongRecords() {
  Recording file;
  for (const std::int64_t at : kRecordAt) {
    Record r(7);
    r.Levels(1500, 1000);
    for (std::uint32_t i = 0; i < 200000; ++i) {
      r.AddEntry({static_cast<std::int16_t>(1000 + i % 700), static_cast<std::uint8_t>(i % 0x60),
                  0x10, 0x08, 1200, 0});
    }
    file.Add(r, at);
  }
  return file.bytes();
}

TEST(LargeReads, LandPageOnPage) {
  const std::vector<std::uint8_t> bytes = TwoLongRecords();
  const struct {
    const char* what;
    bool pageAlignedOffsets;
    std::function<void(InputFile&, const ListedRecord&)> read;
  } readers[] = {
      {"scan", true,
       [](InputFile& in, const ListedRecord&) {
         NoProgress quiet;
         EXPECT_EQ(ScanRecording(in, quiet).RecordOffsets.size(), 2U);
       }},
      {"CSV in blocks", false,
       [](InputFile& in, const ListedRecord& record) {
         MemoryOutput out;
         NoProgress quiet;
         const BlockWalkOptions blocks{2, 32768, 0};
         EXPECT_EQ(WriteFixedCsv(in, record, out, quiet, blocks).status, ExportStatus::Complete);
       }},
      {"CSV on one thread", false,
       [](InputFile& in, const ListedRecord& record) {
         MemoryOutput out;
         NoProgress quiet;
         EXPECT_EQ(WriteFixedCsv(in, record, out, quiet, BlockWalkOptions{1}).status,
                   ExportStatus::Complete);
       }},
      {"chart series", false,
       [](InputFile& in, const ListedRecord& record) {
         NoProgress quiet;
         EXPECT_EQ(ReadRecordSeries(in, record, 1200, quiet).result.status, ExportStatus::Complete);
       }},
      {"tidy CSV", false,
       [](InputFile& in, const ListedRecord& record) {
         MemoryOutput out;
         NoProgress quiet;
         EXPECT_EQ(ExportTidyRecord(in, record, out, quiet).status, ExportStatus::Complete);
       }},
  };
  for (const auto& reader : readers) {
    for (const std::int64_t at : kRecordAt) {
      SCOPED_TRACE(std::string(reader.what) + ", record at " + std::to_string(at));
      WatchedInput in(bytes);
      reader.read(in, {static_cast<std::int32_t>(at), 1, 1});
      ASSERT_FALSE(in.large.empty());
      for (const auto& read : in.large) {
        SCOPED_TRACE("read at " + std::to_string(read.offset));
        EXPECT_EQ(read.address % kPage, static_cast<std::uintptr_t>(read.offset) % kPage);
        if (reader.pageAlignedOffsets) {
          EXPECT_EQ(read.offset % std::int64_t{kPage}, 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvan

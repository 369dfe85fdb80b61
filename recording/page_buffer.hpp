// Room for the file layer's large reads. The system copies a read out of its
// cache page by page; into memory that lies at another distance from a page
// boundary than the file offset does, every one of those copies is misaligned,
// which costs some processors several times the aligned copy. So every read
// larger than a page goes into a PageBuffer, placed by ForRead at the file
// offset's own distance from a page boundary (nothing at all for a read at a
// page-aligned offset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace korvan {

class PageBuffer {
 public:
  // 4096 bytes on x86-64 Linux and Windows alike.
  static constexpr std::size_t kPageSize = 4096;

  PageBuffer() = default;
  // size bytes, zeroed, beginning on a page boundary.
  explicit PageBuffer(std::size_t size) { Allocate(size); }

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> span() { return {data(), size_}; }

  // The room for a read of length bytes at file offset `offset`: it begins at
  // the offset's distance from a page boundary. The buffer grows (zeroed,
  // its bytes lost) where it is too small.
  std::span<std::uint8_t> ForRead(std::int64_t offset, std::size_t length) {
    const std::size_t skew = PageOffset(offset);
    if (skew + length > size_) Allocate(skew + length);
    return {data() + skew, length};
  }

  // How far the offset lies past the page boundary below it.
  static constexpr std::size_t PageOffset(std::int64_t offset) {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(offset) % kPageSize);
  }
  // The page boundary at or below offset (offset >= 0).
  static constexpr std::int64_t PageFloor(std::int64_t offset) {
    return offset - static_cast<std::int64_t>(PageOffset(offset));
  }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const;
  };
  void Allocate(std::size_t size);

  std::unique_ptr<std::uint8_t[], Free> bytes_;
  std::size_t size_ = 0;
};

}  // namespace korvan

#include "recording/page_buffer.hpp"

#include <cstring>
#include <new>

namespace korvan {

void PageBuffer::Free::operator()(std::uint8_t* p) const {
  ::operator delete[](p, std::align_val_t{kPageSize});
}

void PageBuffer::Allocate(std::size_t size) {
  bytes_.reset();  // the old room first: the two never need to be held at once
  size_ = 0;
  if (size == 0) return;
  bytes_.reset(static_cast<std::uint8_t*>(::operator new[](size, std::align_val_t{kPageSize})));
  std::memset(bytes_.get(), 0, size);
  size_ = size;
}

}  // namespace korvan

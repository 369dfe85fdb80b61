// The scratch files and folders this process has made and not yet put in place
// or removed, for RemoveScratchAtOnce: a fixed table of paths that a signal
// handler walks without a lock or an allocation. Used by the file layer of
// each platform (file_io.cpp, file_io_windows.cpp) alone.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <filesystem>

namespace korvan::scratch {

template <class Char>
class Registry {
 public:
  static constexpr std::size_t kSlots = 64;
  static constexpr std::size_t kLongestPath = 4096;

  // Notes a path; the slot, or -1 where the path is too long or every slot is
  // taken (the path is then not removed at once: only a process ending at
  // once would leave it).
  int Note(const std::filesystem::path& path, bool folder) {
    const auto& native = path.native();
    if (native.size() >= kLongestPath) return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
      Slot& slot = slots_[i];
      int free = kFree;
      if (!slot.state.compare_exchange_strong(free, kFilling)) continue;
      std::copy(native.begin(), native.end(), slot.path.begin());
      slot.path[native.size()] = Char{};
      slot.state.store(folder ? kFolder : kFile, std::memory_order_release);
      return static_cast<int>(i);
    }
    return -1;
  }

  // The slot of a noted file, or -1.
  int Find(const std::filesystem::path& path) const {
    const auto& native = path.native();
    for (std::size_t i = 0; i < kSlots; ++i) {
      const Slot& slot = slots_[i];
      if (slot.state.load(std::memory_order_acquire) == kFile &&
          native.compare(slot.path.data()) == 0) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  // The path is put in place or removed: nothing more to remove. A slot the
  // handler has taken stays taken: the process is ending.
  void Forget(int slot) {
    if (slot < 0) return;
    for (const int noted : {kFile, kFolder}) {
      int state = noted;
      if (slots_[static_cast<std::size_t>(slot)].state.compare_exchange_strong(state, kFree)) {
        return;
      }
    }
  }

  // Calls remove(path, folder) once for every noted path, the files first and
  // then the folders (whose own files it removes).
  template <class Remove>
  void RemoveAll(Remove remove) noexcept {
    for (const int kind : {kFile, kFolder}) {
      for (Slot& slot : slots_) {
        int state = kind;
        if (slot.state.compare_exchange_strong(state, kTaken))
          remove(slot.path.data(), kind == kFolder);
      }
    }
  }

 private:
  enum State : int { kFree, kFilling, kFile, kFolder, kTaken };
  struct Slot {
    std::atomic<int> state{kFree};
    std::array<Char, kLongestPath> path{};
  };
  static_assert(std::atomic<int>::is_always_lock_free);

  std::array<Slot, kSlots> slots_{};
};

}  // namespace korvan::scratch

// FIFOs in tests, which must never hang on one: making one, a guard that
// releases a reader blocked opening it, and reading one while a command runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace korvan::testing {

// Makes a FIFO at path; false when that is not possible.
inline bool MakeFifo(const std::filesystem::path& path) {
  return ::mkfifo(path.c_str(), 0644) == 0;
}

// If whoever opens the FIFO for reading is still waiting for a writer after
// `patience`, the guard opens it for writing once, which lets that open
// return, and remembers that it had to: a test that finds Released() true has
// seen the open block.
class FifoRelease {
 public:
  explicit FifoRelease(std::filesystem::path fifo,
                       std::chrono::seconds patience = std::chrono::seconds(20))
      : fifo_(std::move(fifo)), thread_([this, patience] { Watch(patience); }) {}
  ~FifoRelease() {
    Done();
    thread_.join();
  }
  FifoRelease(const FifoRelease&) = delete;
  FifoRelease& operator=(const FifoRelease&) = delete;

  // The code under test has returned: no release is needed any more.
  void Done() {
    const std::lock_guard lock(mutex_);
    done_ = true;
    wake_.notify_all();
  }
  bool Released() {
    const std::lock_guard lock(mutex_);
    return released_;
  }

 private:
  void Watch(std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, patience, [this] { return done_; })) return;
    // Succeeds only while a reader has the FIFO open, i.e. is blocked in open().
    const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      released_ = true;
    }
  }

  std::filesystem::path fifo_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool released_ = false;
  std::thread thread_;
};

// Everything written into the FIFO while `run` runs, read as it comes (a
// reader thread waits for data or for the run's end, never for a while): a
// writer that never comes leaves the text empty, and no read ever blocks.
inline std::string ReadFifoWhile(const std::filesystem::path& fifo,
                                 const std::function<void()>& run) {
  const auto openFifo = [&] { return ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); };
  int fd = openFifo();
  if (fd < 0) return {};
  int ended[2] = {-1, -1};
  if (::pipe2(ended, O_CLOEXEC) != 0) {
    ::close(fd);
    return {};
  }
  std::string text;
  const auto drain = [&] {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
  };
  std::thread reader([&] {
    for (;;) {
      pollfd watched[2] = {{fd, POLLIN, 0}, {ended[0], POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      drain();
      if (watched[1].revents != 0) return;
      if ((watched[0].revents & POLLHUP) != 0) {
        // Every writer has gone, which the FIFO would go on saying: read on
        // from a fresh opening, made before this one closes so that a writer
        // never finds no reader.
        const int again = openFifo();
        if (again < 0) return;
        ::close(fd);
        fd = again;
      }
    }
  });
  run();
  ::close(ended[1]);
  reader.join();
  drain();
  ::close(ended[0]);
  ::close(fd);
  return text;
}

}  // namespace korvan::testing

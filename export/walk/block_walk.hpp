// The record walk for an output whose text for each entry depends on that
// entry alone: the calling thread reads the entries a block at a time (one
// large read straight into the block, or where that fails each entry's own
// reads, as the walk makes them), reports the progress and polls for a stop
// between blocks; worker threads each turn a block into text of their own and
// write it, block after block in order. The output is the text the one-thread
// walk writes up to the same point, and the result is the walk's: a failed
// read keeps the entries before it. A stop is looked at before every block
// read and before every block written, so that it keeps the blocks written
// when it came and at most the one being written then: never the blocks
// read ahead. Only the writes are cut at other places, and the entries of a
// failed write are counted as not done.
#pragma once

#include <algorithm>
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "export/walk/record_walk.hpp"
#include "recording/page_buffer.hpp"
#include "recording/usable_cores.hpp"

namespace korvan {

// Entries read in a row, handed to a worker as one.
struct EntryBlock {
  std::uint32_t first = 0;  // the index of entries[0]
  std::uint32_t count = 0;
  std::span<const Entry> entries;  // count entries, in room
  PageBuffer room;                 // where the reader reads them
};

// What the block walk asks of its consumer besides a WalkConsumer's Begin, End
// and OutputError. MakeWorker is called on the calling thread before the
// workers start; Take runs on the worker's own thread and may use nothing but
// its worker, and gives up where progress.StopPending() (its text is then not
// written: it looks every kStopLookEntries entries); Write runs on the
// worker's thread too, one block at a time and in the blocks' order, and
// returns false when the output failed. A consumer
// whose text carries something from entry to entry (the event clock) has a
// Hand(worker, block) too: the calling thread calls it for each block once the
// block is read, in order and before the worker takes it, to step that over
// the block's entries and give the worker where it starts.
template <class C>
concept BlockConsumer = WalkConsumer<C> &&
    requires(C& c, const WalkedRecord& record, typename C::Worker& worker, const EntryBlock& block,
             const Progress& progress) {
  { c.MakeWorker(record) } -> std::same_as<typename C::Worker>;
  { worker.Take(block, progress) } -> std::same_as<void>;
  { c.Write(worker) } -> std::same_as<bool>;
};

struct BlockWalkOptions {
  unsigned workers = 4;  // threads that make and write the text; fewer than 2: one thread
  // Large enough that handing a block from thread to thread costs little, small
  // enough that its text stays in a core's cache until it is written.
  std::uint32_t blockEntries = 32768;
  // Records with fewer entries present are walked on the calling thread alone.
  std::uint32_t from = std::uint32_t{1} << 16;
};

// The workers of a long record's walk when its writer does not say: its text
// is made on a few threads while it is written, and more would only wait for
// their turn to write. Two pay even on one or two cores: one makes its text
// while the other's write waits for the system. The cores counted are those
// this process may run on, asked each time: taskset or a container may leave
// it two of the machine's many.
inline unsigned DefaultBlockWorkers() {
  constexpr unsigned kMostWorkers = 4;
  return std::clamp(UsableCores(), 2U, kMostWorkers);
}

namespace walk {

template <BlockConsumer Consumer>
ExportResult TakeBlocks(InputFile& recording, const WalkedRecord& record, Progress& progress,
                        Consumer& consumer, ExportResult& result, const BlockWalkOptions& options) {
  struct Lane {
    typename Consumer::Worker worker;
    EntryBlock block;
    std::uint64_t sequence = 0;
    bool filled = false;
  };
  std::vector<Lane> lanes;
  lanes.reserve(options.workers);
  for (unsigned k = 0; k < options.workers; ++k) {
    lanes.push_back({consumer.MakeWorker(record), {}, 0, false});
    lanes.back().block.room =
        PageBuffer(std::size_t{options.blockEntries} * kEntrySize + PageBuffer::kPageSize);
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t written = 0;  // blocks handled: the sequence whose turn it is to write
  bool finished = false;      // no more blocks come
  bool failed = false;        // a write failed: nothing more is written
  bool stopped = false;       // a writer saw a stop: nothing more is written
  std::error_code failure;
  std::uint32_t entriesWritten = 0;

  const auto work = [&](Lane& lane) {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return lane.filled || finished; });
      if (!lane.filled) return;
      lock.unlock();
      // A stop that comes while the block is made into text ends that too:
      // the text would not be written.
      lane.worker.Take(lane.block, progress);
      lock.lock();
      changed.wait(lock, [&] { return written == lane.sequence; });
      // Its turn: a stop that came since the block was read ends the output
      // here, before the blocks read ahead are written.
      if (!failed && !stopped && progress.StopPending()) stopped = true;
      if (!failed && !stopped) {
        // Its turn: the other workers wait for `written` to move on.
        lock.unlock();
        const bool ok = consumer.Write(lane.worker);
        const std::error_code error = ok ? std::error_code{} : consumer.OutputError();
        lock.lock();
        if (ok) {
          entriesWritten += lane.block.count;
        } else {
          failed = true;
          failure = error;
        }
      }
      ++written;
      lane.filled = false;
      changed.notify_all();
    }
  };
  const auto finish = [&] {
    std::lock_guard guard(mutex);
    finished = true;
    changed.notify_all();
  };
  // Told to finish before they are joined, however this function is left.
  struct Finishing {
    decltype(finish)& call;
    ~Finishing() { call(); }
  };
  std::vector<std::jthread> threads;
  threads.reserve(lanes.size());
  const Finishing finishing{finish};
  for (Lane& lane : lanes) threads.emplace_back([&work, &lane] { work(lane); });

  std::uint64_t sequence = 0;
  Lane* lane = &lanes[0];
  const auto submit = [&] {
    std::lock_guard guard(mutex);
    lane->sequence = sequence++;
    lane->filled = true;
    changed.notify_all();
  };
  // The next lane once it is free; false once a write has failed or a writer
  // saw a stop.
  const auto next = [&] {
    lane = &lanes[sequence % lanes.size()];
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !lane->filled; });
    lane->block.count = 0;
    return !failed && !stopped;
  };

  EntryReader reader(recording, record.listed.offset + kEntryOffset,
                     ValueBytesRead(record.columns->layout));
  bool writing = true;
  for (std::uint32_t i = 0; i < record.entriesPresent;) {
    const std::uint32_t wanted = std::min(options.blockEntries, record.entriesPresent - i);
    bool stop = false;
    if (progress.Due(wanted)) {
      progress.SetProgress(i);
      stop = progress.StopRequested();
    } else {
      stop = progress.StopPending();
    }
    if (stop) {
      result.status = ExportStatus::Stopped;
      break;
    }
    EntryBlock& block = lane->block;
    block.first = i;
    const std::span<Entry> room = reader.RoomFor(block.room, i, wanted);
    const EntryReader::Run run = reader.ReadRun(i, room);
    // A stop that came while the block was read (a read can wait long): it
    // is not handed on.
    if (progress.StopPending()) {
      block.count = 0;
      result.status = ExportStatus::Stopped;
      break;
    }
    // The entries before a failed read are still written; that of a failed
    // time stamp read is not, as in the one-thread walk.
    block.count = run.read == EntryReader::Read::TimeFailed ? run.count - 1 : run.count;
    block.entries = room.first(block.count);
    i += block.count;
    if constexpr (requires { consumer.Hand(lane->worker, block); }) {
      consumer.Hand(lane->worker, block);
    }
    if (run.read != EntryReader::Read::Ok) {
      result.status = ExportStatus::ReadError;
      result.error = recording.LastError();
      break;
    }
    submit();
    if (!next()) {
      writing = false;
      break;
    }
  }
  if (writing && lane->block.count > 0) submit();
  finish();
  threads.clear();  // joins them

  result.entriesDone = entriesWritten;
  if (failed) return Failed(result, failure);
  if (stopped) {
    // The output ends before anything a read error after it would say.
    result.status = ExportStatus::Stopped;
    result.error.clear();
  }
  return Finish(record, progress, consumer, result);
}

}  // namespace walk

// Walks the record as WalkRecord does, its long records in blocks on worker
// threads.
template <BlockConsumer Consumer>
ExportResult WalkRecordInBlocks(InputFile& recording, const ListedRecord& listed,
                                Progress& progress, Consumer& consumer,
                                const BlockWalkOptions& options = {}) {
  ExportResult result;
  WalkedRecord record;
  if (!StartWalk(recording, listed, record, result)) return result;
  progress.Start(record.EventCount);
  if (!consumer.Begin(record)) return walk::Failed(result, consumer.OutputError());
  if (!record.columns) return walk::Finish(record, progress, consumer, result);
  if (options.workers < 2 || options.blockEntries == 0 || record.entriesPresent < options.from) {
    return walk::TakeEntries(recording, record, progress, consumer, result);
  }
  return walk::TakeBlocks(recording, record, progress, consumer, result, options);
}

}  // namespace korvan

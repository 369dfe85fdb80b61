// The one file layer: read-only positioned input, created output, what an
// output's name stands for, scratch files put in place of their final name in
// one step, each failure with its reason (the system's error code, or a
// FileError). Tests replace it to inject failures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "files/file_error.hpp"

namespace korvan {

// A file's identity: the device (on Windows the volume) it lies on and its
// number there. Every name and link of one file gives the same identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  // The length in bytes, taken when the file was opened.
  virtual std::int64_t size() const = 0;
  // Reads up to out.size() bytes at offset. Returns the count read (fewer only
  // at the end of the file), or -1 on failure.
  virtual std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
  // Why the latest ReadAt returned -1; empty after one that did not, and
  // wherever the file cannot tell (files in memory, test doubles).
  virtual std::error_code LastError() const { return {}; }
  // Whether path names this very file, by any name or link: an export must
  // never rename, empty or write over the recording it reads.
  virtual bool IsSameFile(const std::filesystem::path& path) const {
    (void)path;
    return false;
  }
  // The file's identity; nothing where it has none (files in memory, test doubles).
  virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all of data; false when any of it could not be written.
  virtual bool Write(std::span<const char> data) = 0;
  // Closes the file; false when closing reported an error (data not stored).
  virtual bool Close() = 0;
  // Why the latest Write or Close returned false; empty after one that did
  // not, and wherever the file cannot tell.
  virtual std::error_code LastError() const { return {}; }
  // The identity of the file written: a file on a disk; nothing for a pipe, a
  // terminal, a device, and wherever the file cannot tell.
  virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
};

// What an output's name stands for. A symbolic link is followed to the file
// its links name at last: that file is what is written (through the link).
// What putting a scratch file in place did to the file its final name held.
enum class Placed {
  NewFile,      // none there: the new file is the name's first
  Backup,       // the file there became the backup
  Overwritten,  // the file there is gone: its backup was there already, or none was asked for
};

struct OutputPlace {
  enum class Kind {
    None,     // no file: one is made
    Regular,  // a regular file: replaced whole
    Folder,   // a folder: no output can take its place
    Other,    // a device, FIFO, terminal or socket: written as it is
  };
  Kind kind = Kind::None;
  bool link = false;              // the name is a symbolic link
  std::filesystem::path written;  // the name, or the file its links name at last
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a regular file for reading only, without ever waiting for a writer;
  // nullptr with the reason in `error` when it cannot be opened or is no
  // regular file (FileError::NotRegularFile: a FIFO, device, terminal, socket).
  virtual std::unique_ptr<InputFile> OpenRead(const std::filesystem::path& path,
                                              std::error_code& error) = 0;
  // Creates or empties a file for writing; a device, FIFO or terminal, or the
  // file a link names, is opened and written as it is. nullptr with the reason
  // in `error` when that fails.
  virtual std::unique_ptr<OutputFile> Create(const std::filesystem::path& path,
                                             std::error_code& error) = 0;
  // Whether anything exists by this name (a link counts, even a broken one).
  virtual bool Exists(const std::filesystem::path& path) = 0;
  // Whether the name itself is a regular file: not a link, device, FIFO,
  // terminal or folder. Only such a file is ever renamed to its backup.
  virtual bool IsRegularFile(const std::filesystem::path& path) = 0;
  // What the name stands for as an output (see OutputPlace).
  virtual OutputPlace PlaceOf(const std::filesystem::path& name) = 0;

  // An output that appears whole: it is written into a new file beside its
  // final name (in the same folder, so that it can be renamed there) and put
  // in place once complete and stored.
  //
  // CreateScratch makes that file, of a name no other file has, exclusively
  // (never an existing file, so two saves never share one), and gives its name
  // in `scratch`. Closing it stores its data (fsync). nullptr with the reason
  // in `error` when it cannot be made.
  virtual std::unique_ptr<OutputFile> CreateScratch(const std::filesystem::path& final,
                                                    std::filesystem::path& scratch,
                                                    std::error_code& error) = 0;
  // Puts the closed scratch file in place of `final` in one step: a reader
  // sees the file that was there, or the new one whole, never a part. With a
  // `backup`, a regular file that `final` names by then becomes it first,
  // staying under `final` until the new one takes its place, so that it is
  // never lost; a backup that exists by then is left as it is. The folder is
  // stored once the names changed. `placed` says what became of the file
  // `final` named, as it turned out. False with the reason when the scratch
  // file could not be put in place; `final` and `backup` are then as they were.
  virtual bool PutInPlace(const std::filesystem::path& scratch, const std::filesystem::path& final,
                          const std::filesystem::path& backup, Placed& placed,
                          std::error_code& error) = 0;
  // Removes a scratch file that is not to be put in place (a failure, a stop).
  virtual void RemoveScratch(const std::filesystem::path& scratch) = 0;
};

// Whether an open output is the very file an input reads (standard output
// sent into the recording), by the files' identities.
inline bool IsSameFile(const InputFile& input, const OutputFile& output) {
  const auto self = input.Identity();
  const auto other = output.Identity();
  return self && other && *self == *other;
}

// The real file system.
FileSystem& LocalFileSystem();
// Standard output as an output file (never closed by Close()).
std::unique_ptr<OutputFile> StandardOutput();

// Removes at once every scratch file the real file system made and has not yet
// put in place or removed, and every scratch folder noted (with the files in
// it): for a process that ends at once. Safe in a signal handler (on Windows,
// in a console control handler).
void RemoveScratchAtOnce() noexcept;

// A scratch file or folder of this process made outside the file layer (the
// file a workbook is made into), removed by RemoveScratchAtOnce while the note
// lives, a folder with the files in it. Its owner removes it otherwise.
class ScratchNote {
 public:
  enum class Kind { File, Folder };
  ScratchNote(const std::filesystem::path& path, Kind kind);
  ~ScratchNote();
  ScratchNote(const ScratchNote&) = delete;
  ScratchNote& operator=(const ScratchNote&) = delete;

 private:
  int slot_;
};

// Where a write or an open waits (for a pipe's reader, a FIFO's reader) and a
// signal comes, the file layer asks this whether the program is to stop; if
// so the write or open fails with std::errc::interrupted instead of waiting
// on. Without it, they wait on.
void SetStopCheck(bool (*stopRequested)());

// A recording held in memory.
class MemoryInput final : public InputFile {
 public:
  explicit MemoryInput(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Output collected in memory.
class MemoryOutput final : public OutputFile {
 public:
  bool Write(std::span<const char> data) override {
    text_.append(data.data(), data.size());
    return true;
  }
  bool Close() override { return true; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace korvan

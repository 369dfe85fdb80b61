#include "export/save/save_flow.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "files/path_text.hpp"

namespace korvan {

namespace {

// An output that counts the bytes it was given: a save that wrote nothing
// at all leaves the name as it was.
class CountedOutput final : public OutputFile {
 public:
  explicit CountedOutput(OutputFile& inner) : inner_(inner) {}
  bool Write(std::span<const char> data) override {
    if (!inner_.Write(data)) return false;
    bytes += data.size();
    return true;
  }
  bool Close() override { return inner_.Close(); }
  std::error_code LastError() const override { return inner_.LastError(); }
  std::optional<FileIdentity> Identity() const override { return inner_.Identity(); }

  std::uint64_t bytes = 0;

 private:
  OutputFile& inner_;
};

// The scratch file of an output, made at its first byte (or when it is
// closed, for an output of none).
class LateScratch final : public OutputFile {
 public:
  LateScratch(FileSystem& fs, std::filesystem::path written)
      : fs_(fs), written_(std::move(written)) {}
  bool Write(std::span<const char> data) override { return Make() && out_->Write(data); }
  bool Close() override { return Make() && out_->Close(); }
  std::error_code LastError() const override {
    return error_ || out_ == nullptr ? error_ : out_->LastError();
  }
  std::optional<FileIdentity> Identity() const override {
    return out_ != nullptr ? out_->Identity() : std::nullopt;
  }

  bool Make() {
    if (out_ == nullptr && !error_) out_ = fs_.CreateScratch(written_, scratch, error_);
    return out_ != nullptr;
  }
  bool made() const { return out_ != nullptr; }

  std::filesystem::path scratch;

 private:
  FileSystem& fs_;
  std::filesystem::path written_;
  std::unique_ptr<OutputFile> out_;
  std::error_code error_;
};

// Writes into a file that is written as it is (a device, FIFO, terminal,
// standard output) and closes it.
ExportResult WriteDirectly(OutputFile& out, OutputKept before,
                           const std::function<ExportResult(OutputFile& out)>& write) {
  CountedOutput counted(out);
  ExportResult result = write(counted);
  if (!out.Close() && result.status != ExportStatus::WriteError) {
    result.status = ExportStatus::WriteError;
    result.error = out.LastError();
  }
  if (result.kept != OutputKept::Whole || counted.bytes == 0) {
    result.kept = before;
  } else if (!Finished(result.status)) {
    result.kept = OutputKept::Partial;
  }
  return result;
}

// What putting the output in place did to the file the chosen name held.
Replacement Replaced(const OutputPlace& place, const std::filesystem::path& backup, Placed placed) {
  Replacement replaced;
  replaced.written = place.written;
  switch (placed) {
    case Placed::NewFile:
      break;
    case Placed::Backup:
      replaced.kind = Replacement::Kind::Backup;
      replaced.backup = backup;
      break;
    case Placed::Overwritten:
      replaced.kind = place.link ? Replacement::Kind::ThroughLink : Replacement::Kind::Overwrite;
      replaced.backup = backup;  // none for a link's file
      break;
  }
  return replaced;
}

}  // namespace

std::filesystem::path BackupPath(const std::filesystem::path& chosen, BackupRule rule) {
  const std::string name = Utf8Text(chosen.filename());
  if (rule == BackupRule::AfterName) return chosen.parent_path() / PathFromUtf8(name + ".BAK");
  // Not path::stem(): a name like ".csv" has the extension ".csv" and an empty stem here.
  const auto dot = name.rfind('.');
  return chosen.parent_path() / PathFromUtf8(name.substr(0, dot) + ".BAK");
}

Replacement WhatSaveDoes(FileSystem& fs, const std::filesystem::path& chosen, BackupRule rule) {
  Replacement replacement;
  const OutputPlace place = fs.PlaceOf(chosen);
  replacement.written = place.written;
  switch (place.kind) {
    case OutputPlace::Kind::None:
      replacement.kind = Replacement::Kind::NewFile;
      break;
    case OutputPlace::Kind::Folder:
      replacement.kind = Replacement::Kind::Folder;
      break;
    case OutputPlace::Kind::Other:
      replacement.kind = Replacement::Kind::AsItIs;
      break;
    case OutputPlace::Kind::Regular:
      if (place.link) {
        replacement.kind = Replacement::Kind::ThroughLink;
        break;
      }
      replacement.backup = BackupPath(chosen, rule);
      replacement.kind =
          fs.Exists(replacement.backup) ? Replacement::Kind::Overwrite : Replacement::Kind::Backup;
      break;
  }
  return replacement;
}

std::string ReplacementNote(const Replacement& replacement, std::string_view shown) {
  const std::string name(shown);
  const std::string backup = Utf8Text(replacement.backup.filename());
  switch (replacement.kind) {
    case Replacement::Kind::Backup:
      return name + " will be replaced; the file there now is kept as " + backup;
    case Replacement::Kind::Overwrite:
      return name + " will be overwritten; its older backup " + backup + " is kept";
    case Replacement::Kind::ThroughLink:
      return name + " will be overwritten through its link: " + Utf8Text(replacement.written);
    case Replacement::Kind::NewFile:
    case Replacement::Kind::AsItIs:
    case Replacement::Kind::Folder:
      break;
  }
  return {};
}

std::string BackupNote(const Replacement& replaced, std::string_view shown) {
  const std::string name(shown);
  const std::string backup = Utf8Text(replaced.backup.filename());
  switch (replaced.kind) {
    case Replacement::Kind::Backup:
      return name + " was replaced; the file there before is kept as " + backup;
    case Replacement::Kind::Overwrite:
      return name + " was overwritten; its older backup " + backup + " is kept";
    case Replacement::Kind::ThroughLink:
      return name + " was overwritten through its link: " + Utf8Text(replaced.written);
    case Replacement::Kind::NewFile:
    case Replacement::Kind::AsItIs:
    case Replacement::Kind::Folder:
      break;
  }
  return {};
}

ExportResult SaveOutput(FileSystem& fs, const InputFile& recording,
                        const std::filesystem::path& chosen, BackupRule rule,
                        const std::function<ExportResult(OutputFile& out)>& write,
                        const std::function<bool()>& stopRequested, ScratchMade scratchMade) {
  ExportResult failed;
  failed.status = ExportStatus::WriteError;
  failed.kept = OutputKept::Previous;
  // The recording itself as the output, by its name or a link: refused before
  // anything is made, so the recording is never touched.
  if (recording.IsSameFile(chosen)) {
    failed.error = FileError::IsTheRecording;
    return failed;
  }
  const OutputPlace place = fs.PlaceOf(chosen);
  // A device, FIFO or terminal is no file that a save keeps or loses.
  const OutputKept before =
      place.kind == OutputPlace::Kind::None || place.kind == OutputPlace::Kind::Other
          ? OutputKept::Nothing
          : OutputKept::Previous;
  failed.kept = before;
  switch (place.kind) {
    case OutputPlace::Kind::Folder:
      failed.error = std::make_error_code(std::errc::is_a_directory);
      return failed;
    case OutputPlace::Kind::Other: {
      // Renaming a device, FIFO or terminal would move it away and leave a
      // plain file in its place: it is written as it is.
      const auto out = fs.Create(chosen, failed.error);
      if (out == nullptr) return failed;
      return WriteDirectly(*out, before, write);
    }
    case OutputPlace::Kind::None:
    case OutputPlace::Kind::Regular:
      break;
  }

  std::filesystem::path scratch;
  std::unique_ptr<OutputFile> out;
  LateScratch* late = nullptr;
  if (scratchMade == ScratchMade::AtOnce) {
    out = fs.CreateScratch(place.written, scratch, failed.error);
    if (out == nullptr) return failed;
  } else {
    // Whether the folder takes a scratch file, tried at once.
    std::filesystem::path tried;
    if (fs.CreateScratch(place.written, tried, failed.error) == nullptr) return failed;
    fs.RemoveScratch(tried);
    auto made = std::make_unique<LateScratch>(fs, place.written);
    late = made.get();
    out = std::move(made);
  }
  CountedOutput counted(*out);
  ExportResult result = write(counted);
  // An output of no bytes (written or not) needs no scratch file to be given up.
  if (late != nullptr && !late->made() && !Finished(result.status)) {
    result.kept = before;
    return result;
  }
  if (!out->Close() && result.status != ExportStatus::WriteError) {
    result.status = ExportStatus::WriteError;
    result.error = out->LastError();
  }
  if (late != nullptr) scratch = late->scratch;
  const bool complete = Finished(result.status);
  // A stop that came once the output was complete (while it was stored, or
  // made by a writer that cannot give it up) keeps it whole all the same: it
  // is put in place as any complete output, and the stop is said.
  const bool stoppedWhenComplete = complete && stopRequested();
  const bool kept = result.kept == OutputKept::Whole && result.status != ExportStatus::WriteError &&
                    (complete || counted.bytes > 0);
  if (!kept) {
    fs.RemoveScratch(scratch);
    result.kept = before;
    return result;
  }
  // The backup is asked for also where the name held nothing when the save
  // began: another save may have put a file there meanwhile, which then
  // becomes the backup as any file there would. A link's file has none.
  const std::filesystem::path backup =
      place.link ? std::filesystem::path{} : BackupPath(chosen, rule);
  std::error_code error;
  Placed placed = Placed::NewFile;
  if (!fs.PutInPlace(scratch, place.written, backup, placed, error)) {
    fs.RemoveScratch(scratch);
    result.status = ExportStatus::WriteError;
    result.error = error;
    result.kept = before;
    return result;
  }
  result.kept = complete ? OutputKept::Whole : OutputKept::Partial;
  result.replaced = Replaced(place, backup, placed);
  if (stoppedWhenComplete) {
    result.status = ExportStatus::Stopped;
    result.stoppedWhenComplete = true;
  }
  return result;
}

ExportResult WriteToStream(const InputFile& recording, OutputFile& out,
                           const std::function<ExportResult(OutputFile& out)>& write) {
  if (IsSameFile(recording, out)) {
    ExportResult refused;
    refused.status = ExportStatus::WriteError;
    refused.error = FileError::IsTheRecording;
    refused.kept = OutputKept::Previous;
    return refused;
  }
  return WriteDirectly(out, OutputKept::Nothing, write);
}

}  // namespace korvan

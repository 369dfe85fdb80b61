// The scratch file on Windows: a file of a name of its own in the system's
// temporary folder, made through the C runtime so that every reason is an
// errno as the library's own failures are, and removed when it ends.
// Before any header: rand_s, random names from the system's generator.
#define _CRT_RAND_S

#include "export/formats/workbook/workbook_scratch.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "export/formats/workbook/workbook_calls.hpp"
#include "files/path_text.hpp"

namespace korvan::xlsx {

namespace fs = std::filesystem;

namespace {

// How often a name already taken is drawn again.
constexpr int kNameAttempts = 100;

// The folder without the separator the system ends it with: the C runtime
// takes no folder named so ("C:\Temp\" is missing to it), and libxlsxwriter
// puts one of its own between the folder and its files. A drive's root keeps
// its separator.
fs::path WithoutTrailingSeparator(fs::path folder) {
  while (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
  return folder;
}

bool IsAscii(const std::wstring& text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

// The folder by a name the C runtime's narrow names can hold, libxlsxwriter's:
// any name where the code page is UTF-8 (the manifest's, from Windows 10
// version 1903 on); before that, a name beyond ASCII by its short form, where
// the volume keeps short names.
fs::path ReachableByNarrowNames(const fs::path& folder) {
  if (::GetACP() == CP_UTF8 || IsAscii(folder.native())) return folder;
  std::wstring shortName(::GetShortPathNameW(folder.c_str(), nullptr, 0), L'\0');
  shortName.resize(
      ::GetShortPathNameW(folder.c_str(), shortName.data(), static_cast<DWORD>(shortName.size())));
  return !shortName.empty() && IsAscii(shortName) ? fs::path(shortName) : folder;
}

bool IsSet(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);
  return value != nullptr && *value != L'\0';
}

// The variable the system took the temporary folder from, in its own order.
const char* FolderVariable() {
  if (IsSet(L"TMP")) return "TMP";
  if (IsSet(L"TEMP")) return "TEMP";
  if (IsSet(L"USERPROFILE")) return "USERPROFILE";
  return nullptr;
}

std::wstring RandomLeaf() {
  unsigned int random = 0;
  if (::rand_s(&random) != 0) random = ::GetTickCount() ^ ::GetCurrentProcessId();
  wchar_t leaf[40];
  std::swprintf(leaf, sizeof leaf / sizeof leaf[0], L"korvan-workbook-%08x.xlsx", random);
  return leaf;
}

}  // namespace

fs::path TemporaryFolder() {
  // The length asked first: the folder may be longer than MAX_PATH.
  std::wstring folder(::GetTempPathW(0, nullptr), L'\0');
  folder.resize(::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
  return WithoutTrailingSeparator(fs::path(folder));
}

std::error_code ScratchReason(const fs::path& folder, int errorNumber) {
  const char* variable = FolderVariable();
  const std::string label = variable != nullptr ? std::string(" (") + variable + ")" : "";
  return ReasonWithText(
      "temporary folder" + label + " " + Utf8Text(folder) + ": " + std::strerror(errorNumber),
      errorNumber);
}

std::unique_ptr<ScratchFile> ScratchFile::Make(const fs::path& given, std::error_code& error) {
  const fs::path named = WithoutTrailingSeparator(given);
  // Only a folder will do: libxlsxwriter would otherwise put its files in
  // another one.
  struct _stat64 info {};
  if (::_wstat64(named.c_str(), &info) != 0) {
    error = ScratchReason(named, errno);
    return nullptr;
  }
  if ((info.st_mode & _S_IFDIR) == 0) {
    error = ScratchReason(named, ENOTDIR);
    return nullptr;
  }
  const fs::path folder = ReachableByNarrowNames(named);
  // A name no file has: created here, left empty and closed, for libxlsxwriter
  // to open by its name and write the workbook into.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path path = folder / RandomLeaf();
    // Temporary: kept in memory rather than written out where memory allows.
    const int fd = ::_wopen(
        path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT | _O_SHORT_LIVED,
        _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      ::_close(fd);
      return std::unique_ptr<ScratchFile>(
          new ScratchFile(folder, folder, -1, Utf8Text(path), true));
    }
    if (errno != EEXIST) break;
  }
  error = ScratchReason(folder, errno);
  return nullptr;
}

ScratchFile::ScratchFile(fs::path parent, fs::path folder, int fd, std::string name, bool named)
    : parent_(std::move(parent)),
      folder_(std::move(folder)),
      fd_(fd),
      name_(std::move(name)),
      named_(named) {
  // Removed too by a program that ends at once (a second Ctrl+C).
  if (named_) note_.emplace(PathFromUtf8(name_), ScratchNote::Kind::File);
}

ScratchFile::~ScratchFile() {
  if (named_) ::DeleteFileW(PathFromUtf8(name_).c_str());
}

}  // namespace korvan::xlsx

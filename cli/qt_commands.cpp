// Loads the module of plot and report from where it lies beside the program:
// KORVAN_QT_MODULE is its path from the program's folder, the same in the
// build tree as installed.
#include "cli/qt_commands.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/messages.hpp"

#ifndef KORVAN_QT_MODULE
#error "KORVAN_QT_MODULE must be defined by the build"
#endif

namespace korvan::cli {

namespace {

// The module beside the program as it runs (links followed): /proc/self/exe.
std::filesystem::path ModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(".") : program.parent_path();
  return (folder / KORVAN_QT_MODULE).lexically_normal();
}

const QtCommands* Load() {
  const std::string path = ModulePath().string();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* why = nullptr;
  if (module != nullptr) {
    using Entry = const QtCommands* (*)();
    // The one way POSIX gives a function from dlsym.
    if (const auto entry = reinterpret_cast<Entry>(::dlsym(module, kQtCommandsEntry))) {
      return entry();
    }
  }
  why = ::dlerror();
  // dlerror begins with the module's path, which the message names already.
  std::string_view reason = why != nullptr ? why : "no reason given";
  if (reason.starts_with(path + ": ")) reason.remove_prefix(path.size() + 2);
  Report(path, "cannot load the module of plot and report (" + std::string(reason) + ")");
  return nullptr;
}

}  // namespace

const QtCommands* LoadQtCommands() {
  static const QtCommands* const commands = Load();
  return commands;
}

}  // namespace korvan::cli

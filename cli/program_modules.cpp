#include "cli/program_modules.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "cli/messages.hpp"

namespace korvan::cli {

namespace {

// The module beside the program as it runs (links followed): /proc/self/exe.
std::filesystem::path ModulePath(std::string_view fromProgram) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(".") : program.parent_path();
  return (folder / fromProgram).lexically_normal();
}

}  // namespace

void* ModuleEntry(std::string_view fromProgram, const char* entry, std::string_view what) {
  const std::string path = ModulePath(fromProgram).string();
  if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); module != nullptr) {
    if (void* found = ::dlsym(module, entry)) return found;
  }
  const char* why = ::dlerror();
  // dlerror begins with the module's path, which the message names already.
  std::string_view reason = why != nullptr ? why : "no reason given";
  if (reason.starts_with(path + ": ")) reason.remove_prefix(path.size() + 2);
  Report(path, "cannot load " + std::string(what) + " (" + std::string(reason) + ")");
  return nullptr;
}

}  // namespace korvan::cli

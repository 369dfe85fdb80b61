// The command line as UTF-8 text, whatever characters its file names hold.
// On Linux the arguments are already that (arguments.cpp); on Windows the
// narrow argv is in the ANSI code page, which has no room for most names, so
// the arguments are taken from the wide command line (arguments_windows.cpp).
#pragma once

#include <string>
#include <vector>

namespace korvan::cli {

class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv) : texts_(Read(argc, argv)) {
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int argc() const { return static_cast<int>(texts_.size()); }
  // Null-terminated, as main's argv.
  char** argv() { return pointers_.data(); }

 private:
  static std::vector<std::string> Read(int argc, char** argv);

  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace korvan::cli

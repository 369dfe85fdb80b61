#include "cli/arguments.hpp"

namespace korvan::cli {

std::vector<std::string> Utf8Arguments::Read(int argc, char** argv) {
  return {argv, argv + argc};
}

}  // namespace korvan::cli

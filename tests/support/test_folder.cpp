#include "tests/support/test_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace korvan::testing {

std::filesystem::path FreshTestFolder(std::string_view prefix) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace korvan::testing

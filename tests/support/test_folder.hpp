// A scratch folder for the running test, named after the process and the test
// so that suites run side by side never share one.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvan::testing {

// Makes (empty) TEMP/<prefix>-<pid>-<test name> and gives its path; the test
// removes it when it is done.
std::filesystem::path FreshTestFolder(std::string_view prefix);

}  // namespace korvan::testing

// A scratch folder for the running test, named after the process and the test
// so that suites run side by side never share one; and the files in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvan::testing {

// Makes (empty) TEMP/<prefix>-<pid>-<test name> and gives its path; the test
// removes it when it is done.
std::filesystem::path FreshTestFolder(std::string_view prefix);

// A file's bytes (empty when it cannot be read), and a file written with text.
std::string Slurp(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, std::string_view text);

}  // namespace korvan::testing

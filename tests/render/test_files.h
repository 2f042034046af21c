// SPDX-License-Identifier: GPL-3.0-or-later
// Files of the tests that render posters: read whole, and a fresh folder for each test.
// The test's WORK_DIR is defined by its CMake target.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_files {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// WORK_DIR/PREFIX<the running test's name>, empty.
inline std::filesystem::path FreshFolder(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::path(WORK_DIR) / (prefix + test->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace test_files

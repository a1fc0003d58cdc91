// A fresh, empty directory for one test, removed again when the object goes out of scope.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class TempDir {
 public:
  // The directory is base/Suite.Test, where base comes from KORVANEL_TEST_TMP or is korvanel-tests
  // under the system temp directory; outside a running test the name is tmp.
  TempDir() {
    const char* root = std::getenv("KORVANEL_TEST_TMP");
    std::filesystem::path base = root ? root : std::filesystem::temp_directory_path() / "korvanel-tests";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "tmp";
    // Parameterized test names contain '/', which would otherwise make nested directories.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = base / name;
    // Anything left by an earlier run of the same test is removed first, so the directory starts
    // empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& rest) const { return path_ / rest; }

 private:
  std::filesystem::path path_;
};

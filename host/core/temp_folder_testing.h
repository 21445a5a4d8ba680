#pragma once
// For tests only: a fresh temporary folder for each test, removed with
// everything in it afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace dayloft {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "dayloft-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    root_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // The path of `name` inside the folder.
  std::string path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
};

}  // namespace dayloft

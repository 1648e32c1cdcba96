// A fresh folder per test, made the working directory for the test's length (everything
// the server writes is relative to its folder), removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `bytes` to `path` below the folder, creating folders on the way.
  void WriteFile(const std::string& path, const std::string& bytes);
  std::string ReadFile(const std::string& path);

  std::string folder_;

 private:
  std::string previous_;
};

// Removes a folder tree.
void RemoveTree(const std::string& path);

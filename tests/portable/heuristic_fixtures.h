// Small files written for one test and removed after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/file_bytes.h"

namespace karvo::testing_files {

// The name joins the test suite and test names, with slashes, backslashes and colons replaced so
// it stays one file name inside TempDir. The counter, shared by every call, keeps two paths asked
// for in one test apart. Outside a test the name is "t".
inline std::string UniqueTempPath(std::string_view tail) {
  static int counter = 0;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "t";
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  return ::testing::TempDir() + "karvo_" + name + "_" + std::to_string(++counter) +
         std::string(tail);
}

// Writes the content when constructed and removes the file when destroyed. A failed write is only
// a non-fatal expectation. Copying is deleted so that a single object removes the path.
class TempFile {
 public:
  explicit TempFile(std::string_view content, std::string_view tail = ".bin")
      : path_(UniqueTempPath(tail)) {
    EXPECT_EQ(WriteWholeFile(path_, reinterpret_cast<const uint8_t*>(content.data()),
                             content.size()),
              FileStatus::kOk);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace karvo::testing_files

// Scratch files for tests that read from disk: named after the running test
// so parallel test processes never share one, and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_bytes.h"

namespace karvo {

class ScratchFiles : public ::testing::Test {
 protected:
  std::string PathFor(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = ::testing::TempDir() + "karvo_" + info->test_suite_name() + "_" +
                       info->name() + "_" + name;
    std::remove(path.c_str());
    created_.push_back(path);
    return path;
  }
  std::string Write(const std::string& name, std::string_view content) {
    std::string path = PathFor(name);
    EXPECT_EQ(WriteWholeFile(path, reinterpret_cast<const uint8_t*>(content.data()),
                             content.size()),
              FileStatus::kOk)
        << path;
    return path;
  }
  std::string Write(const std::string& name, const Bytes& content) {
    return Write(name, std::string_view(reinterpret_cast<const char*>(content.data()),
                                        content.size()));
  }
  void TearDown() override {
    for (const auto& path : created_) std::remove(path.c_str());
  }

 private:
  std::vector<std::string> created_;
};

// A scratch path named after the running test (characters other than
// letters and digits, e.g. the "/" of parameterised tests, become "_"), for
// tests that do not use the ScratchFiles fixture.
inline std::string TempPath(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : test) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return ::testing::TempDir() + "karvo_" + test + "_" + name;
}

// A file holding `bytes` for as long as the object lives.
struct TempFile {
  explicit TempFile(const Bytes& bytes, const std::string& name = "file.exe")
      : path(TempPath(name)) {
    EXPECT_EQ(WriteWholeFile(path, bytes), FileStatus::kOk);
  }
  ~TempFile() { std::remove(path.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path;
};

}  // namespace karvo

// Scratch files for tests that read from disk: named after the running test
// so parallel test processes never share one, and removed afterwards.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace karvo

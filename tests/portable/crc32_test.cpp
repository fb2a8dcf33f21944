#include "detect/crc32.h"

#include <gtest/gtest.h>

namespace karvo {
namespace {

TEST(Crc32, CheckValue) {
  clsCRC crc;
  EXPECT_EQ(crc.StringChecksum("123456789"), "CBF43926");
}

}  // namespace
}  // namespace karvo

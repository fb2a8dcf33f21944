/*
 * Tests CRC-32 from several angles: the one-shot Crc32Of and the portable raw-register update
 * against published values, the hex text forms of clsCRC, the signed 32-bit register of clsCRC2
 * and how it continues across calls, whole-file checksums, and every update path against a
 * bit-at-a-time reference. The byte helpers at the top build reproducible inputs. The Crc32Files
 * fixture gives each test its own temporary paths and deletes them in TearDown.
 * ExpectMatchesDefinition is shared by the dispatched entry point and by each path that
 * detail::Crc32Paths returns.
 */
#include "detect/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/checksum_text.h"
#include "core/file_bytes.h"
#include "detect/crc32_detail.h"

namespace karvo {
namespace {

// Copies each character's byte unchanged, with no re-encoding.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// For example, the 256-byte ramp repeated 4096 times is exactly 1 MiB, and the tail "123" makes it
// 1 MiB plus 3.
Bytes Repeat(const Bytes& unit, size_t times, std::string_view tail = {}) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Holds each byte value 0..255 exactly once, in ascending order.
Bytes AllByteValues() {
  Bytes out(256);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i);
  return out;
}

// The fixed seed makes the contents the same on every run. Each byte keeps only the low 8 bits of
// a 32-bit draw.
Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// One bit at a time, straight from the polynomial: shares nothing with the
// table-driven and folding code under test.
uint32_t BitwiseUpdate(uint32_t reg, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    // The byte goes into the low end of the register because this form of CRC-32 is bit-reflected.
    // No complement is applied on entry or on return: callers pass 0xFFFFFFFF and invert the
    // result themselves.
    reg ^= data[i];
    for (int k = 0; k < 8; ++k) reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
  }
  return reg;
}

// Published CRC-32 values; the long ones go through the folding path.
TEST(Crc32, KnownValues) {
  struct Case {
    const char* name;
    Bytes data;
    uint32_t crc;
  };
  const Case cases[] = {
      {"empty", {}, 0x00000000u},
      {"a", Text("a"), 0xE8B7BE43u},
      {"abc", Text("abc"), 0x352441C2u},
      {"check", Text("123456789"), 0xCBF43926u},
      {"fox", Text("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
      {"32 zeros", Bytes(32, 0x00), 0x190A55ADu},
      {"32 FF", Bytes(32, 0xFF), 0xFF6CAB0Bu},
      {"1000 FF", Bytes(1000, 0xFF), 0xE0533230u},
      {"1 MiB zeros", Bytes(1u << 20, 0x00), 0xA738EA1Cu},
      {"1 MiB ramp", Repeat(AllByteValues(), 4096), 0x04D0E435u},
      {"1 MiB ramp + 3", Repeat(AllByteValues(), 4096, "123"), 0x1629A091u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Crc32Of(c.data), c.crc);
    // The portable path works on the raw register. Starting from all ones and complementing the
    // result gives the finished value. For example, empty input leaves 0xFFFFFFFF, which
    // complements to 0.
    EXPECT_EQ(~detail::Crc32UpdatePortable(0xFFFFFFFFu, c.data.data(), c.data.size()),
              c.crc);
  }
}

TEST(Crc32, TextForms) {
  clsCRC crc;
  // The text is upper-case hex. An empty string yields "" rather than "0".
  EXPECT_EQ(crc.StringChecksum("123456789"), "CBF43926");
  EXPECT_EQ(crc.StringChecksum(""), "");
  // Single-byte characters are taken as they are (no UTF-8 re-encoding).
  EXPECT_EQ(crc.StringChecksum("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                               "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                               "\xFF\xFF\xFF\xFF"),
            "FF6CAB0B");

  // There are no leading zeros, so 0 gives "0" and 0x0F000000 gives seven digits.
  const std::pair<uint32_t, const char*> hex[] = {
      {0x0000ABCDu, "ABCD"}, {0xCBF43926u, "CBF43926"}, {0u, "0"},
      {0x0F000000u, "F000000"}, {0x00000001u, "1"}, {0xFFFFFFFFu, "FFFFFFFF"},
  };
  for (const auto& [value, text] : hex) EXPECT_EQ(ChecksumText(value), text) << text;
}

// The finished CRC is reinterpreted as int32_t, so the check value, which has its top bit set,
// reads as negative.
TEST(Crc32, ValueIsSigned32Bit) {
  clsCRC2 crc;
  const Bytes check = Text("123456789");
  EXPECT_EQ(crc.CalculateBytes(check), static_cast<int32_t>(0xCBF43926u));
  EXPECT_LT(crc.Value(), 0);
  EXPECT_EQ(crc.CalculateBytes({}), 0);

  // Writing Value loads the raw register; reading gives it complemented.
  crc.SetValue(0x12345678);
  EXPECT_EQ(crc.Value(), ~0x12345678);
  // Loading the all-ones start state by hand and then calling AddBytes matches a fresh
  // CalculateBytes. This shows that AddBytes only continues the register and never re-initialises
  // it.
  crc.SetValue(static_cast<int32_t>(0xFFFFFFFFu));
  EXPECT_EQ(crc.AddBytes(check), static_cast<int32_t>(0xCBF43926u));
}

TEST(Crc32, AddBytesContinuesTheRegister) {
  const Bytes data = RandomBytes(1000, 7);
  clsCRC2 whole;
  const int32_t expected = whole.CalculateBytes(data);
  for (size_t split : {size_t{0}, size_t{1}, size_t{7}, size_t{64}, size_t{129},
                       size_t{500}, size_t{999}, size_t{1000}}) {
    clsCRC2 crc;
    crc.CalculateBytes(Text("something earlier"));
    // Clear must reset the register to the start state. Without it, the earlier text would change
    // every result below.
    crc.Clear();
    crc.AddBytes({data.data(), split});
    EXPECT_EQ(crc.AddBytes({data.data() + split, data.size() - split}), expected)
        << "split at " << split;
  }

  clsCRC2 crc;
  crc.CalculateBytes(data);
  EXPECT_EQ(crc.AddBytes({}), expected) << "an empty array leaves the register";
}

TEST(Crc32, AlgorithmProperty) {
  const Bytes check = Text("123456789");
  clsCRC2 fresh;
  EXPECT_FALSE(fresh.Algorithm());

  // The property takes a long and reads back as a bool, so any nonzero value, including -1, counts
  // as set.
  for (long value : {0L, 1L, -1L, 2L, 0x7FFFFFFFL}) {
    clsCRC2 crc;
    crc.CalculateBytes(check);
    crc.SetAlgorithm(value);
    EXPECT_EQ(crc.Algorithm(), value != 0) << value;
    EXPECT_EQ(crc.Value(), 0) << "setting it clears the register";
    EXPECT_EQ(crc.AddBytes(check), static_cast<int32_t>(0xCBF43926u))
        << "it does not change the computation";
  }
}

class Crc32Files : public ::testing::Test {
 protected:
  // The name includes the test name, so tests cannot collide. Any leftover file is removed first,
  // so a "missing" path really is missing. The path is recorded so TearDown deletes it even after
  // a failure.
  std::string PathFor(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = ::testing::TempDir() + "karvo_crc32_" + info->name() + "_" + name;
    std::remove(path.c_str());
    created_.push_back(path);
    return path;
  }
  std::string Write(const std::string& name, const Bytes& content) {
    std::string path = PathFor(name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_EQ(WriteWholeFile(path, content), FileStatus::kOk) << path;
    return path;
  }
  void TearDown() override {
    for (const auto& path : created_) std::remove(path.c_str());
  }

 private:
  std::vector<std::string> created_;
};

TEST_F(Crc32Files, NoContentGivesNoValue) {
  std::string dir = ::testing::TempDir();
  // Dropping the trailing separator makes the directory look like a plain path. The size check
  // keeps a bare root separator intact.
  if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  // These are three kinds of no content: an empty file, a nonexistent path and a directory.
  // FileChecksum gives "0" for each, and CalculateFile gives nullopt.
  const std::string paths[] = {Write("empty", {}), PathFor("missing"), dir};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(clsCRC().FileChecksum(path), "0");
    clsCRC2 crc;
    EXPECT_EQ(crc.CalculateFile(path), std::nullopt);
  }
}

TEST_F(Crc32Files, WholeFileChecksum) {
  const std::string check = Write("check", Text("123456789"));
  EXPECT_EQ(clsCRC().FileChecksum(check), "CBF43926");
  clsCRC2 crc;
  EXPECT_EQ(crc.CalculateFile(check), static_cast<int32_t>(0xCBF43926u));

  // The length of 1 MiB plus 13 is odd, so a tail is left after any power-of-two block.
  const Bytes big = RandomBytes((1u << 20) + 13, 11);
  const uint32_t expected = ~BitwiseUpdate(0xFFFFFFFFu, big.data(), big.size());
  const std::string path = Write("big", big);
  EXPECT_EQ(clsCRC().FileChecksum(path), ChecksumText(expected));
  // Dirtying the register first checks that CalculateFile starts afresh instead of continuing.
  crc.AddBytes(Text("stale register"));
  EXPECT_EQ(crc.CalculateFile(path), static_cast<int32_t>(expected));
}

// Every path against the bit-at-a-time definition, over the lengths around
// the folding paths' thresholds, every start offset modulo 64 (the widest
// alignment a path seeks) and several incoming registers.
void ExpectMatchesDefinition(const detail::Crc32Path& path) {
  SCOPED_TRACE(path.name);
  // The 128 spare bytes leave room for 660 bytes at offset 63 and for the long cases at their
  // offsets.
  const Bytes buffer = RandomBytes((1u << 20) + 128, 3);
  const uint32_t registers[] = {0xFFFFFFFFu, 0u, 0x9E3779B9u};
  std::vector<size_t> sizes;
  for (size_t size = 0; size <= 300; ++size) sizes.push_back(size);
  for (size_t size = 560; size <= 660; ++size) sizes.push_back(size);
  for (size_t offset = 0; offset < 64; ++offset) {
    for (size_t size : sizes) {
      const uint8_t* data = buffer.data() + offset;
      // Rotating the register by (offset + size) % 3 gives each register many offset and size
      // pairs without tripling the loop.
      const uint32_t reg = registers[(offset + size) % 3];
      // ASSERT returns from this helper at the first mismatch, so a broken path reports once
      // instead of thousands of times.
      ASSERT_EQ(path.update(reg, data, size), BitwiseUpdate(reg, data, size))
          << "offset " << offset << " size " << size;
    }
  }
  const std::pair<size_t, size_t> long_cases[] = {
      {4096, 0}, {4096 + 15, 5}, {4096 + 300, 63}, {65536 + 17, 33}, {(1u << 20) + 3, 17}};
  for (const auto& [size, offset] : long_cases) {
    const uint8_t* data = buffer.data() + offset;
    ASSERT_EQ(path.update(0xFFFFFFFFu, data, size), BitwiseUpdate(0xFFFFFFFFu, data, size))
        << "offset " << offset << " size " << size;
  }
}

TEST(Crc32Paths, DispatchedMatchesDefinition) {
  // The dispatched function is wrapped in a named Crc32Path so that it goes through the same
  // checks as each single path.
  ExpectMatchesDefinition({"Crc32Update", Crc32Update});
}

// Each path this build has and this CPU runs. Where only the portable path
// runs, the test reports itself skipped rather than passing in silence.
TEST(Crc32Paths, EachPathMatchesDefinition) {
  const std::vector<detail::Crc32Path> paths = detail::Crc32Paths();
  ASSERT_FALSE(paths.empty());
  // The portable path is expected to come first.
  EXPECT_STREQ(paths.front().name, "portable");
  for (const auto& path : paths) ExpectMatchesDefinition(path);
  // The skip comes after the checks, so any path that was run still reports its failures.
  if (paths.size() == 1) GTEST_SKIP() << "no folding path on this build or CPU";
}

}  // namespace
}  // namespace karvo

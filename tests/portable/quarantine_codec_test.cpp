/*
 * Tests a byte codec that packs data into an "HE3" container (a header, a code table and a packed
 * bit stream) or into an "HE0" form holding the bytes unchanged, and decodes it back. Encoded and
 * ExpectRoundTrip run ClsQua in place on a buffer. HandBuilt and BitPacker lay out containers bit
 * by bit, so the tests can feed the decoder tables and streams the encoder would never write. The
 * decoding tests check both the returned QuaStatus and the LastError record that ClsQua keeps
 * between calls. The QuaFiles fixture runs EncodeFile and DecodeFile on per-test paths in the
 * temporary folder and removes those paths in TearDown.
 */
#include "quarantine/cls_qua.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/file_bytes.h"
#include "core/utf8.h"

namespace karvo {
namespace {

// Keeps only the low 8 bits of each int, so 0x1FF would be stored as 0xFF.
Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes the data by value, so the caller's bytes stay as they were while EncodeByte rewrites the
// copy in place.
Bytes Encoded(Bytes data) {
  ClsQua().EncodeByte(data);
  return data;
}

// Packs bits as the container does: first bit into bit 0 of the first byte.
class BitPacker {
 public:
  // Any character other than '1' counts as a 0 bit. A fresh zero byte is opened whenever count_
  // reaches a multiple of 8, so "101" gives 0x05 and a ninth bit starts a second byte.
  void Bits(const std::string& bits) {
    for (char c : bits) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      if (c == '1') bytes_.back() |= static_cast<uint8_t>(1u << (count_ % 8));
      ++count_;
    }
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  // Number of bits appended so far; count_ % 8 is the next free bit inside the last byte.
  size_t count_ = 0;
};

// One row of a hand-made code table: a byte value and its code.
struct TableEntry {
  int value;
  std::string code;  // "0" / "1" characters, first bit first
};

// An "HE3" container built by hand from a code table, the way the encoder
// lays it out; the data are the codes of `plain`, or `data_bits` verbatim.
Bytes HandBuilt(const std::vector<TableEntry>& table, const Bytes& plain,
                const std::string* data_bits = nullptr, int checksum = -1,
                int64_t plain_length = -1) {
  // The checksum is the XOR of all plain bytes. For "abc" this is 0x61^0x62^0x63 = 0x60, the fifth
  // byte of the known "abc" container.
  uint8_t x = 0;
  for (uint8_t b : plain) x ^= b;
  // A non-negative plain_length overrides plain.size(), so a test can declare a length that
  // disagrees with the data.
  uint32_t length =
      static_cast<uint32_t>(plain_length >= 0 ? plain_length : static_cast<int64_t>(plain.size()));
  // Layout: "HE3", 0x0D, the checksum at offset 4, a little-endian 32-bit length at offsets 5 to
  // 8, a 16-bit table count at 9 and 10, then one (value, code length) pair per entry from offset
  // 11.
  Bytes out = B({'H', 'E', '3', 0x0D, checksum >= 0 ? checksum : x});
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
  out.push_back(static_cast<uint8_t>(table.size()));
  out.push_back(static_cast<uint8_t>(table.size() >> 8));
  // All codes go into one continuous bit stream that is padded only at its end. The data stream
  // then starts on a fresh byte.
  BitPacker codes;
  for (const TableEntry& e : table) {
    out.push_back(static_cast<uint8_t>(e.value));
    out.push_back(static_cast<uint8_t>(e.code.size()));
    codes.Bits(e.code);
  }
  out.insert(out.end(), codes.bytes().begin(), codes.bytes().end());
  BitPacker data;
  if (data_bits != nullptr) {
    data.Bits(*data_bits);
  } else {
    // Appends the code of every entry whose value matches, so a table that lists a value twice
    // writes both codes.
    for (uint8_t b : plain) {
      for (const TableEntry& e : table) {
        if (e.value == b) data.Bits(e.code);
      }
    }
  }
  out.insert(out.end(), data.bytes().begin(), data.bytes().end());
  return out;
}

// The (value, length) pairs of a coded container.
std::vector<std::pair<int, int>> CodeLengths(const Bytes& container) {
  std::vector<std::pair<int, int>> out;
  // Reads N little-endian without bounds checks, so the caller must pass a coded container with a
  // complete table.
  size_t n = container[9] | size_t{container[10]} << 8;
  for (size_t i = 0; i < n; ++i) {
    out.emplace_back(container[11 + 2 * i], container[12 + 2 * i]);
  }
  return out;
}

// Decodes with the same object and buffer. Either status is accepted because some inputs, such as
// one repeated byte, come out in the stored form.
void ExpectRoundTrip(const Bytes& plain) {
  Bytes buffer = plain;
  ClsQua qua;
  qua.EncodeByte(buffer);
  QuaStatus status = qua.DecodeByte(buffer);
  EXPECT_TRUE(status == QuaStatus::kOk || status == QuaStatus::kStored);
  EXPECT_EQ(qua.LastError().number, 0);
  EXPECT_TRUE(buffer == plain) << "round trip of " << plain.size() << " bytes differs";
}

// --- Encoding ---------------------------------------------------------------

TEST(QuaEncode, KnownContainers) {
  struct Case {
    std::string plain;
    Bytes container;
  } cases[] = {
      {"abc", B({0x48, 0x45, 0x33, 0x0D, 0x60, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x61,
                 0x02, 0x62, 0x02, 0x63, 0x01, 0x0D, 0x0D})},
      {"aaaa", B({0x48, 0x45, 0x30, 0x0D, 0x61, 0x61, 0x61, 0x61})},
      {"", B({0x48, 0x45, 0x30, 0x0D})},
      // a=2 b=1 c=1: c is lighter than the first pick a and replaces it, so
      // c ends up on bit 0 under b: a=0 b=11 c=10.
      {"abca", B({0x48, 0x45, 0x33, 0x0D, 0x01, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x61,
                  0x01, 0x62, 0x02, 0x63, 0x02, 0x0E, 0x0E})},
      // d=3 e=1 f=1 g=3: f replaces d (f+e on bits 0/1), g is skipped as not
      // lighter; then the (f,e) node replaces d as the lighter of two equal
      // picks: d=0 f=100 e=101 g=11.
      {"dddefggg", B({0x48, 0x45, 0x33, 0x0D, 0x00, 0x08, 0x00, 0x00, 0x00, 0x04, 0x00,
                      0x64, 0x01, 0x65, 0x03, 0x66, 0x03, 0x67, 0x02, 0x9A, 0x01, 0x68,
                      0x7E})},
  };
  // In the "abc" row the pairs give a and b 2 bits and c 1 bit. The code byte 0x0D, read from bit
  // 0, is 1,0,1,1,0, so a=10, b=11 and c=0. The data a,b,c then packs to the same 0x0D.
  for (const Case& c : cases) {
    EXPECT_EQ(Encoded(FromText(c.plain)), c.container) << "plain \"" << c.plain << "\"";
  }
}

TEST(QuaEncode, AllByteValuesOnceGiveEightBitCodes) {
  Bytes plain(256);
  for (int i = 0; i < 256; ++i) plain[i] = static_cast<uint8_t>(255 - i);
  Bytes container = Encoded(plain);
  // With all 256 values at equal count every code is 8 bits: an 11-byte header, 512 table bytes,
  // 256 bytes of code bits (256 × 8 bits) and 256 bytes of data (256 values × 8 bits).
  ASSERT_EQ(container.size(), 11u + 512 + 256 + 256);
  EXPECT_EQ(container[2], '3');
  // N = 256 does not fit one byte, so it is stored as low byte 0x00 and high byte 0x01.
  EXPECT_EQ(container[9], 0x00);
  EXPECT_EQ(container[10], 0x01);
  for (auto [value, length] : CodeLengths(container)) {
    EXPECT_EQ(length, 8) << "value " << value;
  }
  ExpectRoundTrip(plain);
}

TEST(QuaEncode, OneRepeatedByteIsStored) {
  for (size_t n : {1u, 2u, 1000u}) {
    Bytes plain(n, 0xFF);
    Bytes container = Encoded(plain);
    // The stored form is the 4-byte "HE0\r" header followed by the input itself.
    ASSERT_EQ(container.size(), n + 4);
    EXPECT_EQ(Bytes(container.begin(), container.begin() + 4), B({'H', 'E', '0', 0x0D}));
    EXPECT_TRUE(Bytes(container.begin() + 4, container.end()) == plain);
  }
}

TEST(QuaEncode, SkewedCountsGiveLongCodes) {
  // Fibonacci-like counts make the deepest possible tree for their total.
  Bytes plain;
  // a and b step through 1, 1, 2, 3, 5, and so on. Value v*9 gets count a, so the 27 values (0 to
  // 234) are distinct and each count is the sum of the two before it.
  uint64_t a = 1;
  uint64_t b = 1;
  for (int v = 0; v < 27; ++v) {
    plain.insert(plain.end(), static_cast<size_t>(a), static_cast<uint8_t>(v * 9));
    uint64_t next = a + b;
    a = b;
    b = next;
  }
  // A fixed seed mixes the order while keeping the test repeatable.
  std::shuffle(plain.begin(), plain.end(), std::mt19937(3));
  Bytes container = Encoded(plain);
  ASSERT_EQ(container[2], '3');
  int longest = 0;
  for (auto [value, length] : CodeLengths(container)) longest = std::max(longest, length);
  EXPECT_GT(longest, 20);
  ExpectRoundTrip(plain);
}

TEST(QuaCodec, RoundTripsManyKindsOfData) {
  // A fixed seed makes any failing input reproducible.
  std::mt19937 rng(12345);
  std::vector<Bytes> inputs;
  inputs.push_back(B({0x00}));
  inputs.push_back(B({0x00, 0xFF}));
  inputs.push_back(B({0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}));
  Bytes alternating(10000);
  // Two of every three bytes are 0x00 and every third byte is 0xFF.
  for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 3 ? 0x00 : 0xFF;
  inputs.push_back(alternating);
  std::string text;
  const char* words[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ",
                         "dog, ", "and\r\n", "KARVO ", "quarantine. "};
  while (text.size() < 300000) text += words[rng() % 11];
  inputs.push_back(FromText(text));
  // Geometric distribution over all 256 values.
  Bytes skewed(200000);
  std::geometric_distribution<int> geo(0.08);
  // Geometric draws are clamped to 255 so they fit a byte. Small values dominate, giving a skewed
  // but full alphabet.
  for (uint8_t& b : skewed) b = static_cast<uint8_t>(std::min(geo(rng), 255));
  inputs.push_back(skewed);
  // Short inputs of every length up to 80, from small and full alphabets.
  for (size_t n = 1; n <= 80; ++n) {
    Bytes small(n);
    Bytes full(n);
    for (size_t i = 0; i < n; ++i) {
      // small draws from 0 to 3 plus 0xFF. full takes the low byte of a 32-bit draw, so any value
      // can occur.
      small[i] = static_cast<uint8_t>(rng() % 5 == 0 ? 0xFF : rng() % 4);
      full[i] = static_cast<uint8_t>(rng());
    }
    inputs.push_back(small);
    inputs.push_back(full);
  }
  for (const Bytes& plain : inputs) ExpectRoundTrip(plain);
}

// --- Decoding ---------------------------------------------------------------

TEST(QuaDecode, StoredFormDropsHeader) {
  // Only the 4-byte header is removed. A stored form with nothing after the header decodes to an
  // empty buffer.
  Bytes buffer = B({'H', 'E', '0', 0x0D, 0x00, 'x', 0xFF});
  ClsQua qua;
  EXPECT_EQ(qua.DecodeByte(buffer), QuaStatus::kStored);
  EXPECT_EQ(buffer, B({0x00, 'x', 0xFF}));
  Bytes empty = B({'H', 'E', '0', 0x0D});
  EXPECT_EQ(qua.DecodeByte(empty), QuaStatus::kStored);
  EXPECT_TRUE(empty.empty());
}

TEST(QuaDecode, KnownContainerDecodes) {
  Bytes buffer = Encoded(FromText("abc"));
  ClsQua qua;
  EXPECT_EQ(qua.DecodeByte(buffer), QuaStatus::kOk);
  EXPECT_EQ(buffer, FromText("abc"));
}

TEST(QuaDecode, IdentificationErrorLeavesBufferUnchanged) {
  // Each case fails the identification: an unknown format digit, 0x0A in place of 0x0D, a
  // lowercase 'h', a header shorter than four bytes, an empty buffer, or unrelated bytes.
  const Bytes cases[] = {
      B({'H', 'E', '7', 0x0D, 0x60, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00}),
      B({'H', 'E', '3', 0x0A, 0x60}),
      B({'h', 'E', '0', 0x0D, 'x'}),
      B({'H', 'E', '0'}),
      B({}),
      FromText("MZ\x90"),
  };
  for (const Bytes& c : cases) {
    Bytes buffer = c;
    ClsQua qua;
    EXPECT_EQ(qua.DecodeByte(buffer), QuaStatus::kIdentificationError);
    EXPECT_EQ(buffer, c);
    // The same error number is expected for identification, checksum and corrupt failures in this
    // file; only source and description tell them apart.
    EXPECT_EQ(qua.LastError().number, -2147221504);
    EXPECT_EQ(qua.LastError().source, "KARVODecode()");
    EXPECT_EQ(qua.LastError().description,
              "The data either was not compressed with HE3 or is corrupt "
              "(identification string not found)");
  }
}

// Unlike the other failures, a checksum mismatch still replaces the buffer with the decoded data.
TEST(QuaDecode, ChecksumErrorStillReturnsData) {
  std::string text = "checksum test: the quick brown fox jumps over the lazy dog";
  Bytes buffer = Encoded(FromText(text));
  ASSERT_EQ(buffer[2], '3');
  // Flipping one bit of the stored checksum leaves the table and data intact, so decoding
  // completes but the XOR no longer matches.
  buffer[4] ^= 0x01;
  ClsQua qua;
  EXPECT_EQ(qua.DecodeByte(buffer), QuaStatus::kChecksumError);
  EXPECT_EQ(buffer, FromText(text));
  EXPECT_EQ(qua.LastError().number, -2147221504);
  EXPECT_EQ(qua.LastError().source, "KARVO Worm Cleaner");
  EXPECT_EQ(qua.LastError().description,
            "The data might be corrupted (checksum did not match expected value)");
  // The next sound decode clears the error.
  Bytes sound = Encoded(FromText(text));
  EXPECT_EQ(qua.DecodeByte(sound), QuaStatus::kOk);
  EXPECT_EQ(qua.LastError().number, 0);
}

TEST(QuaDecode, VeryLongCodesDecode) {
  // Codes of 1, 12, 13, 14, 200 and 255 bits: across the lookup's width
  // and far beyond the 64-bit word.
  std::vector<TableEntry> table = {
      {'A', "0"},
      {'B', std::string(11, '1') + "0"},
      {'C', std::string(12, '1') + "0"},
      {'D', std::string(199, '1') + "0"},
      {'E', std::string(254, '1') + "0"},
      {'F', std::string(255, '1')},
      {'G', std::string(13, '1') + "0"},
  };
  // The plain text mixes all seven values in several orders, including repeats of the 255-bit F.
  Bytes plain = FromText("ABCDEFGAAFEDCBAFFDDGGA");
  for (int i = 0; i < 40; ++i) plain.push_back(static_cast<uint8_t>("ABCDEFG"[i % 7]));
  // No data_bits are passed, so HandBuilt writes the table's codes for each plain byte and the
  // checksum and length match the data.
  Bytes buffer = HandBuilt(table, plain);
  ClsQua qua;
  ASSERT_EQ(qua.DecodeByte(buffer), QuaStatus::kOk);
  EXPECT_EQ(buffer, plain);
}

TEST(QuaDecode, TreeQuirksFollowTheTableOrder) {
  // 'a' = "1" is a prefix of 'b' = "10": reaching a node with a value ends
  // the code, so "10" reads as 'a' then a fresh code starting with 0 ('c').
  {
    std::vector<TableEntry> table = {{'a', "1"}, {'b', "10"}, {'c', "0"}};
    std::string bits = "10" "0" "1";
    Bytes buffer = HandBuilt(table, FromText("acca"), &bits);
    ClsQua qua;
    EXPECT_EQ(qua.DecodeByte(buffer), QuaStatus::kOk);
    EXPECT_EQ(buffer, FromText("acca"));
  }
  // The same code twice: the later (higher) value wins.
  {
    std::vector<TableEntry> table = {{'x', "01"}, {'y', "01"}, {'z', "1"}};
    std::string bits = "01" "1" "01";
    Bytes buffer = HandBuilt(table, FromText("yzy"), &bits);
    ClsQua qua;
    EXPECT_EQ(qua.DecodeByte(buffer), QuaStatus::kOk);
    EXPECT_EQ(buffer, FromText("yzy"));
  }
  // A shorter code later in the table marks an inner node of a longer one.
  {
    std::vector<TableEntry> table = {{'p', "110"}, {'q', "11"}, {'r', "0"}};
    std::string bits = "11" "0" "11";
    Bytes buffer = HandBuilt(table, FromText("qrq"), &bits);
    ClsQua qua;
    EXPECT_EQ(qua.DecodeByte(buffer), QuaStatus::kOk);
    EXPECT_EQ(buffer, FromText("qrq"));
  }
}

TEST(QuaDecode, DamagedContainersAreCorruptAndUnchanged) {
  const Bytes abc = Encoded(FromText("abc"));
  // Copies the "abc" container and changes one byte. In that layout, offset 5 is the low byte of
  // the length, 9 is the low byte of N and 12 is a's code length.
  auto with = [&abc](size_t offset, uint8_t value) {
    Bytes c = abc;
    c[offset] = value;
    return c;
  };
  // Four 1 bits for the hand tables that declare a plain length of 2.
  std::string one_bits = "1111";
  std::string long_tail(152, '1');  // whole bytes: the walk runs out of bits
  // Worked numbers: "N above 256" makes bytes 9 and 10 0x01 and 0x01, which is 257. "table cut
  // short" claims 9 pairs, needing 18 bytes from offset 11, but the container is 19 bytes long.
  // The single "abc" data byte 0x0D (bits 1,0,1,1,0,0,0,0) yields only a, b, c, c, c, c, so a
  // length of 8 runs out mid-way and a length of 9 exceeds even 8 one-bit codes.
  struct Case {
    const char* what;
    Bytes container;
  } cases[] = {
      {"header cut before N", Bytes(abc.begin(), abc.begin() + 10)},
      {"plain length 0", HandBuilt({{'a', "0"}, {'b', "1"}}, FromText("ab"), nullptr, -1, 0)},
      {"N of 0", with(9, 0)},
      {"N above 256", [&] { Bytes c = with(9, 0x01); c[10] = 0x01; return c; }()},
      {"table cut short", with(9, 0x09)},
      {"code length 0", with(12, 0)},
      {"table not ascending", HandBuilt({{'b', "0"}, {'a', "1"}}, {}, &one_bits, -1, 2)},
      {"value twice in table", HandBuilt({{'a', "1"}, {'a', "1"}}, {}, &one_bits, -1, 2)},
      {"code bits cut short", [] {
         Bytes c = HandBuilt({{'a', std::string(30, '0')}, {'b', "1"}}, FromText("b"));
         // 11 header bytes, 4 table bytes and only 2 of the 4 code bytes.
         c.resize(11 + 4 + 2);  // the 31 code bits need 4 bytes
         return c;
       }()},
      {"data bits cut", Bytes(abc.begin(), abc.end() - 1)},
      {"more values than the data can hold", with(5, 9)},
      {"data run out mid-way", with(5, 8)},
      {"walk into a missing child",
       HandBuilt({{'a', "00"}, {'b', "01"}}, FromText("ab"), &one_bits)},
      {"huge plain length", [&] {
         Bytes c = abc;
         // A length of 0xFFFFFFFF, far beyond what a one-byte data stream can yield.
         c[5] = c[6] = c[7] = c[8] = 0xFF;
         return c;
       }()},
      {"long code cut in the data",
       HandBuilt({{'a', "0"}, {'b', std::string(200, '1')}}, FromText("ab"), &long_tail)},
  };
  for (const Case& c : cases) {
    Bytes buffer = c.container;
    ClsQua qua;
    EXPECT_EQ(qua.DecodeByte(buffer), QuaStatus::kCorrupt) << c.what;
    EXPECT_EQ(buffer, c.container) << c.what;
    EXPECT_EQ(qua.LastError().number, -2147221504) << c.what;
  }
}

TEST(QuaDecode, EveryTruncationIsCorrupt) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "truncate me " + std::to_string(i * i) + "\n";
  const Bytes full = Encoded(FromText(text));
  ASSERT_EQ(full[2], '3');
  // Starts at 4 because shorter prefixes fail identification instead, as the 3-byte "HE0" case
  // shows. Every cut from the bare header up to one byte short must be reported as corrupt.
  for (size_t len = 4; len < full.size(); ++len) {
    Bytes buffer(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    const Bytes before = buffer;
    EXPECT_EQ(ClsQua().DecodeByte(buffer), QuaStatus::kCorrupt) << "length " << len;
    EXPECT_EQ(buffer, before);
  }
}

// --- Files ------------------------------------------------------------------

class QuaFiles : public ::testing::Test {
 protected:
  // The current test's name is part of the path, so tests do not share files. Cleanup first
  // removes anything left by an earlier run, and the path is recorded so TearDown removes it
  // again.
  std::string Path(const std::string& name) {
    std::string path = ::testing::TempDir() + "karvo_qua_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       "_" + name;
    Cleanup(path);
    paths_.push_back(path);
    return path;
  }
  static void Cleanup(const std::string& path) {
    ClsQua::DefaultRemoveFile(path);
  }
  void TearDown() override {
    for (const std::string& p : paths_) Cleanup(p);
  }
  // An ASSERT inside a helper only returns from the helper; the calling test continues.
  static void Write(const std::string& path, const Bytes& data) {
    ASSERT_EQ(WriteWholeFile(path, data), FileStatus::kOk);
  }
  // On a read failure it records a failed expectation and returns empty bytes.
  static Bytes Read(const std::string& path) {
    Bytes data;
    EXPECT_EQ(ReadWholeFile(path, data), FileStatus::kOk) << path;
    return data;
  }

 private:
  std::vector<std::string> paths_;
};

// A missing source and an empty source both make every call return false, and neither creates the
// destination.
TEST_F(QuaFiles, MissingOrEmptySourceWritesNothing) {
  std::string missing = Path("missing");
  std::string empty = Path("empty");
  std::string dst = Path("dst");
  Write(empty, {});
  ClsQua qua;
  EXPECT_FALSE(qua.EncodeFile(missing, dst));
  EXPECT_FALSE(qua.EncodeFile(empty, dst));
  EXPECT_FALSE(qua.DecodeFile(missing, dst));
  EXPECT_FALSE(qua.DecodeFile(empty, dst));
  EXPECT_FALSE(FileExists(dst));
}

// Both destinations are prefilled with 5000 bytes, more than either output. Exact read-backs show
// the files are replaced rather than overwritten in place with a leftover tail.
TEST_F(QuaFiles, RoundTripReplacesLongerDestination) {
  std::string src = Path("src");
  std::string container = Path("container");
  std::string restored = Path("restored");
  Bytes plain = FromText("MZ a small program-like file with some text in it\r\n");
  Write(src, plain);
  Write(container, Bytes(5000, 'x'));
  Write(restored, Bytes(5000, 'y'));
  ClsQua qua;
  ASSERT_TRUE(qua.EncodeFile(src, container));
  // Encoding a file yields the same bytes as encoding in memory.
  EXPECT_EQ(Read(container), Encoded(plain));
  ASSERT_TRUE(qua.DecodeFile(container, restored));
  EXPECT_EQ(Read(restored), plain);
}

// DecodeByte would still return data on a checksum error, but DecodeFile writes nothing and
// reports the checksum error's source.
TEST_F(QuaFiles, UnsoundContainerIsNotRestored) {
  std::string bad_checksum = Path("bad_checksum");
  std::string damaged = Path("damaged");
  std::string dst = Path("dst");
  std::string kept = Path("kept");
  Bytes container = Encoded(FromText("restore me only if I am sound"));
  ASSERT_EQ(container[2], '3');
  container[4] ^= 0x80;
  Write(bad_checksum, container);
  // Cutting the last two bytes makes the container corrupt instead of mismatched.
  Write(damaged, Bytes(container.begin(), container.end() - 2));
  Write(kept, FromText("older content"));
  ClsQua qua;
  EXPECT_FALSE(qua.DecodeFile(bad_checksum, dst));
  EXPECT_EQ(qua.LastError().source, "KARVO Worm Cleaner");
  EXPECT_FALSE(FileExists(dst));
  EXPECT_FALSE(qua.DecodeFile(damaged, dst));
  EXPECT_FALSE(FileExists(dst));
  // An existing destination keeps its old content when the decode is refused.
  EXPECT_FALSE(qua.DecodeFile(bad_checksum, kept));
  EXPECT_EQ(Read(kept), FromText("older content"));
}

TEST_F(QuaFiles, NonContainerIsCopiedUnchanged) {
  std::string src = Path("src");
  std::string dst = Path("dst");
  // "HE7\r" fails identification. DecodeFile then copies the source unchanged and returns true.
  Bytes plain = FromText("HE7\rnot a container");
  Write(src, plain);
  ClsQua qua;
  EXPECT_TRUE(qua.DecodeFile(src, dst));
  EXPECT_EQ(Read(dst), plain);
}

// Read-only for its owner, by a UTF-8 path.
void MakeReadOnly(const std::string& path) {
#ifdef _WIN32
  // Converts the UTF-8 path to UTF-16 for _wchmod so non-ASCII names reach the right file.
  // _S_IREAD leaves only read permission.
  const std::u16string wide = Utf8ToUtf16(path);
  ASSERT_EQ(_wchmod(reinterpret_cast<const wchar_t*>(wide.c_str()), _S_IREAD), 0) << path;
#else
  // Elsewhere only the owner's read bit is kept.
  ASSERT_EQ(chmod(path.c_str(), S_IRUSR), 0) << path;
#endif
}

// Destinations named in any script, read-only, are replaced by the
// encoded and the decoded data.
TEST_F(QuaFiles, ReadOnlyDestinationIsReplaced) {
  const char* const names[] = {
      "dst", "caf\xC3\xA9", "\xD0\xB2\xD0\xB8\xD1\x80\xD1\x83\xD1\x81",  // café, вирус
      "\xE7\x97\x85\xE6\xAF\x92 \xF0\x9F\x98\x80"};                    // 病毒 😀
  const Bytes plain = FromText("new new new content");
  for (const char* name : names) {
    // Adds the name to every failure message in this iteration.
    SCOPED_TRACE(name);
    std::string src = Path(std::string("src ") + name);
    std::string dst = Path(name);
    Write(src, plain);
    Write(dst, Bytes(100, 'o'));
    MakeReadOnly(dst);
    ClsQua qua;
    ASSERT_TRUE(qua.EncodeFile(src, dst));
    EXPECT_EQ(Read(dst), Encoded(plain));
    // Making the source read-only too checks that decoding also replaces a read-only destination.
    MakeReadOnly(src);
    ASSERT_TRUE(qua.DecodeFile(dst, src));
    EXPECT_EQ(Read(src), plain);
  }
}

TEST_F(QuaFiles, InjectedRemoverRemovesExistingDestination) {
  std::string src = Path("src");
  std::string dst = Path("dst");
  Write(src, FromText("some data to encode"));
  std::vector<std::string> removed;
  // The injected remover records each path and still calls the default, so the file really goes.
  ClsQua qua([&removed](const std::string& path) {
    removed.push_back(path);
    ClsQua::DefaultRemoveFile(path);
  });
  ASSERT_TRUE(qua.EncodeFile(src, dst));
  // The first encode finds no destination, so the remover is not called.
  EXPECT_TRUE(removed.empty());  // nothing there yet
  ASSERT_TRUE(qua.EncodeFile(src, dst));
  // The second encode finds the first one's output and removes exactly that path once.
  EXPECT_EQ(removed, std::vector<std::string>{dst});
}

}  // namespace
}  // namespace karvo

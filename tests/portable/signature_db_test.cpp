/*
 * Checks the signature database's binary image and the functions around it. Serializing turns a
 * SignatureDatabase into a little-endian image that parsing reads back; a damaged image still
 * yields the records read before the damage, with an error number and a message built from it.
 * Saving and loading wrap the same image in files through scratch paths. PositionalKey turns the
 * bytes at fixed file positions into a checksum key, and FindSignatureRecord looks a key up among
 * the records.
 */
#include "detect/signature_db.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "detect/crc32.h"
#include "scratch_files.h"

namespace karvo {
namespace {

// Three records covering an empty field, an embedded NUL and 0xFF byte in a name, and a 300-byte
// last field, so parsing is checked on more than plain short text.
SignatureDatabase ThreeRecords() {
  SignatureDatabase db;
  db.date = 41343.5;  // 10 March 2013, noon
  db.records = {
      {"Brontok.A", "second", "1A2B3C4D", "", ""},
      {"Cyrax.A", "", "CBF43926", "four", "five"},
      {"Yosa", std::string("bin\0\xFF", 5), "77", "", std::string(300, 'z')},
  };
  return db;
}

// A failed serialization fails the test yet still hands back an empty image, so the calling test
// goes on without dereferencing an empty optional.
Bytes Image(const SignatureDatabase& db) {
  std::optional<Bytes> image = SerializeSignatureDatabase(db);
  EXPECT_TRUE(image.has_value());
  return image.value_or(Bytes{});
}

// Overwrites only the four-byte record count at the front, least significant byte first, leaving
// the rest of the image intact.
void SetCount(Bytes& image, uint32_t count) {
  for (int i = 0; i < 4; ++i) image[static_cast<size_t>(i)] = static_cast<uint8_t>(count >> (8 * i));
}

TEST(SignatureDatabase, LayoutIsLittleEndian) {
  SignatureDatabase db;
  db.date = 1.0;
  db.records = {{"N", "", "K", "", ""}};
  // Each of the five texts is a two-byte little-endian length followed by its bytes, so "N" is 1,
  // 0, 'N' and an empty text is 0, 0.
  const Bytes want = {1, 0, 0, 0,                             // one record
                      0, 0, 0, 0, 0, 0, 0xF0, 0x3F,           // 1.0
                      1, 0, 'N', 0, 0, 1, 0, 'K', 0, 0, 0, 0};
  EXPECT_EQ(Image(db), want);
}

TEST(SignatureDatabase, DamageKeepsRecordsReadBeforeIt) {
  const Bytes good = Image(ThreeRecords());
  // Offsets of the records in `good`: header 12; record 1 is
  // 2+9 + 2+6 + 2+8 + 2 + 2 = 33 bytes.
  const size_t record2 = 12 + 33;
  struct Case {
    std::string_view what;
    Bytes image;
    int error;
    size_t records;
  };
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
  auto with_count = [&](uint32_t count) {
    Bytes b = good;
    SetCount(b, count);
    return b;
  };
  Bytes trailing = good;
  trailing.insert(trailing.end(), {1, 2, 3});
  // With 0x7FFFFFFF the loop stops at the end of the data and keeps all three records, while
  // 0xFFFFFFFF read as a signed count is -1 and is refused before any record is read.
  const Case cases[] = {
      {"whole file", good, kSigOk, 3},
      {"trailing bytes ignored", trailing, kSigOk, 3},
      {"no records", with_count(0), kSigOk, 0},
      {"fewer records than the count says", with_count(5), kSigPastEndOfFile, 3},
      {"huge count, few bytes", with_count(0x7FFFFFFF), kSigPastEndOfFile, 3},
      {"negative count", with_count(0xFFFFFFFF), kSigBadRecordCount, 0},
      {"empty file", Bytes{}, kSigPastEndOfFile, 0},
      {"cut in the count", cut(3), kSigPastEndOfFile, 0},
      {"cut in the date", cut(11), kSigPastEndOfFile, 0},
      {"cut after the header", cut(12), kSigPastEndOfFile, 0},
      {"cut in record 2's first length", cut(record2 + 1), kSigPastEndOfFile, 1},
      {"cut in record 2's third text", cut(record2 + 2 + 7 + 2 + 0 + 2 + 3), kSigPastEndOfFile, 1},
      {"cut before record 3's last byte", cut(good.size() - 1), kSigPastEndOfFile, 2},
  };
  const SignatureDatabase full = ThreeRecords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SignatureLoadResult r = ParseSignatureDatabase(c.image);
    EXPECT_EQ(r.error_number, c.error);
    ASSERT_EQ(r.database.records.size(), c.records);
    for (size_t i = 0; i < c.records; ++i) EXPECT_EQ(r.database.records[i], full.records[i]);
  }
  // Offset 40 lies 28 bytes into record 1, so no record is complete when the input ends.
  EXPECT_EQ(ParseSignatureDatabase(cut(40)).ErrorMessage(),
            "Error 62 (Input past end of file) in procedure GetData From Database");
  EXPECT_EQ(ParseSignatureDatabase(with_count(0xFFFFFFFF)).ErrorMessage(),
            "Error 9 (Subscript out of range) in procedure GetData From Database");
  EXPECT_EQ(ParseSignatureDatabase(good).ErrorMessage(), "");
}

TEST(SignatureDatabase, WriterRefusesTextsItCannotHold) {
  SignatureDatabase db;
  // 65535 is the largest length the two-byte prefix can hold; one more byte makes serialization
  // return nothing instead of a wrapped length.
  db.records = {{"name", "", std::string(65535, 'k'), "", ""}};
  ASSERT_TRUE(SerializeSignatureDatabase(db).has_value());
  db.records[0].field5 = std::string(65536, 'x');
  EXPECT_FALSE(SerializeSignatureDatabase(db).has_value());
}

using SignatureDatabaseFiles = ScratchFiles;

TEST_F(SignatureDatabaseFiles, WriterReaderRoundTrip) {
  SignatureDatabase db = ThreeRecords();
  // Adding a record with a 65535-byte key checks that the largest text survives the round trip.
  db.records.push_back({"Long", "", std::string(65535, 'k'), "", ""});
  const std::string path = PathFor("Signature.KVOGuard");
  ASSERT_EQ(SaveSignatureDatabase(path, db), FileStatus::kOk);
  SignatureLoadResult r = LoadSignatureDatabase(path);
  EXPECT_TRUE(r.ok()) << r.ErrorMessage();
  EXPECT_EQ(r.database.records, db.records);
  EXPECT_EQ(r.database.date, db.date);
}

TEST_F(SignatureDatabaseFiles, MissingUnreadableAndOversizedFiles) {
  SignatureLoadResult missing = LoadSignatureDatabase(PathFor("Signature.KVOGuard"));
  EXPECT_EQ(missing.ErrorMessage(),
            "Error 53 (File not found) in procedure GetData From Database");
  EXPECT_TRUE(missing.database.records.empty());

  // Beyond the size limit: refused before anything is allocated for it.
  const std::string big = PathFor("big.KVOGuard");
  std::FILE* f = std::fopen(big.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Seeking to the limit and writing one byte makes the file exactly one byte too large, the
  // smallest size that must be refused.
  ASSERT_EQ(std::fseek(f, static_cast<long>(kSignatureDatabaseMaxBytes), SEEK_SET), 0);
  std::fputc(0, f);
  std::fclose(f);
  SignatureLoadResult oversized = LoadSignatureDatabase(big);
  EXPECT_EQ(oversized.error_number, kSigOutOfMemory);
  EXPECT_TRUE(oversized.database.records.empty());
}

std::string KeyOfValues(const std::string& decimals) {
  return clsCRC().StringChecksum(decimals);
}

TEST_F(SignatureDatabaseFiles, PositionalKey) {
  const std::string zeros(24, '0');
  // A 511-byte file reaches none of the 24 positions, so every one counts as 0, the same as a
  // missing file.
  EXPECT_EQ(PositionalKey(Write("short", std::string(511, '\xFF'))), KeyOfValues(zeros));
  EXPECT_EQ(PositionalKey(PathFor("missing")), KeyOfValues(zeros));

  // 600 bytes: only position 512 lies in the file.
  std::string six_hundred(600, '\x07');
  six_hundred[511] = '\xAB';
  // Position 512 is index 511, whose 0xAB gives "171" in front of 23 zeros.
  EXPECT_EQ(PositionalKey(Write("600", six_hundred)), KeyOfValues("171" + zeros.substr(1)));

  // Every position in the file, the last one exactly at its end.
  std::string full(23000, '\0');
  std::string decimals;
  for (size_t i = 0; i < kPositionalKeyPositions.size(); ++i) {
    // Values stay below 256 and the last one, 253, has three digits, which the shortened case
    // below relies on.
    uint8_t value = static_cast<uint8_t>(i * 11);  // 0, 11, ..., 253
    full[kPositionalKeyPositions[i] - 1] = static_cast<char>(value);
    decimals += std::to_string(value);
  }
  EXPECT_EQ(PositionalKey(Write("full", full)), KeyOfValues(decimals));
  EXPECT_EQ(PositionalKeyOfBytes({reinterpret_cast<const uint8_t*>(full.data()), full.size()}),
            KeyOfValues(decimals));
  // One byte short: the last position counts as 0.
  full.pop_back();
  // Dropping the final byte removes the last position, so its "253" becomes "0" in the key text.
  EXPECT_EQ(PositionalKey(Write("short1", full)),
            KeyOfValues(decimals.substr(0, decimals.size() - 3) + "0"));
}

TEST(FindSignatureRecord, FirstEqualKeyInFileOrder) {
  SignatureDatabase db;
  db.records = {{"A", "", "1F", "", ""}, {"B", "", "2E", "", ""}, {"C", "", "2E", "", ""}};
  // The lookup matches the third field exactly and returns the first index that has it.
  EXPECT_EQ(FindSignatureRecord(db, "2E"), 1u);
  EXPECT_EQ(FindSignatureRecord(db, "1F"), 0u);
  EXPECT_EQ(FindSignatureRecord(db, "2e"), std::nullopt) << "case-sensitive";
  EXPECT_EQ(FindSignatureRecord(db, ""), std::nullopt);
  EXPECT_EQ(FindSignatureRecord(SignatureDatabase{}, "1F"), std::nullopt);
}

}  // namespace
}  // namespace karvo

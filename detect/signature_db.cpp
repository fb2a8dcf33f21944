/*
 * Reads and writes the signature database image and computes the positional key that records are
 * matched by. Parsing walks a byte span with SpanReader, which fails rather than read past the
 * end. Failed stamps an error number and its description onto a result that keeps the records read
 * so far. LoadSignatureDatabase turns the status of a whole-file read into those error numbers
 * before parsing, and serialization writes the same layout back. PositionalKey reads a file's
 * first bytes and hands them to PositionalKeyOfBytes, whose text FindSignatureRecord compares with
 * each record's third field.
 */
#include "detect/signature_db.h"

#include <bit>
#include <limits>

#include "core/file_reader.h"
#include "detect/crc32.h"

namespace karvo {
namespace {

// Each field costs at least its two-byte length, so a record takes at least 10 bytes; this bounds
// how many records the remaining bytes can hold.
constexpr size_t kFieldsPerRecord = 5;
// Five empty fields: the least a record can take.
constexpr size_t kMinRecordBytes = kFieldsPerRecord * 2;

// Codes outside the listed error values, kSigOk included, give an empty description.
std::string_view DescriptionOf(int error_number) {
  switch (error_number) {
    case kSigOutOfMemory: return "Out of memory";
    case kSigBadRecordCount: return "Subscript out of range";
    case kSigFileNotFound: return "File not found";
    case kSigPastEndOfFile: return "Input past end of file";
    case kSigFileAccessError: return "Path/File access error";
    default: return "";
  }
}

// Takes the result by value so the records parsed before the failure stay in it.
SignatureLoadResult Failed(SignatureLoadResult result, int error_number) {
  result.error_number = error_number;
  result.error_description = std::string(DescriptionOf(error_number));
  return result;
}

// Reads from a byte span and never past its end.
class SpanReader {
 public:
  explicit SpanReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t remaining() const { return bytes_.size() - pos_; }
  bool ReadU16(uint16_t& v) {
    if (remaining() < 2) return false;
    v = static_cast<uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool ReadU32(uint32_t& v) {
    if (remaining() < 4) return false;
    v = 0;
    // Builds the value from the last byte down, so the bytes 01 00 00 00 read as 1.
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return true;
  }
  bool ReadU64(uint64_t& v) {
    if (remaining() < 8) return false;
    v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 8;
    return true;
  }
  bool ReadText(std::string& text) {
    uint16_t length = 0;
    if (!ReadU16(length) || remaining() < length) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

void PutU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLittleEndian(Bytes& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::string SignatureLoadResult::ErrorMessage() const {
  if (ok()) return "";
  return "Error " + std::to_string(error_number) + " (" + error_description +
         ") in procedure GetData From Database";
}

SignatureLoadResult ParseSignatureDatabase(std::span<const uint8_t> bytes) {
  SignatureLoadResult result;
  SpanReader in(bytes);
  uint32_t raw_count = 0;
  uint64_t raw_date = 0;
  // Fewer than 12 bytes cannot hold the count and the date, which gives error 62.
  if (!in.ReadU32(raw_count) || !in.ReadU64(raw_date)) {
    return Failed(std::move(result), kSigPastEndOfFile);
  }
  // The eight bytes are taken as the double's bit pattern, not converted.
  result.database.date = std::bit_cast<double>(raw_date);
  // The count is signed in the layout: 0xFFFFFFFF reads as -1 and gives error 9.
  const int32_t count = static_cast<int32_t>(raw_count);
  if (count < 0) return Failed(std::move(result), kSigBadRecordCount);

  // The count comes from the file: size the table by what the bytes can hold.
  size_t can_hold = in.remaining() / kMinRecordBytes;
  size_t wanted = static_cast<size_t>(count);
  // A count of 1,000,000 with 100 bytes left reserves only 10 slots; the loop then fails at the
  // first record that does not fit.
  result.database.records.reserve(wanted < can_hold ? wanted : can_hold);
  for (size_t i = 0; i < wanted; ++i) {
    SignatureRecord r;
    // A record is kept only when all five fields were read; a partly read one is dropped.
    if (!in.ReadText(r.name) || !in.ReadText(r.second_text) ||
        !in.ReadText(r.positional_key) || !in.ReadText(r.field4) ||
        !in.ReadText(r.field5)) {
      return Failed(std::move(result), kSigPastEndOfFile);
    }
    result.database.records.push_back(std::move(r));
  }
  return result;
}

SignatureLoadResult LoadSignatureDatabase(const std::string& path) {
  Bytes bytes;
  switch (ReadWholeFile(path, bytes, kSignatureDatabaseMaxBytes)) {
    case FileStatus::kOk:
      return ParseSignatureDatabase(bytes);
    case FileStatus::kMissing:
      return Failed({}, kSigFileNotFound);
    case FileStatus::kTooLarge:
      return Failed({}, kSigOutOfMemory);
    default:
      // Any other status, such as a failed open or read, becomes error 75.
      return Failed({}, kSigFileAccessError);
  }
}

std::optional<Bytes> SerializeSignatureDatabase(const SignatureDatabase& database) {
  // A count that the reader would take as negative is refused.
  if (database.records.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  Bytes out;
  PutLittleEndian(out, database.records.size(), 4);
  PutLittleEndian(out, std::bit_cast<uint64_t>(database.date), 8);
  for (const SignatureRecord& r : database.records) {
    for (const std::string* field :
         {&r.name, &r.second_text, &r.positional_key, &r.field4, &r.field5}) {
      // A field longer than its uint16 length can state discards the whole image.
      if (field->size() > 0xFFFF) return std::nullopt;
      PutU16(out, static_cast<uint16_t>(field->size()));
      out.insert(out.end(), field->begin(), field->end());
    }
  }
  return out;
}

FileStatus SaveSignatureDatabase(const std::string& path,
                                 const SignatureDatabase& database) {
  std::optional<Bytes> image = SerializeSignatureDatabase(database);
  if (!image) return FileStatus::kWriteFailed;
  return WriteWholeFile(path, *image);
}

std::string PositionalKeyOfBytes(std::span<const uint8_t> head) {
  std::string text;
  // Each byte value takes at most three decimal digits.
  text.reserve(kPositionalKeyPositions.size() * 3);
  for (uint32_t position : kPositionalKeyPositions) {
    // Positions count from 1, so position 512 is head[511]; a position beyond the buffer counts as
    // 0, and a 1,000-byte head gives 0 for position 1024 onward.
    uint8_t value = position <= head.size() ? head[position - 1] : 0;
    text += std::to_string(value);
  }
  return clsCRC().StringChecksum(text);
}

std::string PositionalKey(const std::string& path) {
  // Only the bytes up to the last position matter; whatever could not be read
  // counts as 0, like a position past the end.
  Bytes head;
  // The positions rise, so the last one is the farthest byte needed, and at most 23,000 bytes are
  // read.
  ReadFilePrefix(path, kPositionalKeyPositions.back(), head);
  return PositionalKeyOfBytes(head);
}

std::optional<size_t> FindSignatureRecord(const SignatureDatabase& database,
                                          std::string_view key) {
  // The scan compares the text exactly and the first match wins.
  for (size_t i = 0; i < database.records.size(); ++i) {
    if (database.records[i].positional_key == key) return i;
  }
  return std::nullopt;
}

}  // namespace karvo

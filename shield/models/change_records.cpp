/*
 * Turns change-buffer bytes into ChangeRecord values and back: ParseChangeRecords follows the next
 * offsets, reads each little-endian header and UTF-16 name, and converts the name to UTF-8, while
 * BuildChangeRecords writes the same layout with each record padded to 4 bytes. Neither keeps
 * state.
 */
#include "shield/models/change_records.h"

#include "core/utf8.h"

namespace karvo {
namespace {

constexpr size_t kHeaderBytes = 12;

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<ChangeRecord> ParseChangeRecords(std::span<const uint8_t> buffer) {
  std::vector<ChangeRecord> records;
  size_t at = 0;
  // The size test comes first so that buffer.size() - kHeaderBytes cannot wrap; a buffer of 0 to
  // 11 bytes gives no records.
  while (buffer.size() >= kHeaderBytes && at <= buffer.size() - kHeaderBytes) {
    const uint32_t next = ReadU32(buffer, at);
    const uint32_t action = ReadU32(buffer, at + 4);
    const uint32_t name_bytes = ReadU32(buffer, at + 8);
    const size_t name_at = at + kHeaderBytes;
    // Here name_at is at most buffer.size(), so the subtraction cannot wrap; a name that would
    // reach past the buffer ends the walk, and the records before it are kept.
    if (name_bytes > buffer.size() - name_at) break;
    // An odd byte count drops its last byte: 7 name bytes give 3 UTF-16 units.
    std::u16string name(name_bytes / 2, u'\0');
    for (size_t i = 0; i < name.size(); ++i)
      name[i] = static_cast<char16_t>(buffer[name_at + 2 * i] | buffer[name_at + 2 * i + 1] << 8);
    records.push_back({action, Utf16ToUtf8(name)});
    if (next == 0) break;
    // The next record lies after this one's name and inside the buffer;
    // anything else is not a record the system wrote. (Windows puts records
    // on 4-byte boundaries, Wine does not: no alignment is asked for.)
    if (next < kHeaderBytes + name_bytes || next > buffer.size() - at) break;
    at += next;
  }
  return records;
}

std::vector<uint8_t> BuildChangeRecords(const std::vector<ChangeRecord>& records) {
  std::vector<uint8_t> out;
  for (size_t r = 0; r < records.size(); ++r) {
    const std::u16string name = Utf8ToUtf16(records[r].name);
    const size_t size = kHeaderBytes + 2 * name.size();
    // Example: a three-unit name gives 12 + 6 = 18 bytes, padded to 20 with two zero bytes; the
    // last record is padded too, though its next offset is 0.
    const size_t padded = (size + 3) / 4 * 4;
    PutU32(out, r + 1 < records.size() ? static_cast<uint32_t>(padded) : 0);
    PutU32(out, records[r].action);
    PutU32(out, static_cast<uint32_t>(2 * name.size()));
    for (char16_t c : name) {
      out.push_back(static_cast<uint8_t>(c & 0xFF));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.resize(out.size() + (padded - size), 0);
  }
  return out;
}

}  // namespace karvo

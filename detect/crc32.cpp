#include "detect/crc32.h"

#include <array>

#include "core/checksum_text.h"
#include "core/file_bytes.h"

namespace karvo {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32Update(uint32_t reg, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) reg = (reg >> 8) ^ kTable[(reg ^ data[i]) & 0xFF];
  return reg;
}

std::string clsCRC::StringChecksum(std::string_view text) const {
  if (text.empty()) return "";
  auto bytes = reinterpret_cast<const uint8_t*>(text.data());
  return ChecksumText(Crc32Of({bytes, text.size()}));
}

std::string clsCRC::FileChecksum(const std::string& path) const {
  Bytes content;
  if (ReadWholeFile(path, content) != FileStatus::kOk || content.empty()) return "0";
  return ChecksumText(Crc32Of(content));
}

int32_t clsCRC2::AddBytes(std::span<const uint8_t> bytes) {
  reg_ = Crc32Update(reg_, bytes.data(), bytes.size());
  return Value();
}

std::optional<int32_t> clsCRC2::CalculateFile(const std::string& path) {
  Bytes content;
  if (ReadWholeFile(path, content) != FileStatus::kOk || content.empty())
    return std::nullopt;
  return CalculateBytes(content);
}

}  // namespace karvo

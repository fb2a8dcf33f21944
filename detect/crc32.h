// CRC-32 (ISO-HDLC / IEEE 802.3, the checksum of zlib and ZIP): reflected
// polynomial EDB88320, register started at FFFFFFFF, result complemented.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace karvo {

// Runs `size` bytes through a raw CRC register (no pre- or post-inversion).
uint32_t Crc32Update(uint32_t reg, const uint8_t* data, size_t size);

// The complete CRC-32 of a buffer (Crc32Of("123456789") == 0xCBF43926).
inline uint32_t Crc32Of(std::span<const uint8_t> bytes) {
  return ~Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
}

// Text and file checksums in the program's hexadecimal text form.
class clsCRC {
 public:
  // CRC-32 of the text's single-byte characters; "" for an empty text.
  std::string StringChecksum(std::string_view text) const;
  // CRC-32 of the whole file; "0" for a missing, unreadable or empty file.
  std::string FileChecksum(const std::string& path) const;
};

// Byte-array and file checksums as numbers, with a running register.
class clsCRC2 {
 public:
  void Clear() { reg_ = 0xFFFFFFFFu; }

  bool Algorithm() const { return algorithm_; }
  // Stores true for any non-zero value, then clears the register. It does
  // not change the computation.
  void SetAlgorithm(long value) {
    algorithm_ = value != 0;
    Clear();
  }

  // The register complemented, as a signed 32-bit number.
  int32_t Value() const { return static_cast<int32_t>(~reg_); }
  void SetValue(int32_t value) { reg_ = static_cast<uint32_t>(value); }

  // Runs the bytes through the register and returns Value().
  int32_t AddBytes(std::span<const uint8_t> bytes);
  int32_t CalculateBytes(std::span<const uint8_t> bytes) {
    Clear();
    return AddBytes(bytes);
  }
  // Nothing for a missing, unreadable or empty file.
  std::optional<int32_t> CalculateFile(const std::string& path);

 private:
  uint32_t reg_ = 0xFFFFFFFFu;
  bool algorithm_ = false;
};

}  // namespace karvo

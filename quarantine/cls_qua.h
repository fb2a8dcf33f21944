// Quarantine container codec.
//
// A quarantined file is kept as a static Huffman coding of its bytes in a
// self-describing container, so it can neither run nor open in its owner
// program, yet comes back byte for byte. Two forms exist (little-endian):
//
//   "HE3\r" coded:  checksum (XOR of the plain bytes, 1), plain length (4),
//                   N (2), N pairs (byte value, code length 1..255) in
//                   ascending order of value, the code bits of those values,
//                   then the data bits, starting on a fresh byte.
//   "HE0\r" stored: the plain bytes unchanged.
//
// Bits fill each byte from bit 0 upwards; a code's first bit is the one
// nearest the root of the code tree. The encoder is deterministic (its tie
// rules fix every code), so a file always gives the same container.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/file_bytes.h"

namespace karvo {

enum class QuaStatus {
  kStored,               // "HE0" container: the header was dropped
  kOk,                   // "HE3" container decoded, checksum sound
  kIdentificationError,  // not a container; buffer left unchanged
  kChecksumError,        // decoded in full, but the checksum does not match
  kCorrupt,              // damaged "HE3" container; buffer left unchanged
};

// The error object-defined errors are reported with.
inline constexpr int32_t kQuaErrorNumber = -2147221504;
inline constexpr char kQuaIdentificationSource[] = "KARVODecode()";
inline constexpr char kQuaIdentificationDescription[] =
    "The data either was not compressed with HE3 or is corrupt "
    "(identification string not found)";
inline constexpr char kQuaChecksumSource[] = "KARVO Worm Cleaner";
inline constexpr char kQuaChecksumDescription[] =
    "The data might be corrupted (checksum did not match expected value)";
inline constexpr char kQuaCorruptDescription[] =
    "The data is corrupt (damaged code table or coded data)";

struct QuaError {
  int32_t number = 0;  // 0: the last decode raised no error
  std::string source;
  std::string description;
};

class ClsQua {
 public:
  // Removes an existing destination before it is rewritten. The default
  // clears the read-only permission and deletes the file.
  using FileRemover = std::function<void(const std::string& path)>;

  ClsQua();
  explicit ClsQua(FileRemover remover);

  static void DefaultRemoveFile(const std::string& path);

  // Replaces `buffer` by its container. Data that coding would not shrink
  // (and data of 4 GiB or more, whose length the header cannot hold) is
  // stored in the "HE0" form.
  void EncodeByte(Bytes& buffer) const;

  // Replaces the container in `buffer` by its plain data. On kChecksumError
  // the decoded data is still returned in full; on kIdentificationError and
  // kCorrupt the buffer is left unchanged. LastError() tells the details.
  // A coded container is corrupt when its table or bits are damaged or cut
  // short, when its plain length is 0 (never written) or larger than its
  // data bits can code. The plain data is allocated only after that check,
  // so it is at most 8 times the container; only a failing allocation of it
  // throws (std::bad_alloc or std::length_error).
  QuaStatus DecodeByte(Bytes& buffer);

  // Whole-file forms. Both return false and write nothing when the source
  // is missing, empty or unreadable. DecodeFile copies a file that is not a
  // container unchanged, but refuses (false, nothing written) a container
  // that is damaged or fails its checksum, so a corrupted file is never
  // restored as if it were sound. An existing destination is removed first
  // and the one written holds exactly the new data.
  bool EncodeFile(const std::string& src, const std::string& dst);
  bool DecodeFile(const std::string& src, const std::string& dst);

  const QuaError& LastError() const { return last_error_; }
  void SetFileRemover(FileRemover remover);

 private:
  bool WriteDestination(const std::string& dst, const Bytes& data);

  FileRemover remover_;
  QuaError last_error_;
};

}  // namespace karvo

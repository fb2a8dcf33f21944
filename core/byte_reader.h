// Bounded random-access reads over a file or a memory buffer.
//
// API:
//   ByteReader::Size()                 number of bytes of the input
//   ByteReader::ReadAt(off, out, n)    copies exactly n bytes at off, or fails
//   ByteReader::U16(off) / U32(off)    little-endian numbers, or nothing
//   MemoryByteReader(bytes)            over a buffer the caller keeps alive
//   FileByteReader(path)               over a regular file (IsOpen() tells)
//   OpenFileByteReader(file)           over a file the caller holds open
//
// Every read is checked against the bytes that remain before anything is
// copied, so parsers built on a reader cannot read outside their input and
// never need the whole file in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/file_system.h"

namespace karvo {

class ByteReader {
 public:
  virtual ~ByteReader() = default;

  virtual uint64_t Size() const = 0;

  // False (and `out` unspecified) when [offset, offset + n) is not inside
  // the input or the underlying read fails.
  bool ReadAt(uint64_t offset, void* out, size_t n) const {
    uint64_t size = Size();
    if (offset > size || n > size - offset) return false;
    return n == 0 || DoRead(offset, out, n);
  }

  std::optional<uint16_t> U16(uint64_t offset) const;
  std::optional<uint32_t> U32(uint64_t offset) const;

 protected:
  // Called with a range already known to lie inside the input.
  virtual bool DoRead(uint64_t offset, void* out, size_t n) const = 0;
};

class MemoryByteReader final : public ByteReader {
 public:
  explicit MemoryByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }

 protected:
  bool DoRead(uint64_t offset, void* out, size_t n) const override;

 private:
  std::span<const uint8_t> bytes_;
};

// Over a regular file named by a UTF-8 path (core/file_system.h); the size
// is the one measured when it was opened.
class FileByteReader final : public ByteReader {
 public:
  explicit FileByteReader(const std::string& path);

  bool IsOpen() const { return file_.is_open(); }
  uint64_t Size() const override { return file_.size(); }

 protected:
  bool DoRead(uint64_t offset, void* out, size_t n) const override;

 private:
  ReadOnlyFile file_;
};

// Over a file the caller holds open (and keeps open while the reader is
// used), so a file read front to back can be looked at again without a
// second open. On Windows a positioned read moves the file's position:
// the caller reads front to back before, not in between.
class OpenFileByteReader final : public ByteReader {
 public:
  explicit OpenFileByteReader(const ReadOnlyFile& file) : file_(file) {}
  uint64_t Size() const override { return file_.size(); }

 protected:
  bool DoRead(uint64_t offset, void* out, size_t n) const override;

 private:
  const ReadOnlyFile& file_;
};

}  // namespace karvo

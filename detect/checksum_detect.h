// Detection by sampled checksums and by icon: the answer-only entry point.
//
// API:
//   DetectByChecksum(path, work_folder)            with the loaded tables
//   DetectByChecksum(tables, path, options)        with given tables/hooks
//   DetectByChecksum(tables, file, options, path)  over a file or memory reader
//
// Result: a name of the signature table; or "<family>.Variant" when only the
// first icon matched a known family; or "" for a clean file. Steps:
//   1. A file that does not begin with "MZ" is clean; nothing else is read.
//   2. Keys of the 200 bytes at positions 4000, 4250 and 4500, each taken
//      only when the one before occurs in its list's text; the row whose
//      three keys equal them names the file.
//   3. Else the icon key; a family whose icon key equals it gives
//      "<family>.Variant" - dropped again when the file has more than one
//      icon, unless the family is an Apel or Cyrax one.
// Nothing is listed, counted, warned, logged or ended here; the only side
// effect is the icon picture file (unless the key is taken in memory), which
// is removed again. A caller that
// also ends the file's processes (the "and kill" entry point) does so only
// when the result is not empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/byte_reader.h"
#include "detect/checksum_tables.h"

namespace karvo {

inline constexpr int64_t kSampleLastIndex = 199;  // 200 bytes a sample
inline constexpr int64_t kSamplePositionA = 4000;
inline constexpr int64_t kSamplePositionB = 4250;
inline constexpr int64_t kSamplePositionC = 4500;
inline constexpr const char* kVariantSuffix = ".Variant";

// How the built-in icon key is taken: through the picture file in the work
// folder (the program's own way), or over the picture's bytes in memory -
// the same key, with no file written and no shared file name.
enum class IconKeyWay { kPictureFile, kInMemory };

struct ChecksumDetectOptions {
  std::string work_folder;  // where the icon picture is written
  IconKeyWay icon_key_way = IconKeyWay::kPictureFile;
  // Replace the built-in icon reading, e.g. by the system's; each is given
  // the file's path. When empty, the icon key is taken as icon_key_way says
  // and the icons are counted from the file's bytes.
  std::function<std::string(const std::string& path)> icon_checksum;
  std::function<int(const std::string& path)> count_icons;
};

// The decision itself, over the bytes `file` reads. `path` names the file
// for the hooks and the picture file; it need not exist when neither is used.
std::string DetectByChecksum(const ChecksumTables& tables, const ByteReader& file,
                             const ChecksumDetectOptions& options,
                             const std::string& path = {});

// A file that cannot be opened is clean.
std::string DetectByChecksum(const ChecksumTables& tables, const std::string& path,
                             const ChecksumDetectOptions& options);

std::string DetectByChecksum(const std::string& path, const std::string& work_folder);

}  // namespace karvo

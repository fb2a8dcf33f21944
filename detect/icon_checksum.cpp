#include "detect/icon_checksum.h"

#include <cstdint>
#include <vector>

#include "core/file_bytes.h"
#include "detect/pe_icon.h"
#include "detect/sample_key.h"

namespace karvo {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Clears a read-only attribute first: the picture must not outlive the test.
void RemovePictureFile(const std::string& path) { RemoveFile(path, /*clear_read_only=*/true); }

// The picture file's bytes; nothing when the file has no drawable icon.
std::optional<std::vector<uint8_t>> PictureBytes(const ByteReader& input) {
  std::optional<IconPicture> picture = DrawFirstIcon(input);
  if (!picture) return std::nullopt;
  return EncodeBmp(*picture);
}

// The key covers the whole picture plus one zero byte past its end, which
// adds nothing to the sum.
std::string WholePictureKey(const ByteReader& picture) {
  const uint64_t length = picture.Size();
  if (length == 0 || length > INT32_MAX) return {};
  return SampleSquareSum(picture, static_cast<int64_t>(length), 0);
}

}  // namespace

std::optional<IconPicture> DrawFirstIcon(const ByteReader& input) {
  for (int side : {kSmallIconSide, kLargeIconSide}) {
    std::optional<IconImage> image = LoadFirstIconImage(input, side);
    if (!image) continue;
    IconPicture picture;
    DrawIconImage(*image, side, picture);
    return picture;
  }
  return std::nullopt;
}

std::string IconPicturePath(const std::string& path, const std::string& work_folder) {
  size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  std::string picture = work_folder;
  if (picture.empty() || !IsSeparator(picture.back())) {
#ifdef _WIN32
    picture += '\\';
#else
    picture += '/';
#endif
  }
  picture.append(path, cut, std::string::npos);
  picture += ".tmp";
  return picture;
}

std::string IconChecksum(const std::string& path, const std::string& work_folder) {
  if (work_folder.empty()) return {};
  FileByteReader file(path);
  if (!file.IsOpen()) return {};
  return IconChecksum(file, path, work_folder);
}

std::string IconChecksum(const ByteReader& input, const std::string& path,
                         const std::string& work_folder) {
  if (work_folder.empty()) return {};
  std::optional<std::vector<uint8_t>> bytes = PictureBytes(input);
  if (!bytes) return {};
  const std::string picture_path = IconPicturePath(path, work_folder);
  std::string key;
  if (WriteWholeFile(picture_path, *bytes) == FileStatus::kOk) {
    // The key is read back from the saved file; the reader is closed again
    // before the file is deleted (an open file cannot be on Windows).
    FileByteReader picture(picture_path);
    if (picture.IsOpen()) key = WholePictureKey(picture);
  }
  RemovePictureFile(picture_path);
  return key;
}

std::string IconChecksumInMemory(const ByteReader& input) {
  std::optional<std::vector<uint8_t>> bytes = PictureBytes(input);
  return bytes ? WholePictureKey(MemoryByteReader(*bytes)) : std::string();
}

}  // namespace karvo

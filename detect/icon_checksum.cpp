#include "detect/icon_checksum.h"

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#endif

#include "core/file_bytes.h"
#include "detect/pe_icon.h"
#include "detect/sample_key.h"

namespace karvo {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Clears a read-only attribute first: the picture must not outlive the test.
void RemovePictureFile(const std::string& path) {
#ifdef _WIN32
  _chmod(path.c_str(), _S_IREAD | _S_IWRITE);
#endif
  std::remove(path.c_str());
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
  std::optional<IconPicture> picture;
  {
    FileByteReader file(path);
    if (!file.IsOpen()) return {};
    picture = DrawFirstIcon(file);
  }
  if (!picture) return {};
  const std::string picture_path = IconPicturePath(path, work_folder);
  std::string key;
  if (WriteWholeFile(picture_path, EncodeBmp(*picture)) == FileStatus::kOk) {
    std::optional<uint64_t> length = FileLength(picture_path);
    // The key covers the whole file plus one zero byte past its end, which
    // adds nothing to the sum.
    if (length && *length > 0 && *length <= INT32_MAX) {
      key = SampleSquareSum(picture_path, static_cast<int64_t>(*length), 0);
    }
  }
  RemovePictureFile(picture_path);
  return key;
}

}  // namespace karvo

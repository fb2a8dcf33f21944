// Reads arbitrary bytes as a PE file's icons (resource tree, group icon,
// picked image, drawing) and as a bare icon image: damaged input must give
// "no icon" or a picture, never a bad access or a huge allocation.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/byte_reader.h"
#include "detect/icon_checksum.h"
#include "detect/icon_image.h"
#include "detect/icon_picture.h"
#include "detect/pe_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const karvo::MemoryByteReader input(bytes);

  const int icons = karvo::CountGroupIcons(input);
  if (icons < 0 || icons > 2 * 65535) std::abort();

  if (std::optional<karvo::IconPicture> picture = karvo::DrawFirstIcon(input)) {
    if (karvo::EncodeBmp(*picture).size() != 54 + 17 * 76) std::abort();
  }

  if (std::optional<karvo::IconImage> image = karvo::DecodeIconImage(bytes)) {
    if (image->width < 1 || image->width > karvo::kMaxIconSide || image->height < 1 ||
        image->height > karvo::kMaxIconSide) {
      std::abort();
    }
    karvo::IconPicture picture;
    karvo::DrawIconImage(*image, karvo::kLargeIconSide, picture);
  }
  return 0;
}

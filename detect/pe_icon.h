// The icons of a PE file as the system's icon extraction sees them: the
// group icons (RT_GROUP_ICON) and, for a group, the image the system picks
// for a requested size.
//
// API:
//   CountGroupIcons(input) / CountIcons(path)   number of icons of a file
//   ParseGroupIcon(bytes)                       a group icon's directory
//   PickIconEntry(entries, side)                the entry the system picks
//   LoadFirstIconImage(input, side)             first icon's image, decoded
//
// A file that is no well-formed PE (see pe_resources.h) has no icons and a
// count of 0. 16-bit (NE) executables are not read: no icons.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "detect/icon_image.h"

namespace karvo {

inline constexpr int kSmallIconSide = 16;
inline constexpr int kLargeIconSide = 32;
// Colour depth of the display the icon is picked for.
inline constexpr int kDisplayBits = 32;

struct GroupIconEntry {
  int width = 0;   // 256 when the directory says 0
  int height = 0;
  int bits = 0;    // from the bit count, else from the colour count
  uint32_t bytes_in_resource = 0;
  uint16_t id = 0; // RT_ICON resource id
};

// The number of RT_GROUP_ICON resources: what the system reports as the
// number of icons of an executable.
int CountGroupIcons(const ByteReader& input);
int CountIcons(const std::string& path);

// Nothing when the bytes are no group icon directory (reserved 0, type 1)
// or its entries are cut short.
std::optional<std::vector<GroupIconEntry>> ParseGroupIcon(std::span<const uint8_t> bytes);

// The entry whose size is nearest to side x side (on a tie the larger one,
// which the system shrinks rather than enlarges), then of those the deepest
// colour not above the display's (else the shallowest), then the first.
// Nothing for an empty directory.
std::optional<size_t> PickIconEntry(const std::vector<GroupIconEntry>& entries, int side);

// The image the system picks for side x side from the first group icon,
// decoded. Nothing when the file has no group icon, the picked image is
// missing or cannot be decoded (e.g. PNG).
std::optional<IconImage> LoadFirstIconImage(const ByteReader& input, int side);

}  // namespace karvo

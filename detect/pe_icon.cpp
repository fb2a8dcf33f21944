/*
 * Reads the icons of a PE file through PeResources. It counts group icons, parses one group's
 * directory into entries, chooses an entry for a requested side, then loads and decodes that
 * entry's RT_ICON image. LoadFirstIconImage runs these steps in that order, and any failing step
 * ends it with nothing. Both reads are capped, so no buffer grows past a fixed bound.
 */
#include "detect/pe_icon.h"

#include <cstdlib>

#include "detect/pe_resources.h"

namespace karvo {
namespace {

constexpr size_t kGroupHeaderSize = 6;
// With 14-byte entries the group cap is 6 + 65535 * 14 = 917496 bytes. The image cap is 40 + 1024
// + 262144 + 8192 = 271400 bytes.
constexpr size_t kGroupEntrySize = 14;
// 6 + 65535 entries of 14 bytes: every well-formed group directory fits.
constexpr size_t kMaxGroupBytes = kGroupHeaderSize + 65535 * kGroupEntrySize;
// A 256 x 256 image of 32 bits with its mask and a full palette fits.
constexpr size_t kMaxIconImageBytes =
    40 + 256 * 4 + 256 * 256 * 4 + 256 * ((256 + 31) / 32) * 4;

// A colour count of 0 stands for 256 or more. Then 1 or 2 give 1 bit, 3 to 16 give 4 bits, and 17
// to 255 give 8 bits.
int BitsFromColours(int colours) {
  if (colours == 0) return 8;  // 256 colours or more
  if (colours <= 2) return 1;
  if (colours <= 16) return 4;
  return 8;
}

}  // namespace

int CountGroupIcons(const ByteReader& input) {
  std::optional<PeResources> resources = PeResources::Open(input);
  return resources ? static_cast<int>(resources->CountNames(kRtGroupIcon)) : 0;
}

int CountIcons(const std::string& path) {
  FileByteReader file(path);
  return file.IsOpen() ? CountGroupIcons(file) : 0;
}

std::optional<std::vector<GroupIconEntry>> ParseGroupIcon(std::span<const uint8_t> bytes) {
  if (bytes.size() < kGroupHeaderSize) return std::nullopt;
  auto u16 = [&bytes](size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  };
  auto u32 = [&u16](size_t at) {
    return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16);
  };
  if (u16(0) != 0 || u16(2) != 1) return std::nullopt;
  const size_t count = u16(4);
  // The size is at least 6 here, so the subtraction cannot wrap. Bytes past the last entry are
  // allowed, and a count of 0 gives an empty list rather than nothing.
  if (count * kGroupEntrySize > bytes.size() - kGroupHeaderSize) return std::nullopt;
  std::vector<GroupIconEntry> entries;
  entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kGroupHeaderSize + i * kGroupEntrySize;
    GroupIconEntry e;
    e.width = bytes[at] == 0 ? 256 : bytes[at];
    e.height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
    const uint16_t bit_count = u16(at + 6);
    // The bit count at offset 6 wins; only when it is 0 is the depth taken from the colour count
    // at offset 2.
    e.bits = bit_count != 0 ? bit_count : BitsFromColours(bytes[at + 2]);
    e.bytes_in_resource = u32(at + 8);
    e.id = u16(at + 12);
    entries.push_back(e);
  }
  return entries;
}

std::optional<size_t> PickIconEntry(const std::vector<GroupIconEntry>& entries, int side) {
  std::optional<size_t> best;
  auto distance = [side](const GroupIconEntry& e) {
    return std::abs(e.width - side) + std::abs(e.height - side);
  };
  auto better_size = [&](const GroupIconEntry& a, const GroupIconEntry& b) {
    if (distance(a) != distance(b)) return distance(a) < distance(b);
    return a.width + a.height > b.width + b.height;
  };
  auto better_colour = [](const GroupIconEntry& a, const GroupIconEntry& b) {
    const bool a_fits = a.bits <= kDisplayBits;
    const bool b_fits = b.bits <= kDisplayBits;
    if (a_fits != b_fits) return a_fits;
    return a_fits ? a.bits > b.bits : a.bits < b.bits;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!best) {
      best = i;
      continue;
    }
    const GroupIconEntry& e = entries[i];
    const GroupIconEntry& b = entries[*best];
    // A later entry replaces the best only when strictly better by size, or equal by size and
    // strictly better by colour. A full tie therefore keeps the earlier entry. For side 32, a
    // 16x16 and a 48x48 image are both 32 away, and 48x48 wins. Of 8-bit and 32-bit images, the
    // 32-bit one wins; a 64-bit image loses to both because it exceeds the display.
    if (better_size(e, b) ||
        (!better_size(b, e) && better_colour(e, b))) {
      best = i;
    }
  }
  return best;
}

std::optional<IconImage> LoadFirstIconImage(const ByteReader& input, int side) {
  std::optional<PeResources> resources = PeResources::Open(input);
  if (!resources) return std::nullopt;
  std::optional<PeResource> group = resources->ByIndex(kRtGroupIcon, 0);
  std::vector<uint8_t> bytes;
  if (!group || !resources->Read(*group, kMaxGroupBytes, bytes)) return std::nullopt;
  std::optional<std::vector<GroupIconEntry>> entries = ParseGroupIcon(bytes);
  if (!entries) return std::nullopt;
  std::optional<size_t> pick = PickIconEntry(*entries, side);
  if (!pick) return std::nullopt;
  std::optional<PeResource> image = resources->ById(kRtIcon, (*entries)[*pick].id);
  if (!image) return std::nullopt;
  // Only the part an icon of at most 256 x 256 can use is read: a resource
  // that claims more is cut, which leaves its image decodable or not.
  PeResource head = *image;
  if (head.size > kMaxIconImageBytes) head.size = static_cast<uint32_t>(kMaxIconImageBytes);
  if (!resources->Read(head, kMaxIconImageBytes, bytes)) return std::nullopt;
  return DecodeIconImage(bytes);
}

}  // namespace karvo

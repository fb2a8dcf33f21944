// PE icon reading: resource tree, group icons, the picked image, drawing,
// the saved picture and its key, and damaged files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/byte_reader.h"
#include "detect/icon_checksum.h"
#include "detect/icon_picture.h"
#include "detect/pe_icon.h"
#include "detect/pe_resources.h"
#include "detect/sample_key.h"
#include "tests/portable/pe_fixture.h"
#include "tests/portable/scratch_files.h"

namespace karvo {
namespace {

using namespace fixture;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// Lets gtest print a mismatching colour as (r,g,b).
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
// The picture stores red, green, blue in that order, as the BMP test below confirms from the other
// side.
Rgb At(const IconPicture& p, int x, int y) {
  const uint8_t* d = p.At(x, y);
  return {d[0], d[1], d[2]};
}
// The picture's fill outside the icon, and what shows through where the mask is set over black.
constexpr Rgb kWhite{255, 255, 255};

// Yields nullopt when no icon could be drawn.
std::optional<IconPicture> Draw(const Bytes& file) {
  MemoryByteReader input(file);
  return DrawFirstIcon(input);
}
int Count(const Bytes& file) {
  MemoryByteReader input(file);
  return CountGroupIcons(input);
}


// ---------------------------------------------------------------- drawing

struct Probe {
  int x, y;
  Rgb colour;
};
struct DrawCase {
  const char* what;
  Dib dib;
  std::vector<Probe> probes;
};

// Pixels probed: (0,0) opaque; (1,0) masked black: background shows;
// (2,0) masked colour: background inverted; (0,15) bottom row; (20,5) and
// (0,16) lie outside the 16 x 16 icon.
std::vector<DrawCase> DrawCases() {
  // The AND bit is set only at (1,0) and (2,0) on the top row.
  auto mask = [](int x, int y) { return y == 0 && (x == 1 || x == 2); };
  std::vector<DrawCase> cases;
  {
    // Index 1 marks the top row except (1,0). At (2,0) the mask inverts the colour: 0xFF - 0x30 =
    // 0xCF, 0xFF - 0x80 = 0x7F, 0xFF - 0xC0 = 0x3F.
    Dib d;
    d.bits = 1;
    d.palette = {0x000000, 0x3080C0};
    d.pixel = [](int x, int y) { return static_cast<uint32_t>((y == 0 && x != 1) ? 1 : 0); };
    d.transparent = mask;
    cases.push_back({"1 bit", d,
                     {{0, 0, {0x30, 0x80, 0xC0}}, {1, 0, kWhite}, {2, 0, {0xCF, 0x7F, 0x3F}},
                      {0, 15, {0, 0, 0}}, {20, 5, kWhite}, {0, 16, kWhite}}});
  }
  for (int bits : {4, 8}) {
    Dib d;
    d.bits = bits;
    d.palette = {0x000000, 0x102030, 0xFF0000, 0x00FF00};
    // At (2,0) palette red 0xFF0000 is masked and inverts to (0,255,255); the bottom row uses
    // index 3, which is green.
    d.pixel = [](int x, int y) {
      if (y == 15) return 3u;
      if (y == 0 && x == 0) return 1u;
      if (y == 0 && x == 2) return 2u;
      return 0u;
    };
    d.transparent = mask;
    cases.push_back({bits == 4 ? "4 bits" : "8 bits", d,
                     {{0, 0, {0x10, 0x20, 0x30}}, {1, 0, kWhite}, {2, 0, {0, 255, 255}},
                      {0, 15, {0, 255, 0}}, {5, 5, {0, 0, 0}}, {20, 5, kWhite}}});
  }
  {
    Dib d;
    d.bits = 8;
    d.palette = {0x000000, 0x102030};  // two colours used; index 9 is beyond
    // Index 9 lies past the two-entry palette and is expected to draw as black.
    d.pixel = [](int x, int) { return x == 0 ? 1u : 9u; };
    cases.push_back({"8 bits, index beyond the palette", d,
                     {{0, 0, {0x10, 0x20, 0x30}}, {1, 0, {0, 0, 0}}}});
  }
  {
    Dib d;
    d.bits = 16;
    // A full 5-bit channel is expected as 255. The 0x080808 at (2,0) keeps 1 in each channel,
    // which shows as 8 and inverts under the mask to 247.
    d.pixel = [](int x, int y) {
      if (y == 15) return 0x0000F8u;
      return x == 0 ? 0xF80000u : (x == 2 ? 0x080808u : 0u);
    };
    d.transparent = mask;
    cases.push_back({"16 bits", d,
                     {{0, 0, {255, 0, 0}}, {1, 0, kWhite}, {2, 0, {247, 247, 247}},
                      {0, 15, {0, 0, 255}}}});
  }
  {
    Dib d;
    d.bits = 24;
    d.pixel = [](int x, int y) {
      if (y == 15) return 0x0A0B0Cu;
      // Blue 0x0000FF at (2,0) inverts to (255,255,0), and zero pixels away from the mask stay
      // black.
      return x == 0 ? 0x112233u : (x == 2 ? 0x0000FFu : 0u);
    };
    d.transparent = mask;
    cases.push_back({"24 bits", d,
                     {{0, 0, {0x11, 0x22, 0x33}}, {1, 0, kWhite}, {2, 0, {255, 255, 0}},
                      {0, 15, {10, 11, 12}}, {15, 14, {0, 0, 0}}, {16, 0, kWhite}}});
  }
  {
    Dib d;
    d.bits = 32;
    // With alpha present the mask is not used: (0,0) has alpha 0xFF and stays opaque; (1,0) has
    // alpha 0 and shows white; 0x80FF0000 over white keeps red at 255 and brings green and blue to
    // 127.
    d.pixel = [](int x, int y) {
      if (y == 15) return 0xFF0A0B0Cu;
      return x == 0 ? 0xFF112233u : (x == 2 ? 0x80FF0000u : 0u);
    };
    d.transparent = [](int x, int y) { return y == 0 && x == 0; };  // ignored
    cases.push_back({"32 bits with alpha", d,
                     {{0, 0, {0x11, 0x22, 0x33}}, {1, 0, kWhite}, {2, 0, {255, 127, 127}},
                      {0, 15, {10, 11, 12}}}});
  }
  {
    Dib d;
    d.bits = 32;
    // Every alpha byte is zero here, so the mask decides instead: the unmasked (3,0) shows black
    // rather than the background.
    d.pixel = [](int x, int) { return x == 0 ? 0x00112233u : 0u; };
    d.transparent = mask;
    cases.push_back({"32 bits without alpha: drawn by mask", d,
                     {{0, 0, {0x11, 0x22, 0x33}}, {1, 0, kWhite}, {3, 0, {0, 0, 0}}}});
  }
  {
    Dib d;
    d.pixel = [](int, int) { return 0x445566u; };
    // Without mask rows the image is drawn fully opaque.
    d.with_mask = false;
    cases.push_back({"mask missing: opaque", d, {{0, 0, {0x44, 0x55, 0x66}}, {20, 0, kWhite}}});
  }
  return cases;
}

// Each case is built into its own single-icon PE and checked at its probes.
TEST(PeIcon, DrawsEachImageFormatAsTheSystemDoes) {
  for (const DrawCase& c : DrawCases()) {
    std::optional<IconPicture> picture = Draw(SingleIconPe(c.dib.Encode()).bytes);
    ASSERT_TRUE(picture.has_value()) << c.what;
    for (const Probe& p : c.probes) {
      EXPECT_EQ(At(*picture, p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
    }
  }
}

TEST(PeIcon, LargerImageIsShrunkToTheSmallSize) {
  Dib big;
  big.width = big.height = 32;
  // Red is x * 8 and green is y * 8. Picture (3,5) shows source (6,10), and (15,15) shows 240 from
  // source (30,30), not an average of neighbours; the shrunk image ends at column 16.
  big.pixel = [](int x, int y) { return static_cast<uint32_t>((x * 8) << 16 | (y * 8) << 8); };
  // The directory states 32 x 32, so the picker sees only a large entry.
  PeFile pe = BuildIconPe({GroupIcon{1, {IconEntry{1, big.Encode(), 32, 32}}}});
  std::optional<IconPicture> picture = Draw(pe.bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(At(*picture, 3, 5), (Rgb{48, 80, 0}));    // source pixel (6, 10)
  EXPECT_EQ(At(*picture, 15, 15), (Rgb{240, 240, 0}));
  EXPECT_EQ(At(*picture, 16, 0), kWhite);
}

TEST(PeIcon, SmallImageIsPreferredAndPngFallsBackToTheLargeOne) {
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  // With a drawable 16 x 16 entry, that one is drawn and (24,16) stays white.
  const IconEntry large{1, SolidIcon(0x0000FF, 32), 32, 32};
  PeFile both = BuildIconPe({GroupIcon{1, {large, IconEntry{2, SolidIcon(0xFF0000), 16, 16}}}});
  std::optional<IconPicture> picture = Draw(both.bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(At(*picture, 0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(*picture, 24, 16), kWhite);

  // A PNG small image cannot be drawn: the large one is, at 32 x 32, cut to
  // the picture.
  PeFile png_small = BuildIconPe({GroupIcon{1, {large, IconEntry{2, png, 16, 16}}}});
  picture = Draw(png_small.bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(At(*picture, 24, 16), (Rgb{0, 0, 255}));

  // A group whose only image is PNG data cannot be drawn at all.
  EXPECT_FALSE(Draw(BuildIconPe({GroupIcon{1, {IconEntry{1, png}}}}).bytes));
}

// PickIconEntry returns an index into the entries, or nullopt. Sizes nearer the side win first, a
// tie in distance goes to the larger size, then the deepest colour not above the display's; among
// equal entries the first is kept.
TEST(PeIcon, PicksTheEntryForTheSize) {
  struct Case {
    const char* what;
    std::vector<GroupIconEntry> entries;  // width, height, bits
    int side;
    std::optional<size_t> pick;
  };
  auto e = [](int w, int h, int bits) { return GroupIconEntry{w, h, bits, 0, 0}; };
  const std::vector<Case> cases = {
      {"exact size", {e(32, 32, 32), e(16, 16, 32)}, 16, 1},
      {"exact size, large", {e(32, 32, 32), e(16, 16, 32)}, 32, 0},
      {"deepest colour of the size", {e(16, 16, 8), e(16, 16, 32), e(16, 16, 4)}, 16, 1},
      {"nearest size", {e(48, 48, 32), e(24, 24, 32)}, 16, 1},
      {"tie: the larger one", {e(8, 8, 32), e(24, 24, 32)}, 16, 1},
      {"256 beats nothing nearer", {e(256, 256, 32), e(32, 32, 4)}, 16, 1},
      {"deeper than the display loses", {e(16, 16, 48), e(16, 16, 8)}, 16, 1},
      {"equal entries: the first", {e(16, 16, 32), e(16, 16, 32)}, 16, 0},
      {"empty group", {}, 16, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PickIconEntry(c.entries, c.side), c.pick) << c.what;
}

// BuildPe sorts the ids, so group 2 (blue) comes first even though it is listed second.
TEST(PeIcon, FirstGroupInDirectoryOrderIsDrawn) {
  // Ids are listed in ascending order: group 2 comes before group 5.
  PeFile pe = BuildIconPe({GroupIcon{5, {IconEntry{1, SolidIcon(0xFF0000)}}},
                           GroupIcon{2, {IconEntry{2, SolidIcon(0x0000FF)}}}});
  std::optional<IconPicture> picture = Draw(pe.bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(At(*picture, 0, 0), (Rgb{0, 0, 255}));
}

TEST(PeIcon, CountsGroupIcons) {
  auto groups = [](int n) {
    std::vector<GroupIcon> list;
    for (int i = 1; i <= n; ++i) {
      const auto id = static_cast<uint16_t>(i);
      list.push_back(GroupIcon{id, {IconEntry{id, SolidIcon(0x808080)}}});
    }
    return list;
  };
  EXPECT_EQ(Count(BuildIconPe(groups(1)).bytes), 1);
  EXPECT_EQ(Count(BuildIconPe(groups(3)).bytes), 3);
  EXPECT_EQ(Count(BuildIconPe(groups(2), /*pe32plus=*/true).bytes), 2);
  EXPECT_TRUE(Draw(BuildIconPe(groups(2), /*pe32plus=*/true).bytes));
  // Only a type-16 resource, and no group icon.
  EXPECT_EQ(Count(BuildPe({Resource{16, 1, Bytes(64, 1)}}).bytes), 0);  // version info only
  EXPECT_EQ(Count(Bytes{'M', 'Z'}), 0);

  // CountIcons works from a path, and a file that does not exist counts 0.
  TempFile file(BuildIconPe(groups(3)).bytes);
  EXPECT_EQ(CountIcons(file.path), 3);
  EXPECT_EQ(CountIcons(TempPath("missing")), 0);
}

// ------------------------------------------------------------ damaged PEs

struct Damage {
  const char* what;
  std::function<void(PeFile&)> apply;
  // Damage to the headers or the tree hides the group resource completely, giving 0; damage inside
  // its data still counts it, giving 1.
  int count;  // group icons still counted (the resource itself is intact)
};

std::vector<Damage> Damages() {
  // The offset is a PeFile field plus delta, taken after the build. The delta 0x3C - 0x40 wraps as
  // a size_t, but the unsigned sum still reaches e_lfanew at 0x3C.
  auto u16 = [](size_t PeFile::*field, size_t delta, uint32_t v) {
    return [=](PeFile& pe) { Put16(pe.bytes, pe.*field + delta, v); };
  };
  auto u32 = [](size_t PeFile::*field, size_t delta, uint32_t v) {
    return [=](PeFile& pe) { Put32(pe.bytes, pe.*field + delta, v); };
  };
  // Offsets into group 1's data: 2 is the type, 4 the count, and 6 + 12 the first entry's id.
  auto group = [](size_t delta, uint32_t v, bool wide) {
    return [=](PeFile& pe) {
      const size_t at = pe.data.at({kTypeGroupIcon, 1}) + delta;
      wide ? Put32(pe.bytes, at, v) : Put16(pe.bytes, at, v);
    };
  };
  // Offsets into image 1's header: 0 biSize, 8 height, 14 bit count, 16 compression, 32 colours
  // used.
  auto image = [](size_t delta, uint32_t v) {
    return [=](PeFile& pe) { Put32(pe.bytes, pe.data.at({kTypeIcon, 1}) + delta, v); };
  };
  // Offsets into a data entry: 0 is the RVA and 4 the size.
  auto entry = [](uint16_t type, size_t delta, uint32_t v) {
    return [=](PeFile& pe) { Put32(pe.bytes, pe.data_entry.at({type, 1}) + delta, v); };
  };
  // Walks root entry, type directory, first name entry and language directory, clearing the high
  // bit of each target before adding it to the tree's file offset, then replaces the language
  // entry's target with v.
  auto language_target = [](uint16_t type, std::function<uint32_t(const PeFile&)> v) {
    return [=](PeFile& pe) {
      // The language directory of (type, 1): the name entry's target.
      auto tree = [&pe](size_t at) { return pe.rsrc_offset + (Get32(pe.bytes, at) & 0x7FFFFFFF); };
      const size_t type_dir = tree(pe.type_entry(type) + 4);
      const size_t lang_dir = tree(type_dir + 16 + 4);
      Put32(pe.bytes, lang_dir + 16 + 4, v(pe));
    };
  };
  // The count sits 4 bytes plus two 8-byte pairs before entry 2; setting it to 2 leaves out the
  // resource entry.
  const uint32_t rsrc_dir_to_count = 20;  // DataDirectory[2] - NumberOfRvaAndSizes
  return {
      {"empty file", [](PeFile& pe) { pe.bytes.clear(); }, 0},
      {"only MZ", [](PeFile& pe) { pe.bytes.resize(2); }, 0},
      {"PE header offset past the end", u32(&PeFile::pe_header, 0x3C - 0x40, 0x10000), 0},
      {"PE header offset FFFFFFFF", u32(&PeFile::pe_header, 0x3C - 0x40, 0xFFFFFFFF), 0},
      {"no PE signature", u16(&PeFile::pe_header, 0, 'N' | 'E' << 8), 0},
      {"cut inside the optional header",
       [](PeFile& pe) { pe.bytes.resize(pe.optional_header + 50); }, 0},
      {"unknown optional header", u16(&PeFile::optional_header, 0, 0x107), 0},
      {"no resource data directory",
       u32(&PeFile::resource_directory, -static_cast<size_t>(rsrc_dir_to_count), 2), 0},
      {"optional header too short for it", u16(&PeFile::pe_header, 4 + 16, 100), 0},
      {"65535 sections", u16(&PeFile::pe_header, 4 + 2, 0xFFFF), 0},
      {"section table past the end", u16(&PeFile::pe_header, 4 + 2, 96), 0},
      {"resource RVA in no section", u32(&PeFile::resource_directory, 0, 0x50000), 0},
      {"section data past the end", u32(&PeFile::section_table, 20, 0x7FFFFFF0), 0},
      {"root claims 131070 entries", u32(&PeFile::rsrc_offset, 12, 0xFFFFFFFF), 0},
      {"type directory past the end",
       [](PeFile& pe) { Put32(pe.bytes, pe.type_entry(kTypeGroupIcon) + 4, 0xFFFFFFF0); }, 0},
      {"type directory is the root (loop)",
       [](PeFile& pe) { Put32(pe.bytes, pe.type_entry(kTypeGroupIcon) + 4, 0x80000000); }, 0},
      {"language directory is the type directory (loop)",
       language_target(kTypeGroupIcon, [](const PeFile& pe) {
         // Points the language entry back at the type directory, which is itself a subdirectory.
         return 0x80000000u | (Get32(pe.bytes, pe.type_entry(kTypeGroupIcon) + 4) & 0x7FFFFFFF);
       }), 0},
      {"leaf is a directory",
       language_target(kTypeGroupIcon, [](const PeFile&) { return 0x80000000u | 16u; }), 0},
      {"leaf is the root", language_target(kTypeGroupIcon, [](const PeFile&) { return 0u; }), 0},
      {"group data size past the end", entry(kTypeGroupIcon, 4, 0xFFFFFFF0), 0},
      {"group data RVA in no section", entry(kTypeGroupIcon, 0, 0x90000), 0},
      {"cut inside the resources",
       [](PeFile& pe) { pe.bytes.resize(pe.data.at({kTypeIcon, 1}) + 100); }, 0},
      // Damage inside the resources' data: the group icon is there (and
      // counted) but cannot be drawn.
      {"group of cursors", group(2, 2, false), 1},
      {"group claims 65535 images", group(4, 0xFFFF, false), 1},
      {"group names a missing image", group(6 + 12, 99, false), 1},
      {"image size past the end", entry(kTypeIcon, 4, 0xFFFFFFF0), 1},
      {"image cut short", entry(kTypeIcon, 4, 40 + 100), 1},
      {"image of 4096 x 4096", [](PeFile& pe) {
         // The height is stated doubled, so 8192 means 4096 rows.
         Put32(pe.bytes, pe.data.at({kTypeIcon, 1}) + 4, 4096);
         Put32(pe.bytes, pe.data.at({kTypeIcon, 1}) + 8, 8192);
       }, 1},
      {"image header larger than the image", image(0, 0xFFFF), 1},
      {"image of 7 bits", image(14, 7), 1},
      {"bit-field image", image(16, 3), 1},
      {"top-down image", image(8, static_cast<uint32_t>(-32)), 1},
      {"palette of 100000 colours", image(32, 100000), 1},
  };
}

// Every damage is applied to a fresh single-icon PE; none may draw, and Count must match the
// listed number.
TEST(PeIcon, DamagedFilesHaveNoIcon) {
  for (const Damage& d : Damages()) {
    PeFile pe = SingleIconPe(SolidIcon(0xFF0000));
    d.apply(pe);
    EXPECT_FALSE(Draw(pe.bytes)) << d.what;
    EXPECT_EQ(Count(pe.bytes), d.count) << d.what;
  }
}

TEST(PeIcon, SectionClaimingMoreThanTheFileStillReadsWhatIsThere) {
  PeFile pe = SingleIconPe(SolidIcon(0xFF0000));
  // Even when both sizes are far beyond the file, the tree and the icon inside the file still
  // read.
  Put32(pe.bytes, pe.section_table + 16, 0xFFFFFFFF);  // SizeOfRawData
  Put32(pe.bytes, pe.section_table + 8, 0xFFFFFFFF);   // VirtualSize
  EXPECT_TRUE(Draw(pe.bytes));
  EXPECT_EQ(Count(pe.bytes), 1);
}

// ------------------------------------------------------ picture and its key

TEST(IconPicture, SavedAsBottomUp24BitBmp) {
  IconPicture picture;
  uint8_t* bottom_left = picture.At(0, IconPicture::kHeight - 1);
  bottom_left[0] = 1;
  bottom_left[1] = 2;
  bottom_left[2] = 3;
  const Bytes bmp = EncodeBmp(picture);
  // 54 header bytes and 17 rows of 76: 25 pixels at 3 bytes is 75, padded to 76.
  ASSERT_EQ(bmp.size(), 54u + 17u * 76u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Get32(bmp, 2), bmp.size());
  // Width 25 and a positive height 17 make the rows bottom-up, so the bottom-left pixel is at byte
  // 54.
  EXPECT_EQ(Get32(bmp, 18), 25u);
  EXPECT_EQ(Get32(bmp, 22), 17u);
  EXPECT_EQ(bmp[54], 3);  // blue, green, red of the bottom-left pixel
  EXPECT_EQ(bmp[55], 2);
  EXPECT_EQ(bmp[56], 1);
  // The next pixel's first byte is 255, from the picture's initial fill.
  EXPECT_EQ(bmp[57], 255);
  EXPECT_EQ(bmp[54 + 75], 0);  // row padding
}

TEST(IconChecksum, PicturePathIsTheFileNameInTheWorkFolder) {
  // The work folder as given, with its own trailing separator, then the file name after either
  // separator, then ".tmp".
  EXPECT_EQ(IconPicturePath("C:\\Users\\a\\setup.exe", "C:\\KARVO_tmp\\"),
            "C:\\KARVO_tmp\\setup.exe.tmp");
  EXPECT_EQ(IconPicturePath("/home/a/setup.exe", "/tmp/w/"), "/tmp/w/setup.exe.tmp");
  EXPECT_EQ(IconPicturePath("setup.exe", "W\\"), "W\\setup.exe.tmp");
}

TEST(IconChecksum, KeyOfTheSavedPicture) {
  const std::string work = ::testing::TempDir();
  TempFile file(SingleIconPe(SolidIcon(0x000000)).bytes);
  // A black 16 x 16 icon: the headers' bytes (squares adding up to 20842)
  // and 169 white pixels: 20842 + 169 * 3 * 255^2 = 0x1F75D65.
  EXPECT_EQ(IconChecksum(file.path, work), "1F75D65");
  EXPECT_FALSE(FileExists(IconPicturePath(file.path, work)));
}

TEST(IconChecksum, StalePictureFileIsReplacedAndRemoved) {
  const std::string work = ::testing::TempDir();
  TempFile file(SingleIconPe(SolidIcon(0x000000)).bytes);
  const std::string picture = IconPicturePath(file.path, work);
  // A 5000-byte leftover at the picture path must be overwritten, or the key would differ, and
  // then removed.
  ASSERT_EQ(WriteWholeFile(picture, Bytes(5000, 0xFF)), FileStatus::kOk);
  EXPECT_EQ(IconChecksum(file.path, work), "1F75D65");
  EXPECT_FALSE(FileExists(picture));
}

// An empty key is expected for a non-icon file, a missing file, an empty work folder or a missing
// one; no picture file may be left behind.
TEST(IconChecksum, NoKeyWithoutIconOrWorkFolder) {
  TempFile icon(SingleIconPe(SolidIcon(0x000000)).bytes);
  TempFile text(Bytes{'M', 'Z', 'x'});
  EXPECT_EQ(IconChecksum(text.path, ::testing::TempDir()), "");
  EXPECT_EQ(IconChecksum(TempPath("missing"), ::testing::TempDir()), "");
  EXPECT_EQ(IconChecksum(icon.path, ""), "");
  const std::string missing_folder = TempPath("no_such_folder");
  EXPECT_EQ(IconChecksum(icon.path, missing_folder), "");
  EXPECT_FALSE(FileExists(IconPicturePath(icon.path, missing_folder)));
}

}  // namespace
}  // namespace karvo

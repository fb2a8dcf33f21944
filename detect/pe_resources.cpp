/*
 * Walks a PE file's resource tree straight from its bytes. Open checks the DOS and PE headers,
 * finds the resource data directory, copies the section table and maps the tree's root to a file
 * offset. Every lookup then goes through TypeDirectory, EntryAt, SubDirectory and FirstLanguage,
 * which read offsets relative to that root; MapRva turns the final data RVA into a checked file
 * offset. Only a pointer to the input is kept, so the input must outlive the object.
 */
#include "detect/pe_resources.h"

namespace karvo {
namespace {

constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint16_t kMz = 0x5A4D;               // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kDirectoryHeaderSize = 16;
constexpr uint32_t kEntrySize = 8;
constexpr uint32_t kSectionHeaderSize = 40;

}  // namespace

std::optional<PeResources> PeResources::Open(const ByteReader& input) {
  if (input.U16(0) != kMz) return std::nullopt;
  // The field at 0x3C holds the PE header's file offset. The 4-byte signature there is followed by
  // the 20-byte COFF header, with the section count at +2 and the optional-header size at +16.
  std::optional<uint32_t> pe = input.U32(0x3C);
  if (!pe || input.U32(*pe) != kPeSignature) return std::nullopt;
  const uint64_t coff = uint64_t{*pe} + 4;
  std::optional<uint16_t> section_count = input.U16(coff + 2);
  std::optional<uint16_t> optional_size = input.U16(coff + 16);
  if (!section_count || !optional_size || *section_count > kMaxSections) {
    return std::nullopt;
  }
  const uint64_t opt = coff + 20;
  std::optional<uint16_t> magic = input.U16(opt);
  uint32_t rva_count_at = 0;
  // In PE32+ the image base and the stack and heap sizes widen to 8 bytes, which moves the
  // directory count from 92 to 108. The 8-byte directories follow it, so the resource entry (index
  // 2) sits at 112 or 128.
  if (magic == kPe32) {
    rva_count_at = 92;
  } else if (magic == kPe32Plus) {
    rva_count_at = 108;
  } else {
    return std::nullopt;
  }
  const uint32_t directories_at = rva_count_at + 4;
  const uint32_t resource_at = directories_at + kResourceDirectoryIndex * 8;
  std::optional<uint32_t> rva_count = input.U32(opt + rva_count_at);
  // The count must reach index 2, and the declared optional header must hold that entry's 8 bytes,
  // since the section table begins right where it ends.
  if (!rva_count || *rva_count <= kResourceDirectoryIndex ||
      *optional_size < resource_at + 8) {
    return std::nullopt;
  }
  std::optional<uint32_t> headers_size = input.U32(opt + 60);
  std::optional<uint32_t> resource_rva = input.U32(opt + resource_at);
  if (!headers_size || !resource_rva || *resource_rva == 0) return std::nullopt;

  PeResources resources(input);
  resources.size_of_headers_ = *headers_size;
  const uint64_t table = opt + *optional_size;
  resources.sections_.reserve(*section_count);
  for (uint32_t i = 0; i < *section_count; ++i) {
    uint8_t h[kSectionHeaderSize];
    if (!input.ReadAt(table + uint64_t{i} * kSectionHeaderSize, h, sizeof h)) {
      return std::nullopt;
    }
    auto u32 = [&h](int at) {
      return static_cast<uint32_t>(h[at]) | (static_cast<uint32_t>(h[at + 1]) << 8) |
             (static_cast<uint32_t>(h[at + 2]) << 16) |
             (static_cast<uint32_t>(h[at + 3]) << 24);
    };
    // Section header fields: virtual size at 8, address at 12, raw size at 16, raw offset at 20,
    // pushed in Section's order.
    resources.sections_.push_back({u32(12), u32(8), u32(20), u32(16)});
  }
  // Mapping 16 bytes puts the root's header inside the file, and DirectoryAt(0) then checks its
  // entry array, so a damaged root is refused at opening.
  std::optional<uint64_t> root = resources.MapRva(*resource_rva, kDirectoryHeaderSize);
  if (!root) return std::nullopt;
  resources.root_ = *root;
  if (!resources.DirectoryAt(0)) return std::nullopt;
  return resources;
}

// File offset of `size` bytes at a relative virtual address; the range must
// lie in the file-backed part of one section (or in the headers).
std::optional<uint64_t> PeResources::MapRva(uint32_t rva, uint32_t size) const {
  for (const Section& s : sections_) {
    // The first section whose span holds the rva decides. A range running past its raw data or
    // past the file gives nothing, even if another section could hold it. For example, address
    // 0x2000 with raw offset 0x400 maps rva 0x2010 to 0x410. Outside every section, an rva within
    // the headers is its own file offset.
    const uint32_t extent = s.virtual_size != 0 ? s.virtual_size : s.raw_size;
    if (rva < s.virtual_address || rva - s.virtual_address >= extent) continue;
    const uint32_t delta = rva - s.virtual_address;
    if (delta > s.raw_size || size > s.raw_size - delta) return std::nullopt;
    const uint64_t offset = uint64_t{s.raw_offset} + delta;
    if (offset > input_->Size() || size > input_->Size() - offset) return std::nullopt;
    return offset;
  }
  if (uint64_t{rva} + size <= size_of_headers_ && uint64_t{rva} + size <= input_->Size()) {
    return rva;
  }
  return std::nullopt;
}

std::optional<PeResources::Directory> PeResources::DirectoryAt(uint32_t tree_offset) const {
  const uint64_t at = root_ + tree_offset;
  std::optional<uint16_t> named = input_->U16(at + 12);
  std::optional<uint16_t> numbered = input_->U16(at + 14);
  if (!named || !numbered) return std::nullopt;
  Directory dir{tree_offset, at + kDirectoryHeaderSize, uint32_t{*named} + *numbered};
  const uint64_t size = input_->Size();
  // Written this way so that no sum can overflow: the count * 8 bytes of entries must fit between
  // their start and the end of the input.
  if (dir.entries > size || uint64_t{dir.count} * kEntrySize > size - dir.entries) {
    return std::nullopt;
  }
  return dir;
}

std::optional<PeResources::Entry> PeResources::EntryAt(const Directory& dir,
                                                       uint32_t index) const {
  if (index >= dir.count) return std::nullopt;
  const uint64_t at = dir.entries + uint64_t{index} * kEntrySize;
  std::optional<uint32_t> name = input_->U32(at);
  std::optional<uint32_t> target = input_->U32(at + 4);
  if (!name || !target) return std::nullopt;
  return Entry{*name, *target};
}

std::optional<PeResources::Directory> PeResources::SubDirectory(const Entry& entry,
                                                               uint32_t parent) const {
  if ((entry.target & kHighBit) == 0) return std::nullopt;
  const uint32_t offset = entry.target & ~kHighBit;
  // Refusing the root and the parent keeps the walk from climbing back. At the type level the
  // parent is the root; at the name level it is the type directory.
  if (offset == 0 || offset == parent) return std::nullopt;
  return DirectoryAt(offset);
}

std::optional<PeResources::Directory> PeResources::TypeDirectory(uint16_t type) const {
  std::optional<Directory> root = DirectoryAt(0);
  if (!root) return std::nullopt;
  for (uint32_t i = 0; i < root->count; ++i) {
    std::optional<Entry> e = EntryAt(*root, i);
    if (!e) return std::nullopt;
    // Only numeric type entries are compared, by their low 16 bits. The first match wins, and an
    // unreadable entry ends the search with nothing.
    if ((e->name & kHighBit) == 0 && (e->name & 0xFFFF) == type) return SubDirectory(*e, 0);
  }
  return std::nullopt;
}

std::optional<PeResource> PeResources::FirstLanguage(const Directory& type_dir,
                                                     const Entry& name_entry) const {
  std::optional<Directory> languages = SubDirectory(name_entry, type_dir.tree_offset);
  if (!languages) return std::nullopt;
  std::optional<Entry> language = EntryAt(*languages, 0);
  // The third level must hold data, not yet another directory, nor point
  // back at a directory of its own path.
  if (!language || (language->target & kHighBit) != 0) return std::nullopt;
  if (language->target == 0 || language->target == type_dir.tree_offset ||
      language->target == languages->tree_offset) {
    return std::nullopt;
  }
  // The data entry holds the data's RVA followed by its size; the pair is mapped so the whole
  // range lies in the input.
  const uint64_t at = root_ + language->target;
  std::optional<uint32_t> rva = input_->U32(at);
  std::optional<uint32_t> size = input_->U32(at + 4);
  if (!rva || !size) return std::nullopt;
  std::optional<uint64_t> offset = MapRva(*rva, *size);
  if (!offset) return std::nullopt;
  return PeResource{*offset, *size};
}

uint32_t PeResources::CountNames(uint16_t type) const {
  std::optional<Directory> dir = TypeDirectory(type);
  if (!dir) return 0;
  uint32_t count = 0;
  for (uint32_t i = 0; i < dir->count; ++i) {
    std::optional<Entry> e = EntryAt(*dir, i);
    // Here an unreadable entry, or one without data, is skipped rather than ending the count (ById
    // stops instead), so only names that reach data are counted.
    if (e && FirstLanguage(*dir, *e)) ++count;
  }
  return count;
}

std::optional<PeResource> PeResources::ByIndex(uint16_t type, uint32_t index) const {
  std::optional<Directory> dir = TypeDirectory(type);
  if (!dir) return std::nullopt;
  std::optional<Entry> e = EntryAt(*dir, index);
  if (!e) return std::nullopt;
  return FirstLanguage(*dir, *e);
}

std::optional<PeResource> PeResources::ById(uint16_t type, uint16_t id) const {
  std::optional<Directory> dir = TypeDirectory(type);
  if (!dir) return std::nullopt;
  for (uint32_t i = 0; i < dir->count; ++i) {
    std::optional<Entry> e = EntryAt(*dir, i);
    if (!e) return std::nullopt;
    if ((e->name & kHighBit) == 0 && (e->name & 0xFFFF) == id) return FirstLanguage(*dir, *e);
  }
  return std::nullopt;
}

bool PeResources::Read(const PeResource& resource, size_t max_size,
                       std::vector<uint8_t>& out) const {
  out.clear();
  // The size is checked before resizing, so the allocation never exceeds max_size; on any failure
  // out is left empty.
  if (resource.size > max_size) return false;
  out.resize(resource.size);
  if (!input_->ReadAt(resource.file_offset, out.data(), out.size())) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace karvo

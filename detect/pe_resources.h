// Resources of a PE image (32- or 64-bit), read from the file's bytes.
//
// API:
//   PeResources::Open(input)      the resource tree of a PE file, or nothing
//   CountNames(type)              number of resources of a type that lead to
//                                 data inside the input
//   ByIndex(type, index)          the index-th resource of a type
//   ById(type, id)                the resource of a type with a numeric id
//   Read(resource, max, out)      the resource's bytes
//
// The tree has three levels: type, name, language. A resource is found by
// type and name; of its languages the first one in the directory is taken.
// Names are listed in directory order (named entries, then numeric ids), the
// order in which the system enumerates them.
//
// Damaged input gives nothing (or a count of 0), never a read outside the
// input: every header, directory, entry and data range is checked against the
// bytes that remain before it is read. The walk goes exactly three levels
// deep and refuses a directory that is one of its own ancestors, so a tree
// whose offsets point back at itself neither loops nor counts.
// No allocation depends on a size read from the file except Read(), which
// the caller bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/byte_reader.h"

namespace karvo {

inline constexpr uint16_t kRtIcon = 3;
inline constexpr uint16_t kRtGroupIcon = 14;

struct PeResource {
  uint64_t file_offset = 0;  // checked: the whole resource lies in the input
  uint32_t size = 0;
};

class PeResources {
 public:
  // Nothing when the input is no PE image, has no resource directory, or
  // its headers are out of range. Keeps a reference to `input`.
  static std::optional<PeResources> Open(const ByteReader& input);

  uint32_t CountNames(uint16_t type) const;
  std::optional<PeResource> ByIndex(uint16_t type, uint32_t index) const;
  std::optional<PeResource> ById(uint16_t type, uint16_t id) const;

  // False when the resource is larger than `max_size` or cannot be read.
  bool Read(const PeResource& resource, size_t max_size,
            std::vector<uint8_t>& out) const;

  // The Windows loader's limit; images with more sections are refused.
  static constexpr uint16_t kMaxSections = 96;

 private:
  struct Section {
    uint32_t virtual_address;
    uint32_t virtual_size;
    uint32_t raw_offset;
    uint32_t raw_size;
  };
  struct Directory {
    uint32_t tree_offset;  // from the root; the root is 0
    uint64_t entries;      // file offset of the first entry
    uint32_t count;        // named + numeric entries
  };
  struct Entry {
    uint32_t name;    // high bit: named entry
    uint32_t target;  // high bit: sub-directory; low 31 bits: offset in tree
  };

  explicit PeResources(const ByteReader& input) : input_(&input) {}

  std::optional<uint64_t> MapRva(uint32_t rva, uint32_t size) const;
  std::optional<Directory> DirectoryAt(uint32_t tree_offset) const;
  std::optional<Entry> EntryAt(const Directory& dir, uint32_t index) const;
  // The directory an entry leads to, unless it is the root or `parent`.
  std::optional<Directory> SubDirectory(const Entry& entry, uint32_t parent) const;
  std::optional<Directory> TypeDirectory(uint16_t type) const;
  // Language level of a name entry of `type_dir`: its first language's data.
  std::optional<PeResource> FirstLanguage(const Directory& type_dir,
                                          const Entry& name_entry) const;

  const ByteReader* input_;
  std::vector<Section> sections_;
  uint32_t size_of_headers_ = 0;
  uint64_t root_ = 0;  // file offset of the root directory
};

}  // namespace karvo

/*
 * Reads the VS_VERSIONINFO resource of a program and decodes it. ReadVersionInfo finds the first
 * RT_VERSION resource through PeResources and reads at most 64 KiB of it. ParseVersionInfo then
 * walks the node tree, with every node read by ReadNode against the end of its parent, so a length
 * that runs past its parent fails the whole parse instead of reading beyond the bytes. The fixed
 * file information gives the four-part versions. Only the string tables under "StringFileInfo" are
 * gathered; other children of the root are stepped over.
 */
#include "tests/deliverables/version_info.h"

#include "core/byte_reader.h"
#include "detect/pe_resources.h"

namespace karvo::test {
namespace {

constexpr uint16_t kRtVersion = 16;
constexpr uint32_t kFixedSignature = 0xFEEF04BD;

// Little-endian. The caller must already have checked that both bytes lie inside the block. U32At
// takes the low 16-bit word first.
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return U16At(b, at) | (static_cast<uint32_t>(U16At(b, at + 2)) << 16);
}
// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
size_t Align4(size_t at) { return (at + 3) & ~size_t{3}; }

// One node of the tree: wLength, wValueLength, wType, key (UTF-16, NUL
// ended), padding, value, padding, children up to wLength.
struct Node {
  size_t begin = 0, end = 0;  // the node's bytes
  std::string key;
  size_t value = 0;           // offset of the value
  uint16_t value_length = 0;  // bytes (binary) or characters (text)
  // Set when wType is 1. The value's bytes are then twice value_length.
  bool text = false;
  size_t children = 0;        // offset of the first child
};

bool ReadNode(const std::vector<uint8_t>& b, size_t at, size_t limit, Node& node) {
  // The six header bytes must fit. A length under 6 is refused too, because a zero length would
  // leave the callers' next offset, Align4(end), where it was and loop forever.
  if (at + 6 > limit) return false;
  const uint16_t length = U16At(b, at);
  if (length < 6 || at + length > limit) return false;
  node.begin = at;
  node.end = at + length;
  node.value_length = U16At(b, at + 2);
  node.text = U16At(b, at + 4) == 1;
  node.key.clear();
  size_t p = at + 6;
  // The key runs to its NUL, which must come before the node's end. Non-ASCII characters become
  // '?'.
  for (;; p += 2) {
    if (p + 2 > node.end) return false;
    const uint16_t c = U16At(b, p);
    if (c == 0) break;
    node.key += c < 0x80 ? static_cast<char>(c) : '?';
  }
  // The value starts at the 4-byte boundary after the NUL. For the root key "VS_VERSION_INFO", the
  // NUL sits at 36, so the value starts at Align4(38) = 40.
  node.value = Align4(p + 2);
  const size_t value_bytes = node.text ? node.value_length * size_t{2} : node.value_length;
  if (node.value + value_bytes > node.end && value_bytes != 0) return false;
  node.children = Align4(node.value + value_bytes);
  return true;
}

// Stops at the first NUL or after `characters` characters. Non-ASCII characters become '?', as in
// keys.
std::string TextAt(const std::vector<uint8_t>& b, size_t at, size_t characters) {
  std::string text;
  for (size_t i = 0; i < characters; ++i) {
    const uint16_t c = U16At(b, at + 2 * i);
    if (c == 0) break;
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

}  // namespace

bool ParseVersionInfo(const std::vector<uint8_t>& b, VersionInfo& out) {
  Node root;
  if (!ReadNode(b, 0, b.size(), root) || root.key != "VS_VERSION_INFO") return false;
  // The fixed information must hold at least 52 bytes and begin with its signature. At offsets 8
  // to 20 it holds the file version and then the product version, as two 32-bit words each.
  if (root.value_length < 52 || U32At(b, root.value) != kFixedSignature) return false;
  const size_t f = root.value;
  const uint32_t words[4] = {U32At(b, f + 8), U32At(b, f + 12), U32At(b, f + 16),
                             U32At(b, f + 20)};
  // The high half of each word is the earlier part, so the words 0x00010002 and 0x00030004 give
  // 1.2.3.4.
  for (int i = 0; i < 2; ++i) {
    out.file_version[2 * i] = static_cast<uint16_t>(words[i] >> 16);
    out.file_version[2 * i + 1] = static_cast<uint16_t>(words[i]);
    out.product_version[2 * i] = static_cast<uint16_t>(words[2 + i] >> 16);
    out.product_version[2 * i + 1] = static_cast<uint16_t>(words[2 + i]);
  }
  // Fewer than six bytes left before the end are taken as padding, not as a node.
  for (size_t at = root.children; at + 6 <= root.end;) {
    Node info;
    if (!ReadNode(b, at, root.end, info)) return false;
    if (info.key == "StringFileInfo") {
      for (size_t t = info.children; t + 6 <= info.end;) {
        Node table;
        if (!ReadNode(b, t, info.end, table)) return false;
        for (size_t s = table.children; s + 6 <= table.end;) {
          Node entry;
          if (!ReadNode(b, s, table.end, entry)) return false;
          // A key that appears in two tables keeps the later text. A binary entry is stored as "".
          out.strings[entry.key] =
              entry.text ? TextAt(b, entry.value, entry.value_length) : std::string();
          s = Align4(entry.end);
        }
        t = Align4(table.end);
      }
    }
    at = Align4(info.end);
  }
  return true;
}

bool ReadVersionInfo(const std::string& path, VersionInfo& out, std::string& error) {
  FileByteReader file(path);
  if (!file.IsOpen()) {
    error = "cannot read " + path;
    return false;
  }
  std::optional<PeResources> resources = PeResources::Open(file);
  std::optional<PeResource> version;
  if (resources) version = resources->ByIndex(kRtVersion, 0);
  std::vector<uint8_t> block;
  // A missing resource and one that cannot be read give the same error.
  if (!version || !resources->Read(*version, 64 * 1024, block)) {
    error = "no version information in " + path;
    return false;
  }
  if (!ParseVersionInfo(block, out)) {
    error = "damaged version information in " + path;
    return false;
  }
  return true;
}

}  // namespace karvo::test

#include "quarantine/cls_qua.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/file_system.h"

namespace karvo {
namespace {

constexpr uint8_t kIdent0 = 'H';
constexpr uint8_t kIdent1 = 'E';
constexpr uint8_t kIdent3 = 0x0D;
constexpr uint8_t kCodedForm = '3';
constexpr uint8_t kStoredForm = '0';
constexpr size_t kIdentSize = 4;
constexpr size_t kTableOffset = 11;  // identification, checksum, length, N

// ---------------------------------------------------------------------------
// Little-endian loads and stores (the bit areas are read and written a word
// at a time).

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
  }
  return v;
}

inline void Store64(uint8_t* p, uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

inline void Store32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

inline uint32_t Load32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
         uint32_t{p[3]} << 24;
}

uint8_t XorBytes(const uint8_t* p, size_t n) {
  uint64_t acc = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) acc ^= Load64(p + i);
  uint8_t x = 0;
  for (; i < n; ++i) x ^= p[i];
  for (int s = 0; s < 64; s += 8) x ^= static_cast<uint8_t>(acc >> s);
  return x;
}

// ---------------------------------------------------------------------------
// Encoder

// A code as it is written: bit i of the code (i = 0 nearest the root) sits
// in bit i % 64 of word i / 64, the order the bit areas are packed in.
struct Code {
  std::array<uint64_t, 4> words{};
  unsigned length = 0;
};

// Counts byte values with four tables so that runs of one value do not
// serialise on a single counter.
void CountBytes(const uint8_t* p, size_t n, std::array<uint64_t, 256>& counts) {
  std::array<uint32_t, 4 * 256> tables{};
  uint32_t* c0 = tables.data();
  uint32_t* c1 = c0 + 256;
  uint32_t* c2 = c1 + 256;
  uint32_t* c3 = c2 + 256;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t a = Load64(p + i);
    uint64_t b = Load64(p + i + 8);
    for (int s = 0; s < 64; s += 32) {
      ++c0[(a >> s) & 0xFF];
      ++c1[(a >> (s + 8)) & 0xFF];
      ++c2[(a >> (s + 16)) & 0xFF];
      ++c3[(a >> (s + 24)) & 0xFF];
      ++c0[(b >> s) & 0xFF];
      ++c1[(b >> (s + 8)) & 0xFF];
      ++c2[(b >> (s + 16)) & 0xFF];
      ++c3[(b >> (s + 24)) & 0xFF];
    }
  }
  for (; i < n; ++i) ++c0[p[i]];
  for (int v = 0; v < 256; ++v) {
    counts[v] = uint64_t{c0[v]} + c1[v] + c2[v] + c3[v];
  }
}

// Builds the code tree from the counts and assigns the codes; values that do
// not occur get length 0. The pick rules below decide every tie, and with
// them every code: the container is only reproducible if they are kept.
void BuildCodes(const std::array<uint64_t, 256>& counts,
                std::array<Code, 256>& codes) {
  struct Node {
    int child0 = -1;
    int child1 = -1;
    int value = -1;
    uint64_t weight = 0;
  };
  std::vector<Node> nodes;
  nodes.reserve(511);
  std::vector<int> parentless;  // node indices, ascending
  parentless.reserve(256);
  for (int v = 0; v < 256; ++v) {
    if (counts[v] == 0) continue;
    parentless.push_back(static_cast<int>(nodes.size()));
    nodes.push_back(Node{-1, -1, v, counts[v]});
  }
  for (Code& c : codes) c = Code{};
  if (nodes.empty()) return;

  while (parentless.size() > 1) {
    size_t a = 0;
    size_t b = 1;
    for (size_t k = 2; k < parentless.size(); ++k) {
      uint64_t w = nodes[parentless[k]].weight;
      uint64_t wa = nodes[parentless[a]].weight;
      uint64_t wb = nodes[parentless[b]].weight;
      if (w >= wa && w >= wb) continue;
      if (w >= wa) {
        b = k;
      } else if (w >= wb) {
        a = k;
      } else if (wa >= wb) {
        a = k;
      } else {
        b = k;
      }
    }
    int node_a = parentless[a];
    int node_b = parentless[b];
    nodes.push_back(Node{node_a, node_b, -1,
                         nodes[node_a].weight + nodes[node_b].weight});
    parentless.erase(parentless.begin() + static_cast<std::ptrdiff_t>(std::max(a, b)));
    parentless.erase(parentless.begin() + static_cast<std::ptrdiff_t>(std::min(a, b)));
    parentless.push_back(static_cast<int>(nodes.size()) - 1);
  }

  // With one distinct value the root is that leaf and its code is empty.
  struct Pending {
    int node;
    Code code;
  };
  std::vector<Pending> stack;
  stack.push_back(Pending{parentless[0], Code{}});
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    const Node& node = nodes[p.node];
    if (node.value >= 0) {
      codes[node.value] = p.code;
      continue;
    }
    Code one = p.code;
    one.words[one.length / 64] |= uint64_t{1} << (one.length % 64);
    ++one.length;
    Code zero = p.code;
    ++zero.length;
    stack.push_back(Pending{node.child1, one});
    stack.push_back(Pending{node.child0, zero});
  }
}

// Appends bits in packing order through a 64-bit accumulator. Every Put
// stores a whole word, so the output needs 8 bytes of slack past the end.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}

  // `len` <= 56; `bits` holds nothing above bit len - 1.
  void Put(uint64_t bits, unsigned len) {
    acc_ |= bits << count_;
    count_ += len;
    Store64(out_, acc_);
    out_ += count_ >> 3;
    acc_ >>= count_ & ~7u;
    count_ &= 7;
  }

  void PutCode(const Code& code) {
    if (code.length <= 56) {
      Put(code.words[0], code.length);
      return;
    }
    for (unsigned i = 0; i < code.length; i += 32) {
      unsigned chunk = code.length - i < 32 ? code.length - i : 32;
      uint64_t bits = (code.words[i / 64] >> (i % 64)) & ((uint64_t{1} << chunk) - 1);
      Put(bits, chunk);
    }
  }

  // The end of the area: the partial last byte (already stored, padded
  // with 0 bits) counts.
  uint8_t* End() const { return out_ + (count_ != 0 ? 1 : 0); }

 private:
  uint8_t* out_;
  uint64_t acc_ = 0;
  unsigned count_ = 0;
};

void EncodeData(const uint8_t* in, size_t n, const std::array<Code, 256>& codes,
                unsigned max_length, BitWriter& writer) {
  if (max_length > 56) {
    for (size_t i = 0; i < n; ++i) writer.PutCode(codes[in[i]]);
    return;
  }
  std::array<uint64_t, 256> bits{};
  std::array<uint8_t, 256> lengths{};
  for (int v = 0; v < 256; ++v) {
    bits[v] = codes[v].words[0];
    lengths[v] = static_cast<uint8_t>(codes[v].length);
  }
  for (size_t i = 0; i < n; ++i) writer.Put(bits[in[i]], lengths[in[i]]);
}

void MakeStored(Bytes& buffer) {
  const size_t n = buffer.size();
  buffer.resize(n + kIdentSize);
  uint8_t* p = buffer.data();
  if (n != 0) std::memmove(p + kIdentSize, p, n);
  p[0] = kIdent0;
  p[1] = kIdent1;
  p[2] = kStoredForm;
  p[3] = kIdent3;
}

// The header holds a 32-bit plain length.
bool LengthFitsHeader(uint64_t n) { return n <= 0xFFFFFFFFu; }

// ---------------------------------------------------------------------------
// Decoder

// The decoding tree, built from the table the way the container was made:
// each code is followed from the root, missing children are created and the
// node reached is marked with the value (a later value overwrites an earlier
// one with the same code). Walking the data, a node that carries a value
// ends the code even if it has children. Index 0 is the root, which is
// never a child, so 0 also means "no child".
struct DecodeNode {
  uint16_t child[2] = {0, 0};
  int16_t value = -1;
};

// Lookups on the next kLookupBits data bits (first bit in bit 0). An entry
// holds whole codes that fit in those bits:
//   bits 0-5 bits used, 6-7 number of values (1 to 3), 8-31 the values;
// or, with number 0, the tree node reached after kLookupBits bits of a
// longer code in bits 8-23, or 0 there when the walk meets a missing child
// first. The single table holds one value per entry; the multi table packs
// as many whole codes as fit, so short codes cost a fraction of a lookup.
constexpr unsigned kLookupBits = 13;
constexpr uint32_t kLookupSize = 1u << kLookupBits;
constexpr uint32_t kLookupMask = kLookupSize - 1;

inline unsigned EntryBits(uint32_t e) { return e & 63; }
inline unsigned EntryCount(uint32_t e) { return (e >> 6) & 3; }
inline uint32_t EntryValues(uint32_t e) { return e >> 8; }

class Decoder {
 public:
  Decoder(const uint8_t* data, size_t data_bytes)
      : data_(data), data_bytes_(data_bytes), bit_limit_(uint64_t{data_bytes} * 8) {}

  std::vector<DecodeNode>& nodes() { return nodes_; }

  void BuildLookup() {
    single_.assign(kLookupSize, 0);
    Fill(0, 0, 0);
    multi_ = single_;
    for (uint32_t i = 0; i < kLookupSize; ++i) {
      uint32_t e = single_[i];
      if (EntryCount(e) == 0) continue;
      unsigned used = EntryBits(e);
      uint32_t values = EntryValues(e);
      unsigned count = 1;
      // The next code is read from the bits left over; it counts only if
      // it ends within them.
      while (count < 3 && used < kLookupBits) {
        uint32_t next = single_[i >> used];
        if (EntryCount(next) == 0 || EntryBits(next) > kLookupBits - used) break;
        values |= EntryValues(next) << (8 * count);
        used += EntryBits(next);
        ++count;
      }
      multi_[i] = (values << 8) | (count << 6) | used;
    }
  }

  // Decodes exactly out_size values; false when the data bits run out or
  // lead off the tree.
  bool Run(uint8_t* out, size_t out_size) {
    uint8_t* o = out;
    uint8_t* const o_end = out + out_size;
    const uint32_t* table = multi_.data();
    uint64_t pos = 0;  // next data bit
    // The fast loop keeps 56 to 63 bits in hand, topped up by whole-word
    // reads that stay inside the data, enough for four lookups of at most
    // 13 bits a round; a lookup writes at most 4 bytes. The word read for a
    // top-up does not depend on the bits just decoded, so it overlaps with
    // the lookups.
    while (o_end - o >= 16 && (pos >> 3) + 16 <= data_bytes_) {
      const uint8_t* const word_end = data_ + data_bytes_ - 8;
      const uint8_t* ptr = data_ + (pos >> 3);
      uint64_t buf = 0;
      unsigned held = 0;
      auto top_up = [&] {
        buf |= Load64(ptr) << held;
        ptr += (63 - held) >> 3;
        held |= 56;
      };
      top_up();
      buf >>= pos & 7;
      held -= static_cast<unsigned>(pos & 7);
      top_up();
      bool slow = false;
      for (;;) {
        // An entry without values uses no bits, so once one is met the rest
        // of the round repeats it without effect (its stray store lies
        // inside the slack): the last entry tells whether one was met.
        uint32_t e = 0;
        for (int k = 0; k < 4; ++k) {
          e = table[buf & kLookupMask];
          Store32(o, EntryValues(e));
          o += EntryCount(e);
          buf >>= EntryBits(e);
          held -= EntryBits(e);
        }
        if (EntryCount(e) == 0) {
          slow = true;
          break;
        }
        if (o_end - o < 16 || ptr > word_end) break;
        top_up();
      }
      pos = static_cast<uint64_t>(ptr - data_) * 8 - held;
      if (!slow) break;
      if (!DecodeOne(pos, *o++)) return false;
    }
    while (o < o_end) {
      if (!DecodeOne(pos, *o++)) return false;
    }
    return true;
  }

 private:
  void Fill(uint16_t node, unsigned depth, uint32_t path) {
    for (uint32_t bit = 0; bit < 2; ++bit) {
      uint16_t child = nodes_[node].child[bit];
      uint32_t child_path = path | (bit << depth);
      unsigned child_depth = depth + 1;
      uint32_t entry;
      if (child == 0) {
        entry = 0;
      } else if (nodes_[child].value >= 0) {
        entry = static_cast<uint32_t>(nodes_[child].value) << 8 | 1u << 6 | child_depth;
      } else if (child_depth == kLookupBits) {
        entry = uint32_t{child} << 8;
      } else {
        Fill(child, child_depth, child_path);
        continue;
      }
      for (uint32_t i = child_path; i < kLookupSize; i += 1u << child_depth) {
        single_[i] = entry;
      }
    }
  }

  // The next 64 bits from bitpos; bits past the data read as 0.
  uint64_t Peek(uint64_t bitpos) const {
    size_t byte = static_cast<size_t>(bitpos >> 3);
    if (byte + 8 <= data_bytes_) return Load64(data_ + byte) >> (bitpos & 7);
    uint64_t v = 0;
    for (size_t i = byte, s = 0; i < data_bytes_; ++i, s += 8) {
      v |= uint64_t{data_[i]} << s;
    }
    return v >> (bitpos & 7);
  }

  // One value, checked against the end of the data; codes longer than the
  // lookup continue bit by bit down the tree.
  bool DecodeOne(uint64_t& bitpos, uint8_t& value) const {
    if (bitpos >= bit_limit_) return false;
    uint32_t e = single_[Peek(bitpos) & kLookupMask];
    if (EntryCount(e) != 0) {
      if (EntryBits(e) > bit_limit_ - bitpos) return false;
      value = static_cast<uint8_t>(EntryValues(e));
      bitpos += EntryBits(e);
      return true;
    }
    // A missing child met within the lookup's bits, whether those bits are
    // real data or lie past its end, leaves the data undecodable.
    uint16_t node = static_cast<uint16_t>(EntryValues(e));
    if (node == 0 || kLookupBits > bit_limit_ - bitpos) return false;
    bitpos += kLookupBits;
    for (;;) {
      if (bitpos >= bit_limit_) return false;
      unsigned bit = (data_[bitpos >> 3] >> (bitpos & 7)) & 1;
      ++bitpos;
      node = nodes_[node].child[bit];
      if (node == 0) return false;
      if (nodes_[node].value >= 0) {
        value = static_cast<uint8_t>(nodes_[node].value);
        return true;
      }
    }
  }

  const uint8_t* data_;
  size_t data_bytes_;
  uint64_t bit_limit_;
  std::vector<DecodeNode> nodes_;
  std::vector<uint32_t> single_;
  std::vector<uint32_t> multi_;
};

// Decodes an "HE3" container into `out`. False when it is damaged in a way
// that leaves no defined plain data.
bool DecodeCoded(const uint8_t* p, size_t size, Bytes& out, uint8_t& checksum) {
  if (size < kTableOffset) return false;
  checksum = p[4];
  uint32_t plain_length = Load32(p + 5);
  unsigned count = p[9] | unsigned{p[10]} << 8;
  // The encoder never writes an empty coded container.
  if (plain_length == 0 || count == 0 || count > 256) return false;
  if (size - kTableOffset < 2 * size_t{count}) return false;

  std::array<uint8_t, 256> lengths{};
  uint64_t code_bits = 0;
  int previous = -1;
  for (unsigned i = 0; i < count; ++i) {
    int value = p[kTableOffset + 2 * i];
    uint8_t length = p[kTableOffset + 2 * i + 1];
    if (length == 0 || value <= previous) return false;
    lengths[value] = length;
    code_bits += length;
    previous = value;
  }
  const size_t code_offset = kTableOffset + 2 * size_t{count};
  const size_t code_bytes = static_cast<size_t>((code_bits + 7) / 8);
  if (size - code_offset < code_bytes) return false;
  const size_t data_offset = code_offset + code_bytes;
  const size_t data_bytes = size - data_offset;
  // Every code takes at least one bit, which bounds what the data can hold.
  if (plain_length > uint64_t{data_bytes} * 8) return false;

  Decoder decoder(p + data_offset, data_bytes);
  std::vector<DecodeNode>& nodes = decoder.nodes();
  nodes.reserve(1 + static_cast<size_t>(code_bits));
  nodes.emplace_back();
  const uint8_t* code_area = p + code_offset;
  size_t bitpos = 0;
  for (int value = 0; value < 256; ++value) {
    size_t node = 0;
    for (unsigned j = 0; j < lengths[value]; ++j, ++bitpos) {
      unsigned bit = (code_area[bitpos >> 3] >> (bitpos & 7)) & 1;
      if (nodes[node].child[bit] == 0) {
        // At most 1 + 256 * 255 nodes: the indices fit 16 bits.
        nodes[node].child[bit] = static_cast<uint16_t>(nodes.size());
        nodes.emplace_back();
      }
      node = nodes[node].child[bit];
    }
    if (lengths[value] != 0) nodes[node].value = static_cast<int16_t>(value);
  }
  decoder.BuildLookup();

  Bytes plain(plain_length);
  if (!decoder.Run(plain.data(), plain.size())) return false;
  out.swap(plain);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

ClsQua::ClsQua() : remover_(&ClsQua::DefaultRemoveFile) {}

ClsQua::ClsQua(FileRemover remover) : remover_(std::move(remover)) {
  if (!remover_) remover_ = &ClsQua::DefaultRemoveFile;
}

void ClsQua::SetFileRemover(FileRemover remover) {
  remover_ = remover ? std::move(remover) : FileRemover(&ClsQua::DefaultRemoveFile);
}

void ClsQua::DefaultRemoveFile(const std::string& path) {
  RemoveFile(path, /*clear_read_only=*/true);
}

void ClsQua::EncodeByte(Bytes& buffer) const {
  const size_t n = buffer.size();
  // Data too large for the length field can only be stored.
  if (n == 0 || !LengthFitsHeader(n)) {
    MakeStored(buffer);
    return;
  }
  std::array<uint64_t, 256> counts{};
  CountBytes(buffer.data(), n, counts);
  std::array<Code, 256> codes;
  BuildCodes(counts, codes);

  uint64_t data_bits = 0;
  uint64_t code_bits = 0;
  unsigned value_count = 0;
  unsigned max_length = 0;
  uint8_t checksum = 0;
  for (int v = 0; v < 256; ++v) {
    if (counts[v] == 0) continue;
    ++value_count;
    data_bits += counts[v] * codes[v].length;
    code_bits += codes[v].length;
    if (codes[v].length > max_length) max_length = codes[v].length;
    if (counts[v] & 1) checksum ^= static_cast<uint8_t>(v);
  }
  const uint64_t data_bytes = (data_bits + 7) / 8;
  if (data_bytes == 0 || data_bytes > n) {
    MakeStored(buffer);
    return;
  }

  const size_t code_offset = kTableOffset + 2 * size_t{value_count};
  const size_t code_bytes = static_cast<size_t>((code_bits + 7) / 8);
  const size_t data_offset = code_offset + code_bytes;
  const size_t total = data_offset + static_cast<size_t>(data_bytes);
  Bytes out(total + 8);  // BitWriter stores whole words
  uint8_t* o = out.data();
  o[0] = kIdent0;
  o[1] = kIdent1;
  o[2] = kCodedForm;
  o[3] = kIdent3;
  o[4] = checksum;
  for (int i = 0; i < 4; ++i) o[5 + i] = static_cast<uint8_t>(n >> (8 * i));
  o[9] = static_cast<uint8_t>(value_count);
  o[10] = static_cast<uint8_t>(value_count >> 8);
  size_t t = kTableOffset;
  for (int v = 0; v < 256; ++v) {
    if (counts[v] == 0) continue;
    o[t++] = static_cast<uint8_t>(v);
    o[t++] = static_cast<uint8_t>(codes[v].length);
  }
  BitWriter code_writer(o + code_offset);
  for (int v = 0; v < 256; ++v) {
    if (counts[v] != 0) code_writer.PutCode(codes[v]);
  }
  BitWriter data_writer(o + data_offset);
  EncodeData(buffer.data(), n, codes, max_length, data_writer);
  out.resize(total);
  buffer.swap(out);
}

QuaStatus ClsQua::DecodeByte(Bytes& buffer) {
  last_error_ = QuaError{};
  const bool has_ident = buffer.size() >= kIdentSize && buffer[0] == kIdent0 &&
                         buffer[1] == kIdent1 && buffer[3] == kIdent3;
  if (has_ident && buffer[2] == kStoredForm) {
    buffer.erase(buffer.begin(), buffer.begin() + kIdentSize);
    return QuaStatus::kStored;
  }
  if (!has_ident || buffer[2] != kCodedForm) {
    last_error_ = {kQuaErrorNumber, kQuaIdentificationSource,
                   kQuaIdentificationDescription};
    return QuaStatus::kIdentificationError;
  }
  Bytes plain;
  uint8_t checksum = 0;
  if (!DecodeCoded(buffer.data(), buffer.size(), plain, checksum)) {
    last_error_ = {kQuaErrorNumber, kQuaIdentificationSource, kQuaCorruptDescription};
    return QuaStatus::kCorrupt;
  }
  buffer.swap(plain);
  if (XorBytes(buffer.data(), buffer.size()) != checksum) {
    last_error_ = {kQuaErrorNumber, kQuaChecksumSource, kQuaChecksumDescription};
    return QuaStatus::kChecksumError;
  }
  return QuaStatus::kOk;
}

bool ClsQua::WriteDestination(const std::string& dst, const Bytes& data) {
  if (FileExists(dst)) {
    remover_(dst);
    RemoveFile(dst, /*clear_read_only=*/true);
  }
  return WriteWholeFile(dst, data) == FileStatus::kOk;
}

bool ClsQua::EncodeFile(const std::string& src, const std::string& dst) {
  try {
    Bytes buffer;
    if (ReadWholeFile(src, buffer) != FileStatus::kOk || buffer.empty()) return false;
    EncodeByte(buffer);
    return WriteDestination(dst, buffer);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {  // more than a vector can hold
    return false;
  }
}

bool ClsQua::DecodeFile(const std::string& src, const std::string& dst) {
  try {
    Bytes buffer;
    if (ReadWholeFile(src, buffer) != FileStatus::kOk || buffer.empty()) return false;
    switch (DecodeByte(buffer)) {
      case QuaStatus::kStored:
      case QuaStatus::kOk:
      case QuaStatus::kIdentificationError:  // not a container: copied as it is
        break;
      case QuaStatus::kChecksumError:
      case QuaStatus::kCorrupt:
        return false;
    }
    return WriteDestination(dst, buffer);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {  // more than a vector can hold
    return false;
  }
}

}  // namespace karvo

#include "tests/deliverables/pe_imports.h"

#include <cstring>

#include "core/file_bytes.h"

namespace karvo::test {
namespace {

class Reader {
 public:
  explicit Reader(const Bytes& b) : b_(b) {}
  bool Has(uint64_t off, uint64_t n) const { return off <= b_.size() && n <= b_.size() - off; }
  uint16_t U16(uint64_t off) const { return static_cast<uint16_t>(b_[off] | b_[off + 1] << 8); }
  uint32_t U32(uint64_t off) const {
    return static_cast<uint32_t>(b_[off]) | static_cast<uint32_t>(b_[off + 1]) << 8 |
           static_cast<uint32_t>(b_[off + 2]) << 16 | static_cast<uint32_t>(b_[off + 3]) << 24;
  }
  uint64_t U64(uint64_t off) const { return U32(off) | static_cast<uint64_t>(U32(off + 4)) << 32; }
  bool CString(uint64_t off, std::string& s) const {
    s.clear();
    for (uint64_t i = off; i < b_.size(); ++i) {
      if (b_[i] == 0) return true;
      s.push_back(static_cast<char>(b_[i]));
    }
    return false;
  }

 private:
  const Bytes& b_;
};

struct Section {
  uint32_t va, vsize, raw, rawsize;
};

}  // namespace

bool ReadPeSummary(const std::string& path, PeSummary& out, std::string& error) {
  Bytes bytes;
  if (ReadWholeFile(path, bytes) != FileStatus::kOk) return error = "cannot read " + path, false;
  Reader r(bytes);
  if (!r.Has(0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') return error = "no MZ header", false;
  uint32_t pe = r.U32(0x3C);
  if (!r.Has(pe, 24) || std::memcmp(&bytes[pe], "PE\0\0", 4) != 0)
    return error = "no PE header", false;
  out.machine = r.U16(pe + 4);
  uint16_t nsections = r.U16(pe + 6);
  uint16_t opt_size = r.U16(pe + 20);
  uint64_t opt = pe + 24;
  if (!r.Has(opt, opt_size) || opt_size < 96) return error = "short optional header", false;
  out.magic = r.U16(opt);
  bool pe64 = out.magic == 0x20B;
  out.os_major = r.U16(opt + 40);
  out.os_minor = r.U16(opt + 42);
  out.subsystem_major = r.U16(opt + 48);
  out.subsystem_minor = r.U16(opt + 50);
  out.subsystem = r.U16(opt + 68);
  uint64_t dirs = opt + (pe64 ? 112 : 96);
  if (!r.Has(dirs, 16)) return error = "no data directories", false;
  uint32_t import_rva = r.U32(dirs + 8);

  std::vector<Section> sections;
  uint64_t sec = opt + opt_size;
  for (uint16_t i = 0; i < nsections; ++i, sec += 40) {
    if (!r.Has(sec, 40)) return error = "truncated section table", false;
    sections.push_back({r.U32(sec + 12), r.U32(sec + 8), r.U32(sec + 20), r.U32(sec + 16)});
  }
  auto to_offset = [&](uint64_t rva, uint64_t& off) {
    for (const Section& s : sections) {
      uint64_t size = s.vsize > s.rawsize ? s.vsize : s.rawsize;
      if (rva >= s.va && rva < s.va + size) {
        off = rva - s.va + s.raw;
        return true;
      }
    }
    return false;
  };

  if (import_rva == 0) return true;
  uint64_t desc;
  if (!to_offset(import_rva, desc)) return error = "import table outside sections", false;
  for (;; desc += 20) {
    if (!r.Has(desc, 20)) return error = "truncated import table", false;
    uint32_t lookup = r.U32(desc), name_rva = r.U32(desc + 12), iat = r.U32(desc + 16);
    if (name_rva == 0) break;
    uint64_t name_off, thunk;
    std::string dll;
    if (!to_offset(name_rva, name_off) || !r.CString(name_off, dll))
      return error = "bad import DLL name", false;
    if (!to_offset(lookup != 0 ? lookup : iat, thunk)) return error = "bad thunk table", false;
    for (unsigned width = pe64 ? 8 : 4;; thunk += width) {
      if (!r.Has(thunk, width)) return error = "truncated thunk table", false;
      uint64_t entry = pe64 ? r.U64(thunk) : r.U32(thunk);
      if (entry == 0) break;
      uint64_t ordinal_flag = pe64 ? (1ull << 63) : (1ull << 31);
      if (entry & ordinal_flag) {
        out.imports.push_back({dll, "#" + std::to_string(entry & 0xFFFF)});
        continue;
      }
      uint64_t hint;
      std::string fn;
      if (!to_offset(entry & 0x7FFFFFFF, hint) || !r.CString(hint + 2, fn))
        return error = "bad import name", false;
      out.imports.push_back({dll, fn});
    }
  }
  return true;
}

}  // namespace karvo::test

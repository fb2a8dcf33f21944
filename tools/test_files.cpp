/*
 * Builds in memory a set of files that detection engines should name, plus clean files that none
 * should, and then writes them with a checksum list and a signature database that name two of
 * them. WriteTestFiles records each file's description in files and its bytes in contents through
 * one local helper, so both vectors stay in the same order. Nothing is written until every file is
 * built; then the contents are written in order, then the list, then the database. One fixed-seed
 * Filler supplies every filler byte, so the order of its Make calls fixes each file's bytes. The
 * first write failure stops the run and names the path in error.
 */
#include "tools/test_files.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

#include "detect/byte_patterns.h"
#include "detect/checksum_detect.h"
#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
#include "detect/eicar.h"
#include "detect/signature_db.h"

namespace karvo::testfiles {
namespace {

// Deterministic filler, so the files (and their checksums) are the same on
// every run and machine.
class Filler {
 public:
  // A zero seed becomes 1, because an xorshift state of zero stays zero and would give only zero
  // bytes.
  explicit Filler(uint32_t seed) : state_(seed ? seed : 1) {}
  // One 32-bit xorshift step with shifts 13, 17 and 5; the top eight bits of the new state are the
  // byte returned.
  uint8_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<uint8_t>(state_ >> 24);
  }
  // Draws n bytes in order, so each call moves the shared state on by n steps and changes every
  // later file.
  Bytes Make(size_t n) {
    Bytes out(n);
    for (uint8_t& b : out) b = Next();
    return out;
  }

 private:
  uint32_t state_;
};

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Grows out with zero bytes when what would run past its end, then overwrites from offset: for
// example, 10 bytes with 4 put at offset 8 become 12 bytes.
void Put(Bytes& out, size_t offset, const Bytes& what) {
  if (out.size() < offset + what.size()) out.resize(offset + what.size());
  std::copy(what.begin(), what.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The 76-byte header of a shell link whose target is given as shell items.
Bytes ShortcutHeader() {
  static constexpr uint8_t kStart[] = {
      0x4C, 0, 0, 0,
      // class identifier of shell links
      0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x46,
      0x81, 0, 0, 0,   // has a target item list, is Unicode
      0x20, 0, 0, 0};  // archive attribute
  // The first bytes come from kStart, byte 60 is set, and every other byte of the 76 stays zero.
  Bytes h(76, 0);
  std::copy(std::begin(kStart), std::end(kStart), h.begin());
  h[60] = 1;  // shown normally
  return h;
}

// Shell items: "My Computer", then the Control Panel, then a Control Panel
// item whose module a shell would load to draw its icon.
const Bytes kMyComputerItem = {0x14, 0x00, 0x1F, 0x50, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A,
                               0x69, 0x10, 0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
const Bytes kControlPanelItem = {0x14, 0x00, 0x2E, 0x80, 0x20, 0x20, 0xEC, 0x21, 0xEA, 0x3A,
                                 0x69, 0x10, 0xA2, 0xDD, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

Bytes ShortcutExploitA() {
  Bytes lnk = ShortcutHeader();
  Bytes items = kMyComputerItem;
  items.insert(items.end(), kControlPanelItem.begin(), kControlPanelItem.end());
  // A Control Panel item entry; its size field ends in 00 00 00 6A.
  Append(items, {0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6A, 0x00, 0x00});
  // The string_view of a literal leaves out the closing NUL, so the path goes in without it.
  for (char c : std::string_view("C:\\TEST\\HARMLESS.CPL")) items.push_back(static_cast<uint8_t>(c));
  Append(items, {0, 0, 0, 0});
  // The item list is preceded by its byte count as two little-endian bytes. The count covers the
  // items and their four zero bytes but not the count itself; four more zero bytes then end the
  // file.
  Append(lnk, {static_cast<uint8_t>(items.size() & 0xFF), static_cast<uint8_t>(items.size() >> 8)});
  lnk.insert(lnk.end(), items.begin(), items.end());
  Append(lnk, {0, 0, 0, 0});
  return lnk;
}

Bytes ShortcutExploitB() {
  Bytes lnk = ShortcutHeader();
  Bytes items = kControlPanelItem;
  // A device item naming STORAGE in 16-bit characters.
  Append(items, {0x20, 0x00, 0x00, 0x00});
  // A zero byte after each character turns the ASCII text into 16-bit little-endian characters.
  for (char c : std::string_view("STORAGE#Volume#HARMLESS")) {
    items.push_back(static_cast<uint8_t>(c));
    items.push_back(0);
  }
  Append(items, {0, 0, 0, 0});
  Append(lnk, {static_cast<uint8_t>(items.size() & 0xFF), static_cast<uint8_t>(items.size() >> 8)});
  lnk.insert(lnk.end(), items.begin(), items.end());
  Append(lnk, {0, 0, 0, 0});
  return lnk;
}

// Parses hexadecimal text only; empty text, trailing characters or a value wider than 32 bits all
// fail.
bool ParseKey(std::string_view text, uint32_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Adds a slash only when folder does not already end in a separator; an empty folder gives the
// bare name.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

}  // namespace

// Greedy: each byte takes the largest b whose square does not exceed what remains. For example, a
// sum of 65030 over 3 bytes gives 255, 2 and 1. Bytes left over after the sum is used up stay
// zero. When count bytes cannot use up the sum, the result is nullopt: 70000 over 3 bytes leaves
// 11.
std::optional<Bytes> BytesWithSquareSum(uint32_t sum, size_t count) {
  Bytes out(count, 0);
  uint64_t rest = sum;
  for (size_t i = 0; i < count && rest > 0; ++i) {
    uint32_t b = 255;
    while (uint64_t{b} * b > rest) --b;
    out[i] = static_cast<uint8_t>(b);
    rest -= uint64_t{b} * b;
  }
  if (rest != 0) return std::nullopt;
  return out;
}

bool WriteTestFiles(const std::string& folder, std::vector<TestFile>& files, std::string& error) {
  files.clear();
  std::vector<std::pair<std::string, Bytes>> contents;
  // name is copied into files before it is moved into contents, so both entries keep it at the
  // same index.
  auto add = [&](std::string name, Bytes bytes, std::string engine, std::string threat,
                 std::string detail = {}) {
    files.push_back({name, std::move(engine), std::move(threat), std::move(detail)});
    contents.push_back({std::move(name), std::move(bytes)});
  };

  // Sampled checksums: a file whose three samples give the keys of the first
  // compiled row that has them.
  LoadChecksumTables();
  const ChecksumTables& tables = LoadedChecksumTables();
  bool sampled = false;
  for (size_t row = 0; row < tables.virus_names.size() && !sampled; ++row) {
    uint32_t keys[3];
    // The sample lists are read at row + 1, one ahead of virus_names. A row is skipped when that
    // entry is missing or any of its three texts is not a hex key.
    if (row + 1 >= tables.sample_list_a.size() ||
        !ParseKey(tables.sample_list_a[row + 1], keys[0]) ||
        !ParseKey(tables.sample_list_b[row + 1], keys[1]) ||
        !ParseKey(tables.sample_list_c[row + 1], keys[2])) {
      continue;
    }
    // An 8192-byte host that starts with "MZ" and is otherwise zero. Each sample is placed at its
    // position minus one, because positions count from 1.
    Bytes exe = FromText("MZ");
    exe.resize(8192, 0);
    const int64_t positions[3] = {kSamplePositionA, kSamplePositionB, kSamplePositionC};
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
      std::optional<Bytes> sample = BytesWithSquareSum(keys[k], kSampleLastIndex + 1);
      if (sample) Put(exe, static_cast<size_t>(positions[k] - 1), *sample);
      ok = sample.has_value();
    }
    // If any of the three keys cannot be made from that many bytes, the row is dropped and the
    // next is tried. Only the first row that works produces a file.
    if (!ok) continue;
    add("sampled_checksum.exe", std::move(exe), "checksum", tables.virus_names[row],
        "sampled checksums");
    sampled = true;
  }
  // Without a usable row, no file at all is written.
  if (!sampled) {
    error = "the compiled signature table has no row with three sample keys";
    return false;
  }

  // Byte patterns: each alone in a file of its declared size, and inside a
  // larger host.
  Filler filler(0x4B415256);
  for (size_t k = 0; k < BytePatternSignatures.size(); ++k) {
    std::string_view entry = BytePatternSignatures[k];
    // An entry reads as hex pattern, colon, name, colon, declared size. The entry named "Selesai"
    // ends the table, and declared stays 0 when the size text is not a number.
    size_t c1 = entry.find(':'), c2 = entry.find(':', c1 + 1);
    std::string name(entry.substr(c1 + 1, c2 - c1 - 1));
    if (name == "Selesai") break;
    size_t declared = 0;
    std::string_view size_text = entry.substr(c2 + 1);
    std::from_chars(size_text.data(), size_text.data() + size_text.size(), declared);
    std::string pattern_text = HexToBytes(entry.substr(0, c1));
    Bytes pattern = FromText(pattern_text);
    const std::string stem = "pattern" + std::to_string(k + 1);

    // The file is the declared size, or the pattern length if that is larger, and the pattern is
    // centred: with a declared size of 100 and a 20-byte pattern, it goes at offset 40.
    Bytes pure = filler.Make(std::max(declared, pattern.size()));
    Put(pure, (pure.size() - pattern.size()) / 2, pattern);
    add(stem + "_pure.exe", std::move(pure), "patterns", name, "Detected");

    // The host is 65536 bytes longer than the declared size, and the pattern starts at offset
    // declared + 1000, beyond the declared size.
    Bytes host = filler.Make(declared + 65536);
    Put(host, declared + 1000, pattern);
    add(stem + "_in_host.exe", std::move(host), "patterns", name, "Infected File by " + name);

    // Only the first pattern gets near misses, and both are listed with no engine and no threat.
    if (k == 0) {
      // Near misses: one byte changed, and the pattern cut short by a byte.
      Bytes changed = filler.Make(4096);
      Bytes altered = pattern;
      // Flips the lowest bit of the middle byte.
      altered[altered.size() / 2] ^= 0x01;
      Put(changed, 2000, altered);
      add("near_miss_changed.exe", std::move(changed), "", "");
      Bytes truncated = filler.Make(4096);
      // The pattern, one byte short, is placed so it ends at the file's last byte: a 20-byte
      // pattern puts 19 bytes at offset 4077.
      Put(truncated, 4096 - (pattern.size() - 1), Bytes(pattern.begin(), pattern.end() - 1));
      add("near_miss_truncated.exe", std::move(truncated), "", "");
    }
  }

  // Checksum list: a file and the list naming its CRC-32.
  Bytes listed = FromText("KARVO checksum-list test file: harmless, named by KARVO.dll.\r\n");
  Bytes body = filler.Make(3000);
  listed.insert(listed.end(), body.begin(), body.end());
  // The key is taken before listed is moved into add, so it matches the bytes that are written.
  const std::string crc_key = CrcListKeyOfBytes(listed);
  add("checksum_list_hit.bin", std::move(listed), "crclist", kCrcListThreat);

  // Positional key: a file and the database record naming its key.
  Bytes positioned = filler.Make(24576);
  // The key comes from the same 24576 bytes that add then takes over.
  const std::string pos_key = PositionalKeyOfBytes(positioned);
  add("positional_key_hit.bin", std::move(positioned), "poskey", kPosKeyThreat);

  add("shortcut_exploit_a.lnk", ShortcutExploitA(), "heuristic", "Exploit.Shortcut.A",
      "exploit File");
  add("shortcut_exploit_b.lnk", ShortcutExploitB(), "heuristic", "Exploit.Shortcut.B",
      "exploit File");
  add("copyfile_word.txt",
      FromText("This harmless test file names the Windows call CopyFileA, which\r\n"
               "file-copying worms import to spread themselves.\r\n"),
      "heuristic", "Suspected.CopyFile", "Str File");

  Bytes eicar = FromText(EicarTestString());
  Append(eicar, {'\r', '\n'});
  add("eicar.com", eicar, "eicar", std::string(kEicarThreatName));
  // Anything but white space after the string: no test file.
  Bytes not_eicar = FromText(EicarTestString() + "x");
  add("clean_eicar_with_tail.txt", std::move(not_eicar), "", "");

  // Clean files.
  add("clean_text.txt",
      FromText("Shopping list:\r\n- bread\r\n- milk\r\n- apples\r\n"), "", "");
  // A zero-length file, written like any other.
  add("clean_empty.txt", {}, "", "");
  add("clean_zeros.bin", Bytes(65536, 0), "", "");
  Bytes program = FromText("MZ");
  Bytes rest = filler.Make(12286);
  program.insert(program.end(), rest.begin(), rest.end());
  add("clean_program.exe", std::move(program), "", "");
  Bytes shortcut = ShortcutHeader();
  Append(shortcut, {0, 0, 0, 0});
  add("clean_shortcut.lnk", std::move(shortcut), "", "");

  for (const auto& [name, bytes] : contents) {
    const std::string path = Join(folder, name);
    if (WriteWholeFile(path, bytes) != FileStatus::kOk) {
      error = path + ": cannot be written";
      return false;
    }
  }
  // One key:name line for the listed file, then the "Selesai:Selesai" line, with CRLF line ends.
  const std::string list = crc_key + ":" + kCrcListThreat + "\r\nSelesai:Selesai\r\n";
  const std::string list_path = Join(folder, kListFileName);
  if (WriteWholeFile(list_path, FromText(list)) != FileStatus::kOk) {
    error = list_path + ": cannot be written";
    return false;
  }
  SignatureDatabase database;
  database.date = 45658.0;  // fixed, so the file is the same on every run
  // A single record naming the positional-key file by its base name and key; the last two fields
  // stay empty.
  database.records.push_back({kPosKeyThreat, "positional_key_hit.bin", pos_key, "", ""});
  const std::string db_path = Join(folder, kDatabaseFileName);
  if (SaveSignatureDatabase(db_path, database) != FileStatus::kOk) {
    error = db_path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace karvo::testfiles

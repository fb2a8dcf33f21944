/*
 * Compiles the built-in signature table into a pattern set and maps a found set index back to the
 * table entry's name, declared size and 1-based position. CompileTable parses each "hex:name:size"
 * string up to the sentinel entry, converting the hex with HexToBytes, and Table builds that once
 * on first use. File searches open the file through FileReader and feed it in 1 MiB pieces into a
 * BytePatternStream until the end or a settled answer; buffer searches go to the set directly. A
 * match then becomes a threat row whose verdict text comes from the declared size and the file's
 * length.
 */
#include "detect/byte_patterns.h"

#include <charconv>
#include <utility>
#include <vector>

#include "core/file_reader.h"
#include "detect/byte_pattern_stream.h"

namespace karvo {
namespace {

// Gives 0 to 15 for a hexadecimal digit in either case and -1 for any other character; HexToBytes
// ends a pair's value at -1.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSkippedBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

struct Entry {
  std::string name;
  int64_t declared_size = 0;
  // Counts skipped entries too, so it stays the entry's position in the table.
  size_t index = 0;  // 1-based
};

// entries and the set's patterns are appended in step, so set index i names entries[i].
struct CompiledTable {
  std::vector<Entry> entries;  // the entries that can match, in table order
  BytePatternSet set;
};

CompiledTable CompileTable() {
  std::vector<Entry> entries;
  std::vector<std::string> patterns;
  for (size_t k = 0; k < BytePatternSignatures.size(); ++k) {
    std::string_view text = BytePatternSignatures[k];
    if (text == "Selesai:Selesai:Selesai") break;  // processed, never a match
    size_t c1 = text.find(':');
    size_t c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    // Entries with fewer than two colons are skipped; a missing first colon makes c2 npos as well.
    if (c2 == std::string_view::npos) continue;
    Entry e;
    e.name = std::string(text.substr(c1 + 1, c2 - c1 - 1));
    // A name the walk cannot tell from "no match" never matches.
    if (e.name.empty() || e.name == "Selesai") continue;
    std::string_view size_text = text.substr(c2 + 1);
    // declared_size stays 0 when the text after the second colon does not start with a number;
    // parsing stops at the first non-digit.
    std::from_chars(size_text.data(), size_text.data() + size_text.size(),
                    e.declared_size);
    // Uses k + 1, not the entry count, so the index still names the table line after skipped
    // entries.
    e.index = k + 1;
    patterns.push_back(HexToBytes(text.substr(0, c1)));
    entries.push_back(std::move(e));
  }
  return {std::move(entries), BytePatternSet(std::move(patterns))};
}

// A function-local static: compiled on the first call, with thread-safe initialization.
const CompiledTable& Table() {
  static const CompiledTable table = CompileTable();
  return table;
}

// One read's size and the size of the buffer FirstPatternInFile allocates once.
constexpr size_t kReadPiece = size_t{1} << 20;

}  // namespace

std::string HexToBytes(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2 + 1);
  // Steps two characters at a time; substr at the end yields the odd last character alone, so
  // "0A1" gives bytes 0A and 01.
  for (size_t i = 0; i < hex.size(); i += 2) {
    std::string_view pair = hex.substr(i, 2);
    int value = 0;
    for (char c : pair) {
      // A skipped blank still uses up one of the pair's two characters, so "A B" reads as pairs "A
      // " and "B", giving 0A and 0B.
      if (IsSkippedBlank(c)) continue;
      int v = HexDigitValue(c);
      if (v < 0) break;
      value = value * 16 + v;
    }
    out.push_back(static_cast<char>(value));
  }
  return out;
}

size_t FirstPatternInFile(const std::string& path, const BytePatternSet& set) {
  FileReader reader(path);
  // A file that cannot be opened gives no pattern, the same as data without a match.
  if (reader.status() != FileStatus::kOk) return BytePatternSet::kNone;
  BytePatternStream stream(set);
  std::vector<uint8_t> buffer(kReadPiece);
  for (;;) {
    const size_t got = reader.Read(buffer.data(), buffer.size());
    // A read error gives kNone, dropping any pattern already found.
    if (reader.failed()) return BytePatternSet::kNone;
    stream.Feed({buffer.data(), got});
    // A short read counts as the end of the data. When the length is a multiple of the piece size,
    // the last read returns 0 and an empty piece is fed, which still lets an empty pattern be
    // found in an empty file.
    if (got < buffer.size() || stream.settled()) break;
  }
  return stream.first();
}

std::string FileContainsBytes(const std::string& path, std::string_view bytes,
                              std::string_view name) {
  BytePatternSet set({std::string(bytes)});
  // The set holds a single pattern, so index 0 means it occurs.
  return FirstPatternInFile(path, set) == 0 ? std::string(name) : std::string();
}

bool BufferContainsBytes(std::span<const uint8_t> data, std::string_view bytes) {
  BytePatternSet set({std::string(bytes)});
  return set.FirstPresent(data) == 0;
}

const BytePatternSet& BytePatternSignatureSet() { return Table().set; }

BytePatternMatch BytePatternMatchOf(size_t set_index) {
  // kNone, or any index past the entries, gives an empty match whose found() is false.
  if (set_index >= Table().entries.size()) return {};
  const Entry& e = Table().entries[set_index];
  return {e.name, e.declared_size, e.index};
}

BytePatternMatch MatchBytePatterns(const std::string& path) {
  return BytePatternMatchOf(FirstPatternInFile(path, Table().set));
}

BytePatternMatch MatchBytePatternsInBuffer(std::span<const uint8_t> data) {
  return BytePatternMatchOf(Table().set.FirstPresent(data));
}

std::string BytePatternThreatText(const BytePatternMatch& match, uint64_t file_length) {
  // A negative declared size also counts as an infected host; a file exactly the declared size
  // gives "Detected". For example, declared 17920 and a 20000-byte file give the infected text.
  bool infected_host =
      match.declared_size < 0 || static_cast<uint64_t>(match.declared_size) < file_length;
  return infected_host ? "Infected File by " + match.name : std::string("Detected");
}

FileThreatRow BytePatternRow(const std::string& path, uint64_t file_length,
                             const BytePatternMatch& match) {
  FileThreatRow row;
  row.path = path;
  row.size_text = FileSizeKbText(file_length);
  row.scanning_type = "Variant";
  row.threat_type = BytePatternThreatText(match, file_length);
  row.file_name = path;
  return row;
}

std::optional<FileThreatRow> CheckBytePatterns(const std::string& path) {
  BytePatternMatch match = MatchBytePatterns(path);
  if (!match.found()) return std::nullopt;
  // The length is read separately, after the search has finished.
  std::optional<uint64_t> length = FileLength(path);
  if (!length) {
    // Gone right after the match: the row keeps its path only.
    FileThreatRow row;
    row.path = path;
    return row;
  }
  return BytePatternRow(path, *length, match);
}

std::string_view FileKindText(std::string_view file_name) {
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {".BAT", "MS DOS Batch File"},
      {".EXE", "Application"},
      {".JPG", "Image"},
      {".BMP", "Image"},
      {".GIF", "Image"},
      {".XLS", "Ms Excel Document"},
      {".PDF", "Adobe Acrobat Document"},
      {".HLP", "Help File"},
      {".DOC", "Ms Word Document"},
      {".RTF", "Rich Text Format"},
      {".SWF", "Flash Movie"},
      {".FLA", "Flash Document"},
      {".TXT", "Text Document"},
      {".DLL", "Dynamic Link Library"},
      {".SCR", "Screen Saver"},
      {"HTML", "HTML Document"},
      {".ZIP", "Compressed"},
  };
  // Only the last four characters are compared, which is why the HTML key has no dot; "a.htm"
  // gives ".HTM" and is unknown.
  std::string_view tail =
      file_name.size() > 4 ? file_name.substr(file_name.size() - 4) : file_name;
  std::string upper(tail);
  // ASCII letters only are uppercased, so keys match names in either case.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const auto& [key, kind] : kKinds) {
    if (upper == key) return kind;
  }
  return "Tak diketahui.";
}

}  // namespace karvo

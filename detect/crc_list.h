// The checksum list: whole files recognised by their CRC-32, looked up in the
// text file "\KARVO.dll" beside the program. Each field of the file is
// key ":" name, the key being the checksum in the program's hexadecimal text
// form; the field "Selesai:Selesai" ends the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_reader.h"
#include "detect/file_threat_row.h"

namespace karvo {

// Splits a text into fields like the text-file field reader of the list's
// writers: fields end at a comma or a line end (CR, LF or CR LF); leading
// spaces and tabs are skipped and trailing ones dropped; a field that starts
// with a double quote runs to the next double quote (commas inside are kept;
// an unclosed quote ends at the line end) and whatever follows the closing
// quote up to the next comma or line end is dropped.
class ListFieldReader {
 public:
  explicit ListFieldReader(std::string_view text) : text_(text) {}
  // The next field as offsets into the text; false at the end of the text.
  bool Next(size_t& offset, size_t& length);
  bool Next(std::string& field);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Lists larger than this are read only up to their last line end within it.
inline constexpr size_t kCrcListMaxBytes = size_t{4} << 20;

// A parsed list: for every key, the name of its first field, up to and
// including the end field.
class CrcList {
 public:
  static CrcList Parse(std::string_view text);

  // The name of the first field whose key equals `key` exactly, or "".
  std::string Lookup(std::string_view key) const;
  size_t key_count() const { return entries_.size(); }
  bool has_end_marker() const { return has_end_; }

 private:
  struct Entry {
    uint32_t key_offset, key_length, name_offset, name_length;
  };
  std::string_view KeyOf(const Entry& e) const {
    return std::string_view(text_).substr(e.key_offset, e.key_length);
  }
  std::string text_;
  std::vector<Entry> entries_;  // sorted by key, one per key (its first field)
  bool has_end_ = false;
};

// Keeps the parsed list of one file and reads the file again only when its
// size or modification time changed, which gives the same answers as reading
// the list afresh for every lookup.
class CrcListCache {
 public:
  // The name listed for `key` in the list file, or "" (also when the file is
  // missing or unreadable).
  std::string Lookup(const std::string& list_path, std::string_view key);
  // The list as the file now holds it (empty when missing or unreadable).
  // The reference stays valid; a later call may change what it holds.
  const CrcList& List(const std::string& list_path);
  // How often a list file was read and parsed.
  size_t loads() const { return loads_; }

 private:
  std::string path_;
  std::optional<FileStamp> stamp_;
  CrcList list_;
  size_t loads_ = 0;
};

// Lookup through one process-wide cache (the program has one UI thread; the
// cache is not meant to be shared between threads).
std::string LookupCrcList(const std::string& list_path, std::string_view key);
// The list of that cache, as the file now holds it.
const CrcList& CurrentCrcList(const std::string& list_path);

// The lookup key of a file: its CRC-32 in the program's hexadecimal form,
// "0" for an empty, missing or unreadable file. Read in bounded pieces.
std::string CrcListKey(const std::string& path);
// The same over bytes already in memory.
std::string CrcListKeyOfBytes(std::span<const uint8_t> data);

// The label that decides how a hit is shown, from what the heuristic engine
// found in the file's own sample: "" when the sample is empty; otherwise the
// last pass's embedded name, else the file's CRC-32 text, else "Suspected".
std::string CrcListLabel(bool sample_is_empty, std::string_view last_pass_name,
                         std::string_view file_crc_text);

// "Suspected File" when the label is a random-looking name (the heuristic
// engine's random-name test), else "Detected Virus " + the listed name.
std::string CrcListThreatText(std::string_view listed_name, bool label_is_random_name);

// The file threat list row of a hit; drawn green when it is a suspect.
FileThreatRow CrcListRow(const std::string& path, uint64_t file_length,
                         std::string_view listed_name, bool label_is_random_name);

}  // namespace karvo

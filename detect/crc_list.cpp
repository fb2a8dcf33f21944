/*
 * Parses the checksum list into key-sorted entries that hold offsets into one owned copy of the
 * text, caches that parse per file, and builds the keys, labels and rows used when a file's
 * checksum is listed. Parse runs ListFieldReader over the text, splits each field at its first
 * colon and stops after the end field. It then stable-sorts the entries and keeps the first one
 * per key, so Lookup can binary-search. CrcListCache::List compares the path and file stamp before
 * reusing the parse, and re-reads the file otherwise.
 */
#include "detect/crc_list.h"

#include <algorithm>

#include "core/checksum_text.h"
#include "detect/crc32.h"

namespace karvo {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool ListFieldReader::Next(size_t& offset, size_t& length) {
  const size_t n = text_.size();
  while (pos_ < n && IsBlank(text_[pos_])) ++pos_;
  if (pos_ >= n) return false;
  if (text_[pos_] == '"') {
    size_t end = pos_ + 1;
    while (end < n && text_[end] != '"' && !IsLineEnd(text_[end])) ++end;
    // For the input "AB"x, the field is AB with length 2. The loop below then skips x up to the
    // separator.
    offset = pos_ + 1;
    length = end - offset;
    pos_ = end;
    if (pos_ < n && text_[pos_] == '"') ++pos_;
    while (pos_ < n && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
  } else {
    size_t end = pos_;
    while (end < n && text_[end] != ',' && !IsLineEnd(text_[end])) ++end;
    size_t last = end;
    while (last > pos_ && IsBlank(text_[last - 1])) --last;
    offset = pos_;
    length = last - pos_;
    pos_ = end;
  }
  // This step consumes one separator, and CR LF counts as one. A blank line still yields an empty
  // field: "a\n\nb" gives a, "", b. A comma at the very end of the text yields no further field.
  if (pos_ < n) {
    bool cr = text_[pos_] == '\r';
    ++pos_;
    if (cr && pos_ < n && text_[pos_] == '\n') ++pos_;
  }
  return true;
}

bool ListFieldReader::Next(std::string& field) {
  size_t offset = 0;
  size_t length = 0;
  if (!Next(offset, length)) return false;
  field.assign(text_.substr(offset, length));
  return true;
}

CrcList CrcList::Parse(std::string_view text) {
  if (text.size() > kCrcListMaxBytes) {
    // Keep whole lines only: a field cut in half could carry a shortened key
    // that names some other file.
    text = text.substr(0, kCrcListMaxBytes);
    size_t last_end = text.find_last_of("\r\n");
    // When no line end falls within the limit, the whole list is dropped and stays empty.
    text = last_end == std::string_view::npos ? std::string_view() : text.substr(0, last_end + 1);
  }
  CrcList list;
  // Entries store offsets, not views, so they stay valid when the list is moved. The 4 MiB cap
  // keeps every offset within uint32_t.
  list.text_.assign(text);
  std::string_view all(list.text_);
  ListFieldReader reader(all);
  size_t offset = 0;
  size_t length = 0;
  while (reader.Next(offset, length)) {
    std::string_view field = all.substr(offset, length);
    // The key ends at the first colon: "K:a:b" has key K and name "a:b".
    size_t colon = field.find(':');
    Entry e;
    e.key_offset = static_cast<uint32_t>(offset);
    if (colon == std::string_view::npos) {
      // No name: the whole field is the key and its name is empty.
      e.key_length = static_cast<uint32_t>(length);
      e.name_offset = static_cast<uint32_t>(offset + length);
      e.name_length = 0;
    } else {
      e.key_length = static_cast<uint32_t>(colon);
      e.name_offset = static_cast<uint32_t>(offset + colon + 1);
      e.name_length = static_cast<uint32_t>(length - colon - 1);
    }
    list.entries_.push_back(e);
    // The end field is stored before the loop breaks, so the key "Selesai" finds the name
    // "Selesai". Fields after it are never read.
    if (field == "Selesai:Selesai") {
      list.has_end_ = true;
      break;
    }
  }
  auto by_key = [&list](const Entry& a, const Entry& b) {
    return list.KeyOf(a) < list.KeyOf(b);
  };
  // Stable, so the first field of each key stays in front of its repeats.
  std::stable_sort(list.entries_.begin(), list.entries_.end(), by_key);
  auto same_key = [&list](const Entry& a, const Entry& b) {
    return list.KeyOf(a) == list.KeyOf(b);
  };
  // std::unique keeps the first entry of each run of equal keys; the stable sort placed the
  // earliest field there.
  list.entries_.erase(std::unique(list.entries_.begin(), list.entries_.end(), same_key),
                      list.entries_.end());
  list.entries_.shrink_to_fit();
  return list;
}

std::string CrcList::Lookup(std::string_view key) const {
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [this](const Entry& e, std::string_view k) { return KeyOf(e) < k; });
  // A miss and a listed empty name both give "".
  if (it == entries_.end() || KeyOf(*it) != key) return "";
  return text_.substr(it->name_offset, it->name_length);
}

const CrcList& CrcListCache::List(const std::string& list_path) {
  std::optional<FileStamp> stamp = FileStampOf(list_path);
  // When the file is missing, stamp is empty, so the cache is reset and an empty list is returned
  // without a read.
  bool current = stamp && stamp_ && *stamp == *stamp_ && list_path == path_;
  if (!current) {
    path_.clear();
    stamp_.reset();
    list_ = CrcList();
    if (!stamp) return list_;
    Bytes bytes;
    // Reading one byte past the limit lets Parse see that the file is too long and cut it at a
    // line end. A file of exactly the limit is kept whole.
    FileStatus status = ReadFilePrefix(list_path, kCrcListMaxBytes + 1, bytes);
    // The counter grows on every read attempt, including failed ones.
    ++loads_;
    if (status != FileStatus::kOk) return list_;
    list_ = CrcList::Parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The stamp from before the read: a change made while reading shows as a
    // different stamp next time and the list is read again.
    path_ = list_path;
    stamp_ = stamp;
  }
  return list_;
}

std::string CrcListCache::Lookup(const std::string& list_path, std::string_view key) {
  return List(list_path).Lookup(key);
}

namespace {

CrcListCache& ProcessCrcListCache() {
  static CrcListCache cache;
  return cache;
}

}  // namespace

std::string LookupCrcList(const std::string& list_path, std::string_view key) {
  return ProcessCrcListCache().Lookup(list_path, key);
}

const CrcList& CurrentCrcList(const std::string& list_path) {
  return ProcessCrcListCache().List(list_path);
}

std::string CrcListKey(const std::string& path) { return clsCRC().FileChecksum(path); }

std::string CrcListKeyOfBytes(std::span<const uint8_t> data) {
  // Empty data gives "0" to match CrcListKey of an empty file, not the checksum of zero bytes.
  return data.empty() ? "0" : ChecksumText(Crc32Of(data));
}

std::string CrcListLabel(bool sample_is_empty, std::string_view last_pass_name,
                         std::string_view file_crc_text) {
  // An empty sample yields an empty label no matter what else is given.
  if (sample_is_empty) return "";
  if (!last_pass_name.empty()) return std::string(last_pass_name);
  if (!file_crc_text.empty()) return std::string(file_crc_text);
  return "Suspected";
}

std::string CrcListThreatText(std::string_view listed_name, bool label_is_random_name) {
  // The listed name is not used for a random-looking label.
  if (label_is_random_name) return "Suspected File";
  return "Detected Virus " + std::string(listed_name);
}

FileThreatRow CrcListRow(const std::string& path, uint64_t file_length,
                         std::string_view listed_name, bool label_is_random_name) {
  FileThreatRow row;
  row.path = path;
  row.size_text = FileSizeKbText(file_length);
  row.scanning_type = "Variant";
  row.threat_type = CrcListThreatText(listed_name, label_is_random_name);
  row.file_name = path;
  row.green = label_is_random_name;
  return row;
}

}  // namespace karvo

/*
 * Fills the known-virus list by appending each name with its same-index signature unless a
 * matching row is already there, then rewrites both labels. The local case-blind compare serves
 * only the checksum match.
 */
#include "detect/known_virus_list.h"

#include <algorithm>
#include <string_view>

namespace karvo {
namespace {

// Only ASCII "A".."Z" are folded, so "1a2b" equals "1A2B" while every other byte must match
// exactly; a length mismatch fails before any byte is compared.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

void FillKnownVirusList(KnownVirusList& list, std::span<const std::string> names,
                        std::span<const std::string> signatures, int major_version,
                        int minor_version) {
  for (size_t i = 0; i < names.size(); ++i) {
    std::string checksum = i < signatures.size() ? signatures[i] : std::string();
    bool listed = std::any_of(list.rows.begin(), list.rows.end(), [&](const KnownVirusRow& row) {
      if (checksum.empty()) return row.checksum.empty() && row.name == names[i];
      return EqualIgnoringCase(row.checksum, checksum);
    });
    if (!listed) list.rows.push_back({names[i], std::move(checksum)});
  }
  // The count is the number of names given, not of rows added, so a second fill leaves the same
  // label.
  list.count_label = "Virus DB : " + std::to_string(names.size());
  list.version_label =
      "Version : " + std::to_string(major_version) + "." + std::to_string(minor_version);
}

}  // namespace karvo

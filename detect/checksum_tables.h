// Tables of the sampled-checksum signatures and of the icon checksums.
//
// API:
//   CompiledChecksumTexts()              the texts built from detect/data/
//   BuildChecksumTables(texts, tables)   splits texts into tables
//   LoadChecksumTables()                 fills the program's tables, once
//   LoadedChecksumTables()               the program's tables (empty before)
//   FindSampleSignature(tables, a, b, c) row whose three keys are a, b, c
//   FindIconChecksum(tables, key)        row of an icon key
//
// The tables are compiled in as "|"-separated texts (generated at build time
// from detect/data/checksum_signatures.tsv and icon_checksums.txt by
// detect/generate_checksum_data.cmake) and split when the main window loads.
// The unsplit sample and icon texts stay available for the detector's quick
// substring tests. Keys are compared exactly and case-sensitively. An empty
// key (a row whose keys are not known yet) and the key "0" (what any short
// file or empty picture gives) never match.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

struct ChecksumTableTexts {
  std::string_view sample_a;  // "|k0|k1|...|kN-1|": keys at position 4000
  std::string_view sample_b;  // at 4250
  std::string_view sample_c;  // at 4500
  std::string_view virus_names;     // "n0|n1|...|nN-1"
  std::string_view icon_checksums;  // "i0|...|iM-1"
  std::string_view icon_families;   // "f0|...|fM-1"
};

// Defined by the generated source.
const ChecksumTableTexts& CompiledChecksumTexts();

struct ChecksumTables {
  std::string sample_text_a, sample_text_b, sample_text_c, icon_text;
  // Fields of the sample texts: 0 and N + 1 are the empty ends, 1..N keys.
  std::vector<std::string> sample_list_a, sample_list_b, sample_list_c;
  // Index i - 1 holds A[i] B[i] C[i] joined (the combined signature of row
  // i - 1); the last two entries are empty.
  std::vector<std::string> sample_signatures;
  std::vector<std::string> virus_names;  // names sample_signatures[k]
  std::vector<std::string> icon_checksums;
  std::vector<std::string> icon_families;  // names icon_checksums[k]
};

// Fills `tables` only when the texts are consistent (the three sample texts
// begin and end with "|" and have as many keys as there are names; as many
// icon keys as families); otherwise returns false and leaves it as it was.
bool BuildChecksumTables(const ChecksumTableTexts& texts, ChecksumTables& tables);

// Called once, before the first detection (all detection runs on the user
// interface thread; the tables are not guarded). Compiled texts that do not
// fit together leave the tables empty, so nothing is found by them.
void LoadChecksumTables();
const ChecksumTables& LoadedChecksumTables();

// Index into virus_names of the first row whose keys equal a, b and c.
std::optional<size_t> FindSampleSignature(const ChecksumTables& tables, std::string_view a,
                                          std::string_view b, std::string_view c);
// Index into icon_families of the first row with this key.
std::optional<size_t> FindIconChecksum(const ChecksumTables& tables, std::string_view key);

}  // namespace karvo

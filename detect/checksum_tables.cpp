/*
 * Splits the compiled "|"-separated texts into parallel lists and searches them for a row by exact
 * key. BuildChecksumTables checks that the lists line up before it replaces the tables. That check
 * lets the Find functions read the sample lists at k + 1 for each name row k. The program's copy
 * is one function-local static.
 */
#include "detect/checksum_tables.h"

namespace karvo {
namespace {

// Every bar ends a field. So "|a|b|" gives four fields whose first and last are empty, and an
// empty text gives one empty field.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) {
      fields.emplace_back(text.substr(start));
      return fields;
    }
    fields.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

bool IsUsableKey(std::string_view key) { return !key.empty() && key != "0"; }

ChecksumTables& Global() {
  static ChecksumTables tables;
  return tables;
}

}  // namespace

bool BuildChecksumTables(const ChecksumTableTexts& texts, ChecksumTables& tables) {
  ChecksumTables t;
  t.sample_text_a = texts.sample_a;
  t.sample_text_b = texts.sample_b;
  t.sample_text_c = texts.sample_c;
  t.icon_text = texts.icon_checksums;
  t.sample_list_a = Split(texts.sample_a);
  t.sample_list_b = Split(texts.sample_b);
  t.sample_list_c = Split(texts.sample_c);
  t.virus_names = Split(texts.virus_names);
  t.icon_checksums = Split(texts.icon_checksums);
  t.icon_families = Split(texts.icon_families);

  const size_t rows = t.virus_names.size();
  for (const auto* list : {&t.sample_list_a, &t.sample_list_b, &t.sample_list_c}) {
    // For example, two names need four fields in each sample text, as "|k0|k1|" gives.
    if (list->size() != rows + 2 || !list->front().empty() || !list->back().empty()) {
      return false;
    }
  }
  if (t.icon_checksums.size() != t.icon_families.size()) return false;

  const size_t u = t.sample_list_a.size() - 1;
  t.sample_signatures.resize(u + 1);
  // Fills indexes 0 to u - 2, one for each name row. The last two entries stay empty from the
  // resize.
  for (size_t i = 1; i < u; ++i) {
    t.sample_signatures[i - 1] = t.sample_list_a[i] + t.sample_list_b[i] + t.sample_list_c[i];
  }
  // The tables are built in a local and moved in only after every check passed, so a failed build
  // leaves the caller's tables untouched.
  tables = std::move(t);
  return true;
}

// The build's result is dropped: texts that do not fit leave the static as it was.
void LoadChecksumTables() { BuildChecksumTables(CompiledChecksumTexts(), Global()); }

const ChecksumTables& LoadedChecksumTables() { return Global(); }

std::optional<size_t> FindSampleSignature(const ChecksumTables& tables, std::string_view a,
                                          std::string_view b, std::string_view c) {
  // Keys are compared one by one, not as the joined signature: joined keys
  // of five and six digits can be split differently and match a wrong row.
  if (!IsUsableKey(a) || !IsUsableKey(b) || !IsUsableKey(c)) return std::nullopt;
  for (size_t k = 0; k < tables.virus_names.size(); ++k) {
    // Field k + 1 holds row k's key, because field 0 is the empty front.
    if (tables.sample_list_a[k + 1] == a && tables.sample_list_b[k + 1] == b &&
        tables.sample_list_c[k + 1] == c) {
      return k;
    }
  }
  return std::nullopt;
}

std::optional<size_t> FindIconChecksum(const ChecksumTables& tables, std::string_view key) {
  if (!IsUsableKey(key)) return std::nullopt;
  for (size_t k = 0; k < tables.icon_checksums.size(); ++k) {
    if (tables.icon_checksums[k] == key) return k;
  }
  return std::nullopt;
}

}  // namespace karvo

/*
 * Gives a file's verdict from two table lookups: three sampled-byte keys first, then the file's
 * icon key. Each key is first tried against the unsplit table text as a cheap substring test, and
 * only then is an exact row searched. An icon match is kept only when the file's icon count allows
 * it. The path forms narrow down to the ByteReader form: one opens a FileByteReader, and the other
 * adds the loaded tables and default options.
 */
#include "detect/checksum_detect.h"

#include <string_view>

#include "detect/icon_checksum.h"
#include "detect/pe_icon.h"
#include "detect/sample_key.h"

namespace karvo {
namespace {

bool Occurs(const std::string& text, const std::string& key) {
  return text.find(key) != std::string::npos;
}

bool ContainsUpper(const std::string& text, std::string_view upper_part) {
  std::string upper = text;
  // Only ASCII letters are raised; every other byte stays as it is.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper.find(upper_part) != std::string::npos;
}

std::string BySamples(const ChecksumTables& tables, const ByteReader& file) {
  // The substring tests only spare reading the later samples; the exact
  // comparison decides.
  const std::string a = SampleSquareSum(file, kSampleLastIndex, kSamplePositionA);
  if (!Occurs(tables.sample_text_a, a)) return {};
  const std::string b = SampleSquareSum(file, kSampleLastIndex, kSamplePositionB);
  if (!Occurs(tables.sample_text_b, b)) return {};
  const std::string c = SampleSquareSum(file, kSampleLastIndex, kSamplePositionC);
  if (!Occurs(tables.sample_text_c, c)) return {};
  std::optional<size_t> row = FindSampleSignature(tables, a, b, c);
  return row ? tables.virus_names[*row] : std::string();
}

// A caller's hook wins over both built-in ways. Only the picture-file way uses the path and the
// work folder.
std::string IconKey(const ByteReader& file, const std::string& path,
                    const ChecksumDetectOptions& options) {
  if (options.icon_checksum) return options.icon_checksum(path);
  if (options.icon_key_way == IconKeyWay::kInMemory) return IconChecksumInMemory(file);
  return IconChecksum(file, path, options.work_folder);
}

std::string ByIcon(const ChecksumTables& tables, const ByteReader& file,
                   const std::string& path, const ChecksumDetectOptions& options) {
  const std::string key = IconKey(file, path, options);
  if (!Occurs(tables.icon_text, key)) return {};
  std::optional<size_t> row = FindIconChecksum(tables, key);
  if (!row) return {};
  std::string result = tables.icon_families[*row] + kVariantSuffix;
  // The count hook, when set, replaces counting the group icons from the file's bytes.
  const int icons = options.count_icons ? options.count_icons(path) : CountGroupIcons(file);
  // A family whose name holds APEL or CYRAX in any case keeps its match even with several icons.
  // For example, a file with 3 icons and the family "apel" still gives "apel.Variant".
  if (icons > 1 && !ContainsUpper(result, "APEL") && !ContainsUpper(result, "CYRAX")) {
    return {};
  }
  return result;
}

}  // namespace

std::string DetectByChecksum(const ChecksumTables& tables, const ByteReader& file,
                             const ChecksumDetectOptions& options, const std::string& path) {
  // The MZ test runs first, so a file that is not an executable costs no sample reads and no icon
  // work.
  if (!HasMzHeader(file)) return {};
  std::string name = BySamples(tables, file);
  if (!name.empty()) return name;
  // Reached only when no sample row matched, so a sample match always wins over an icon match.
  return ByIcon(tables, file, path, options);
}

std::string DetectByChecksum(const ChecksumTables& tables, const std::string& path,
                             const ChecksumDetectOptions& options) {
  FileByteReader file(path);
  if (!file.IsOpen()) return {};
  return DetectByChecksum(tables, file, options, path);
}

std::string DetectByChecksum(const std::string& path, const std::string& work_folder) {
  ChecksumDetectOptions options;
  options.work_folder = work_folder;
  return DetectByChecksum(LoadedChecksumTables(), path, options);
}

}  // namespace karvo

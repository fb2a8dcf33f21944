// Runs the heuristic checks on arbitrary bytes, as malware writes them: the
// sample and its passes, the shortcut and word tests, the delimiter lists
// and embedded-pattern test, and the name, location and own-file rules on a
// path taken from the input. Besides memory faults it checks the results
// stay inside what the checks can give.
//
// Input: one option byte (level, "System Process", rules), two raw doubles
// for the third pass's random numbers (any bits, NaN and infinities too), a
// path up to the first line feed, then the file's bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "detect/content_tests.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"
#include "detect/heuristic_facts.h"
#include "detect/heuristic_sample.h"
#include "detect/name_rules.h"
#include "detect/own_files.h"
#include "detect/suspect_report.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

bool Within(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() &&
                          part.data() + part.size() <= whole.data() + whole.size());
}

double TakeDouble(const uint8_t*& data, size_t& size) {
  double value = 0;
  if (size >= sizeof value) {
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
  }
  return value;
}

// The conversion slots agree with the text's value.
void CheckConversions(std::string_view text) {
  using namespace karvo;
  const std::optional<double> value = NumericValueOf(text);
  if (const std::optional<std::string> decimal = DecimalOfText(text)) {
    Require(value.has_value());
    const std::optional<double> back = NumericValueOf(*decimal);
    Require(back.has_value() && std::fabs(*back - *value) <= 1e-9 * std::fabs(*value) + 1e-27);
  }
  if (const std::optional<std::string> hex = HexOfText(text)) {
    Require(value.has_value() && !hex->empty() && hex->size() <= 8);
  }
  if (const std::optional<std::string> octal = OctalOfText(text)) Require(octal->size() <= 11);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace karvo;
  if (size == 0) return 0;
  const uint8_t options = data[0];
  ++data;
  --size;
  const ProtectionLevel level = (options & 3) == 0   ? ProtectionLevel::kBasic
                                : (options & 3) == 2 ? ProtectionLevel::kExpert
                                                     : ProtectionLevel::kTotal;
  const bool system_only = (options & 4) != 0;
  const auto pass_rule = static_cast<PassRule>(((options >> 3) & 3) % 3);
  const auto exclusion = static_cast<ExclusionRule>(((options >> 5) & 3) % 3);
  const double randoms[2] = {TakeDouble(data, size), TakeDouble(data, size)};

  const std::string_view rest(reinterpret_cast<const char*>(data), size);
  const size_t line_end = rest.find('\n');
  const std::string path(rest.substr(0, line_end));
  const std::string_view file_text = line_end == std::string_view::npos
                                         ? std::string_view()
                                         : rest.substr(line_end + 1);
  const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(file_text.data()),
                                      file_text.size());

  // Path rules.
  const bool foreign = IsForeign(path, "C:\\Program Files\\KARVO", exclusion, "C:");
  Require(!foreign || !path.empty());
  (void)InWatchedLocation(path, system_only);
  (void)IsSparedByFolderGuard(path);
  if (IsRandomName(path)) Require(path.size() < 9 && path.find('.') == std::string::npos);
  const DelimiterList path_slots = FullDelimiterList(path);
  Require(path_slots.size() == kFullListSlots);
  CheckConversions(path);

  // The sample and its passes.
  const std::string sample = HeuristicSampleOf(file, level);
  if (level != ProtectionLevel::kExpert) Require(sample.size() == kChunkSize);
  if (IsBlankSample(sample)) return 0;

  size_t draw = 0;
  const UniformSource random = [&] { return randoms[draw++ % 2]; };
  const size_t start = ThirdPassStart(sample.size(), randoms[0], randoms[1]);
  Require(start >= 1 && (start <= sample.size() || sample.size() <= 1));

  const bool exploit_a = HasShortcutExploitA(sample);
  const bool exploit_b = HasShortcutExploitB(sample);
  const bool word = HasWord(sample, "CopyFileA");
  if (exploit_a || exploit_b || word) Require(sample.size() >= 9);

  const int passes = HeuristicPassCount(path, level, pass_rule);
  Require(passes >= 0 && passes <= 3);

  // What the scan's checks learn from the file's one read: the same sample,
  // one entry a pass, names found in the chunk, a label wherever a report
  // can use one.
  size_t facts_draw = 0;
  const UniformSource facts_random = [&] { return randoms[facts_draw++ % 2]; };
  const HeuristicFacts facts =
      HeuristicFactsOf(path, ContentOfBytes(file), {level, "CopyFileA", facts_random});
  Require(!facts.blank && facts.word_found == WordCheckFinds(sample, "CopyFileA"));
  Require(facts.exploit_a == exploit_a && facts.exploit_b == exploit_b);
  Require(facts.passes.size() == static_cast<size_t>(HeuristicPassCount(path, level)));
  for (const PassFacts& p : facts.passes) {
    Require(p.embedded_basic.size() < kChunkSize && p.embedded_full.size() < kChunkSize);
    if (!p.text.empty()) Require(!p.label.empty());
  }
  for (int pass = 1; pass <= 3; ++pass) {
    const std::string_view chunk = PassChunk(sample, pass, random);
    Require(chunk.size() <= kChunkSize && Within(chunk, sample));
    Require(!chunk.empty());

    const DelimiterList slots =
        level == ProtectionLevel::kBasic ? BasicDelimiterList(chunk) : FullDelimiterList(chunk);
    Require(slots.size() == (level == ProtectionLevel::kBasic ? kBasicListSlots
                                                             : kFullListSlots));
    CheckConversions(chunk);
    const std::string name = FindEmbeddedPatternIn(file, chunk, slots);
    Require(name.size() < chunk.size());
    Require(name.empty() || chunk.find(name) != std::string_view::npos);

    if (SuspectTextAllowsReport(path, chunk)) {
      const std::string label = name.empty() ? std::string("Suspected") : name;
      const SuspectRowTexts texts = SuspectRow(SuspectReportKind::kRtp, path, file.size(), label);
      Require(texts.row.green == IsRandomName(label));
      (void)SuspectWarning(path, label, chunk);
    }
  }
  return 0;
}

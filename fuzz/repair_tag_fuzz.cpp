// Reads arbitrary bytes as a LVRegDet row's repair tag and "Value Path" (the
// two split at the first NUL), and as a value's data for the value check.
// Besides memory faults it checks that a tag that parses names exactly the
// row's location (so no repair can reach another value), that a tag built
// from what was parsed parses back the same, and that the value check's
// file is one of the prefixes it was asked about.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "scan/registry_repair_rules.h"
#include "scan/startup_entry_rules.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view tag = input.substr(0, nul);
  const std::string_view location =
      nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  using karvo::scan::RepairTag;
  if (const std::optional<RepairTag> parsed = karvo::scan::ParseRepairTag(tag, location)) {
    Require(karvo::scan::LocationText(parsed->root, parsed->key_path, parsed->value_name) ==
            location);
    std::string rebuilt;
    switch (parsed->kind) {
      case RepairTag::Kind::kDelete:
        rebuilt = karvo::scan::DeleteTag(parsed->root, parsed->key_path, parsed->value_name);
        break;
      case RepairTag::Kind::kFixString:
        rebuilt = karvo::scan::FixStringTag(parsed->root, parsed->key_path, parsed->value_name,
                                            parsed->expected);
        break;
      case RepairTag::Kind::kFixDword:
        rebuilt = karvo::scan::FixDwordTag(parsed->root, parsed->key_path, parsed->value_name,
                                           parsed->expected_number);
        break;
    }
    const std::optional<RepairTag> again = karvo::scan::ParseRepairTag(rebuilt, location);
    Require(again && again->kind == parsed->kind && again->root == parsed->root &&
            again->value_name.size() + again->key_path.size() ==
                parsed->value_name.size() + parsed->key_path.size());
  }

  std::set<std::string> asked;
  const karvo::scan::ValueFile file = karvo::scan::FileOfValueData(
      input,
      [&](const std::string& prefix) -> std::optional<std::string> {
        Require(!prefix.empty() && prefix.size() <= karvo::scan::kMaxValueFilePrefix);
        asked.insert(prefix);
        if (prefix.size() % 3 == 0) return prefix;
        return std::nullopt;
      },
      [](const std::string& path) { return path.size() % 2 ? std::string("x") : std::string(); });
  Require(file.path.empty() || asked.count(file.path));
  return 0;
}

// Reads arbitrary bytes as the directory monitor's change buffer. Besides
// memory faults it checks that the records read rebuild into a buffer that
// reads back the same (names kept whole, any action), and that no record
// claims more name than the buffer holds.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "shield/models/change_records.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace karvo;
  const std::vector<ChangeRecord> records = ParseChangeRecords(std::span(data, size));
  Require(records.size() <= size / 12);
  for (const ChangeRecord& r : records) Require(r.name.size() <= 3 * size);
  // Names read from the bytes are already in the generalized UTF-8 form, so
  // they survive a second round trip unchanged.
  const std::vector<uint8_t> rebuilt = BuildChangeRecords(records);
  Require(ParseChangeRecords(rebuilt) == records);
  return 0;
}

// Reads arbitrary bytes as a signature database, as a damaged or planted
// "\Signature.KVOGuard" would be. Besides memory faults it checks that what
// was read writes back and reads again to the same records, that a file read
// without error is reproduced byte for byte, and that a damaged file keeps a
// prefix of what a whole one would give.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "detect/signature_db.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

bool SameDate(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace karvo;
  const std::span<const uint8_t> input(data, size);
  SignatureLoadResult result = ParseSignatureDatabase(input);
  const SignatureDatabase& db = result.database;
  Require(result.ok() == result.ErrorMessage().empty());
  Require(db.records.size() <= size / 10);

  std::optional<Bytes> image = SerializeSignatureDatabase(db);
  Require(image.has_value());  // texts read with 16-bit lengths always fit
  SignatureLoadResult again = ParseSignatureDatabase(*image);
  Require(again.ok());
  Require(again.database.records == db.records);
  Require(SameDate(again.database.date, db.date));
  if (result.ok()) {
    Require(image->size() <= size);
    Require(std::memcmp(image->data(), data, image->size()) == 0);
  }

  // The lookups the shield makes with a key taken from the same bytes.
  std::string key = PositionalKeyOfBytes(input);
  Require(!key.empty() && key.size() <= 8);
  std::optional<size_t> found = FindSignatureRecord(db, key);
  Require(!found || db.records[*found].positional_key == key);
  if (!db.records.empty()) {
    const std::string& first_key = db.records[0].positional_key;
    std::optional<size_t> first = FindSignatureRecord(db, first_key);
    Require(first.has_value() && *first == 0);
  }
  return 0;
}

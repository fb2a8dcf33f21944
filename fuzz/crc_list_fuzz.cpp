// Reads arbitrary bytes as the checksum list "\KARVO.dll". Besides memory
// faults it checks that the field reader stays inside the text and always
// moves on, and that the parsed list answers every key exactly as reading the
// list field by field from the top would.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "detect/crc_list.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

std::string WalkLookup(std::string_view text, std::string_view key) {
  karvo::ListFieldReader reader(text);
  std::string field;
  while (reader.Next(field)) {
    size_t colon = field.find(':');
    if (std::string_view(field).substr(0, colon) == key) {
      return colon == std::string::npos ? "" : field.substr(colon + 1);
    }
    if (field == "Selesai:Selesai") break;
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace karvo;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> keys = {"", "0", "CBF43926", "Selesai"};
  ListFieldReader reader(text);
  size_t offset = 0;
  size_t length = 0;
  size_t fields = 0;
  while (reader.Next(offset, length)) {
    Require(offset <= size && length <= size - offset);
    Require(++fields <= size);  // every field consumes at least one byte
    std::string_view field = text.substr(offset, length);
    if (keys.size() < 64) keys.emplace_back(field.substr(0, field.find(':')));
  }

  const CrcList list = CrcList::Parse(text);
  Require(list.key_count() <= fields);
  for (const std::string& key : keys) Require(list.Lookup(key) == WalkLookup(text, key));
  return 0;
}

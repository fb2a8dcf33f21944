// Decodes arbitrary bytes as a quarantine container (a damaged container
// must give a defined status, never a bad access) and checks that encoding
// the same bytes and decoding the result gives them back.
#include <cstdint>
#include <cstdlib>

#include "core/file_bytes.h"
#include "quarantine/cls_qua.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const karvo::Bytes input(data, data + size);
  karvo::ClsQua qua;

  karvo::Bytes buffer = input;
  switch (qua.DecodeByte(buffer)) {
    case karvo::QuaStatus::kIdentificationError:
    case karvo::QuaStatus::kCorrupt:
      if (buffer != input) std::abort();  // must be left unchanged
      if (qua.LastError().number == 0) std::abort();
      break;
    case karvo::QuaStatus::kStored:
      if (buffer.size() + 4 != input.size()) std::abort();
      break;
    case karvo::QuaStatus::kOk:
    case karvo::QuaStatus::kChecksumError:
      // Each value costs at least one data bit.
      if (buffer.size() > 8 * input.size()) std::abort();
      break;
  }

  karvo::Bytes round_trip = input;
  qua.EncodeByte(round_trip);
  karvo::QuaStatus status = qua.DecodeByte(round_trip);
  if (status != karvo::QuaStatus::kOk && status != karvo::QuaStatus::kStored) std::abort();
  if (round_trip != input) std::abort();
  return 0;
}

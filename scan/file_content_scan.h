// One file read front to back, once, into the content scanner
// (detect/content_scanner.h): whole when it fits the buffer, else in pieces
// of the buffer's size. The file-reading half of the one engine path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "detect/content_scanner.h"

namespace karvo::scan {

enum class FileScanOutcome {
  kScanned,  // every byte read and judged
  kSkipped,  // a link met in a folder, a device, a FIFO: passed over on purpose
  kFailed,   // missing, unreadable or a read error: no verdict
};

struct FileScanResult {
  FileScanOutcome outcome = FileScanOutcome::kFailed;
  uint64_t bytes = 0;   // bytes read and judged
  std::string message;  // why it was skipped or failed
};

class FileContentScan {
 public:
  // Files up to `max_buffer` bytes are held whole; larger ones are read in
  // pieces of that size. The buffer grows with need and is kept.
  FileContentScan(ContentScanner& scanner, size_t max_buffer);

  // `refuse_links`: the name came from a folder listing, so a link put in
  // its place is not followed. Findings are appended to `out`.
  FileScanResult Scan(const std::string& path, bool refuse_links,
                      std::vector<ContentFinding>& out);

 private:
  void Reserve(size_t size);

  ContentScanner& scanner_;
  size_t max_buffer_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
};

}  // namespace karvo::scan

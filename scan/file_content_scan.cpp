#include "scan/file_content_scan.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/file_reader.h"

namespace karvo::scan {

FileContentScan::FileContentScan(ContentScanner& scanner, size_t max_buffer)
    : scanner_(scanner), max_buffer_(std::max<size_t>(max_buffer, 1)) {}

void FileContentScan::Reserve(size_t size) {
  if (size <= capacity_ && buffer_) return;
  // Grows only: one allocation serves every smaller file after it. Not
  // zero-filled, as every byte used is read first.
  capacity_ = std::max({size, capacity_ * 2, size_t{1} << 20});
  if (capacity_ > max_buffer_) capacity_ = std::max(size, max_buffer_);
  buffer_.reset(new uint8_t[capacity_]);
}

FileScanResult FileContentScan::Scan(const std::string& path, bool refuse_links,
                                     std::vector<ContentFinding>& out) {
  FileScanResult result;
  FileReader reader;
  switch (reader.Open(path, refuse_links ? FileReader::Links::kRefuse : FileReader::Links::kFollow)) {
    case FileReader::OpenResult::kOk:
      break;
    case FileReader::OpenResult::kLink:
    case FileReader::OpenResult::kNotRegular:
      result.outcome = FileScanOutcome::kSkipped;
      result.message = reader.error();
      return result;
    case FileReader::OpenResult::kMissing:
    case FileReader::OpenResult::kUnreadable:
      result.message = "cannot open file: " + reader.error();
      return result;
  }
  const uint64_t size = reader.size();
  std::vector<ContentFinding> found;
  if (size <= max_buffer_) {
    Reserve(static_cast<size_t>(size));
    const size_t got = reader.Read(buffer_.get(), static_cast<size_t>(size));
    if (reader.failed()) {
      result.message = "read error: " + reader.error();
      return result;
    }
    // A file that grew since it was measured is judged as measured; one that
    // shrank, as it now is.
    scanner_.ScanWhole(path, {buffer_.get(), got}, found);
    result.bytes = got;
  } else {
    Reserve(max_buffer_);
    scanner_.Begin(path);
    bool mz = false;
    for (bool first = true;; first = false) {
      const size_t got = reader.Read(buffer_.get(), max_buffer_);
      if (reader.failed()) {
        result.message = "read error: " + reader.error();
        return result;
      }
      if (first) mz = got >= 2 && buffer_[0] == 'M' && buffer_[1] == 'Z';
      result.bytes += got;
      scanner_.Feed({buffer_.get(), got});
      if (got < max_buffer_) break;
    }
    reader.Close();
    // Only the icon test of a large executable reads it again.
    if (mz) {
      const FileByteReader whole(path);
      scanner_.Finish(whole.IsOpen() ? &whole : nullptr, found);
    } else {
      scanner_.Finish(nullptr, found);
    }
  }
  result.outcome = FileScanOutcome::kScanned;
  out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return result;
}

}  // namespace karvo::scan

// The shield's list of running processes: each process the program can
// open, with its executable path, handed to the file checks as it is added.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "remedy/file_utils.h"

namespace karvo {

// A bad index: number 1, source "ProcessName" or "ProcessHandle", and the
// description "invalid index, index [<index>] not found" as what().
class ProcessListError : public std::runtime_error {
 public:
  ProcessListError(long number, std::string source, const std::string& description)
      : std::runtime_error(description), number_(number), source_(std::move(source)) {}
  long number() const { return number_; }
  const std::string& source() const { return source_; }

 private:
  long number_;
  std::string source_;
};

struct ProcessListHooks {
  // Lets the window message loop run; called before each process.
  std::function<void()> yield = DoEvents;
  // The file checks run on each executable added to the list (the
  // real-time word check, then the checksum check that ends its process).
  std::function<void(const std::string& path)> check;
};

class ProcessList {
 public:
  // Builds the list at once.
  explicit ProcessList(ProcessListHooks hooks = {});
  ~ProcessList() { clearProcesses(); }
  ProcessList(const ProcessList&) = delete;
  ProcessList& operator=(const ProcessList&) = delete;

  // Rebuilds the list; a failing process enumeration leaves it empty.
  void CheckProcesses();
  long processCount() const { return static_cast<long>(entries_.size()); }
  // The executable path / the process identifier of entry `index` (from
  // 0). Throw ProcessListError for an index outside the list.
  const std::string& ProcessName(long index) const;
  uint32_t ProcessHandle(long index) const;
  void clearProcesses() { entries_.clear(); }

 private:
  struct Entry {
    uint32_t pid = 0;
    std::string path;
  };
  const Entry& At(long index, const char* source) const;

  ProcessListHooks hooks_;
  std::vector<Entry> entries_;
};

}  // namespace karvo

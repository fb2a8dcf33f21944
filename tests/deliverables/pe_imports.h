// Just enough of the PE format to check a deliverable: machine, optional
// header versions and the import table (by name; ordinal imports are
// reported as "#N").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace karvo::test {

struct PeImport {
  std::string dll;       // as written in the file
  std::string function;  // name, or "#ordinal"
};

struct PeSummary {
  uint16_t machine = 0;
  uint16_t magic = 0;  // 0x10B PE32, 0x20B PE32+
  uint16_t subsystem = 0;
  uint16_t subsystem_major = 0, subsystem_minor = 0;
  uint16_t os_major = 0, os_minor = 0;
  std::vector<PeImport> imports;
};

// Reads `path`; false with `error` set when the file is not a sound PE.
bool ReadPeSummary(const std::string& path, PeSummary& out, std::string& error);

}  // namespace karvo::test

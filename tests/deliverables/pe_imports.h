// What the deliverables check needs to know of a Windows program, read from
// the toolchain's `objdump -p` listing: file format, optional header
// versions and the import table (by name; ordinal imports as "#N").
#pragma once

#include <string>
#include <vector>

namespace karvo::test {

struct PeImport {
  std::string dll;       // as written in the file
  std::string function;  // name, or "#ordinal"
};

struct PeSummary {
  std::string format;  // "pei-i386" or "pei-x86-64"
  std::string magic;   // "PE32" or "PE32+"
  int subsystem_major = -1, subsystem_minor = -1;
  int os_major = -1, os_minor = -1;
  std::vector<PeImport> imports;
};

// Parses the listing `objdump -p` prints for one file.
PeSummary ParseObjdumpListing(const std::string& listing);

// Runs `objdump -p path` and parses it; false with `error` set when objdump
// fails or does not recognise the file.
bool ReadPeSummary(const std::string& objdump, const std::string& path, PeSummary& out,
                   std::string& error);

}  // namespace karvo::test

// The version information (VERSIONINFO resource) of a Windows program, read
// from its file: the fixed file version and the "StringFileInfo" texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace karvo::test {

struct VersionInfo {
  uint16_t file_version[4] = {0, 0, 0, 0};
  uint16_t product_version[4] = {0, 0, 0, 0};
  // Texts of every string table, by key ("ProductName", ...); ASCII only.
  std::map<std::string, std::string> strings;
};

// Parses a VS_VERSIONINFO block; false when it is damaged (a length past
// its parent, no fixed file information).
bool ParseVersionInfo(const std::vector<uint8_t>& block, VersionInfo& out);

// Reads the program's first RT_VERSION resource; false with `error` set
// when the file cannot be read, has no such resource or it is damaged.
bool ReadVersionInfo(const std::string& path, VersionInfo& out, std::string& error);

}  // namespace karvo::test

/*
 * Turns the text that `objdump -p` prints into a PeSummary. ReadPeSummary runs the tool through a
 * shell pipe, gathers its whole output and hands it to ParseObjdumpListing, which walks the
 * listing once, line by line. Header fields are matched by the name at the start of their line.
 * Import rows are read only between the "The Import Tables" heading and the next line that starts
 * in the first column, and each row takes the DLL of the last "DLL Name:" line above it. Trim,
 * FieldValue and Number are helpers for those lines.
 */
#include "tests/deliverables/pe_imports.h"

#include <cstdio>
#include <sstream>

namespace karvo::test {
namespace {

// Spaces and tabs come off the front, and spaces, tabs and CR off the back, so "\tKERNEL32.dll\r"
// gives "KERNEL32.dll". A line that is all blank gives "".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "Name<tabs>value..." -> the first word of value, when the line starts with
// `name` followed by white space.
bool FieldValue(const std::string& line, const std::string& name, std::string& value) {
  // The name must be followed by a tab or a space, so a longer field that only begins with the
  // same letters does not match.
  if (line.compare(0, name.size(), name) != 0 || line.size() == name.size()) return false;
  if (line[name.size()] != '\t' && line[name.size()] != ' ') return false;
  std::istringstream rest(line.substr(name.size()));
  return static_cast<bool>(rest >> value);
}

// A value that is not a number, or is out of int range, gives -1, the same as PeSummary's unset
// default, so the tests' version checks fail on it.
int Number(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (...) {
    return -1;
  }
}

}  // namespace

PeSummary ParseObjdumpListing(const std::string& listing) {
  PeSummary pe;
  std::istringstream in(listing);
  std::string dll;
  bool in_imports = false;
  for (std::string line; std::getline(in, line);) {
    std::string value;
    size_t format_at = line.find("file format ");
    if (pe.format.empty() && format_at != std::string::npos) {
      // The 12 skips "file format ", so "x.exe:     file format pei-i386" gives "pei-i386". Only
      // the first such line counts.
      pe.format = Trim(line.substr(format_at + 12));
    } else if (FieldValue(line, "Magic", value)) {
      size_t open = line.find('('), close = line.find(')');
      // "Magic\t\t\t010b\t(PE32)" gives the text between the parentheses, "PE32".
      if (open != std::string::npos && close > open) pe.magic = line.substr(open + 1, close - open - 1);
    } else if (FieldValue(line, "MajorSubsystemVersion", value)) {
      pe.subsystem_major = Number(value);
    } else if (FieldValue(line, "MinorSubsystemVersion", value)) {
      pe.subsystem_minor = Number(value);
    } else if (FieldValue(line, "MajorOSystemVersion", value)) {
      pe.os_major = Number(value);
    } else if (FieldValue(line, "MinorOSystemVersion", value)) {
      pe.os_minor = Number(value);
    } else if (line.find("The Import Tables") != std::string::npos) {
      in_imports = true;
    } else if (in_imports && !line.empty() && line[0] != '\t' && line[0] != ' ') {
      in_imports = false;  // the next section of the listing begins
    } else if (in_imports && Trim(line).rfind("DLL Name: ", 0) == 0) {
      dll = Trim(Trim(line).substr(10));
    } else if (in_imports && !dll.empty() && !line.empty() && line[0] == '\t') {
      // "\t<vma>\t  <hint>  <name>" or "\t<vma>\t<ordinal>  <ordinal>" (no name)
      std::istringstream fields(line);
      std::string vma, hint, name;
      // This skips each DLL's "vma:  Hint/Ord ..." heading and any row with fewer than two words.
      if (!(fields >> vma >> hint) || vma == "vma:") continue;
      // An import by ordinal has no name ("<none>", or nothing at all).
      if (fields >> name && name != "<none>") {
        pe.imports.push_back({dll, name});
      } else {
        pe.imports.push_back({dll, "#" + hint});
      }
    }
  }
  return pe;
}

bool ReadPeSummary(const std::string& objdump, const std::string& path, PeSummary& out,
                   std::string& error) {
  // Both paths are quoted for the shell, and stderr is merged in, so objdump's own message ends up
  // in `error`.
  const std::string command = "'" + objdump + "' -p '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    error = "cannot run " + objdump;
    return false;
  }
  std::string listing;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) listing.append(buffer, n);
  // A non-zero status from pclose means objdump failed. The first 400 characters of its output go
  // into the error.
  const int status = pclose(pipe);
  if (status != 0) {
    error = objdump + " -p failed: " + listing.substr(0, 400);
    return false;
  }
  out = ParseObjdumpListing(listing);
  // Only formats that begin with "pei-" are Windows programs. Any other object file objdump knows
  // is refused here.
  if (out.format.rfind("pei-", 0) != 0) {
    error = "not a Windows program: " + listing.substr(0, 400);
    return false;
  }
  return true;
}

}  // namespace karvo::test

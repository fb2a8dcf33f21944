// The sampled-checksum test that acts: DetectByChecksumAndKill.
#pragma once

#include <functional>
#include <string>

namespace karvo::scan {

// The sampled-checksum engine alone over the loaded tables, through the
// one read (ChecksumVerdictOfFile, detect/content_scanner.h). Only when its
// final result names the file (after the icon-count rule, which may drop an
// icon family again):
// the file's attributes become normal, `yield` runs once, and every process
// whose executable has the file's title is ended (EndProcessesByTitle; the
// deny list spares the critical ones). A clean file is left as it is, and so
// are its processes. Returns the name, "" for a clean file.
std::string DetectByChecksumAndKill(const std::string& path, const std::function<void()>& yield);

}  // namespace karvo::scan

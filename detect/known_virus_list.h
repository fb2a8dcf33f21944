// The hidden list of known viruses on the main window: one row per compiled
// sampled-checksum signature, and the labels that count them.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace karvo {

struct KnownVirusRow {
  std::string name;      // "Virus Name"
  std::string checksum;  // "Virus Checksum": the combined sample signature
};

struct KnownVirusList {
  std::vector<KnownVirusRow> rows;
  std::string count_label;    // "Virus DB : 139"
  std::string version_label;  // "Version : 4.0"
};

// Adds a row for every name with the signature of the same index (an empty
// one when there is none), skipping a row already listed, so filling twice
// adds nothing: a checksum already listed (compared without regard to case),
// or, for a name whose signature is not known yet (an empty checksum, which
// is never a duplicate of another name's), the same name again. Then sets
// the labels from the number of names and the program's version.
void FillKnownVirusList(KnownVirusList& list, std::span<const std::string> names,
                        std::span<const std::string> signatures, int major_version,
                        int minor_version);

}  // namespace karvo

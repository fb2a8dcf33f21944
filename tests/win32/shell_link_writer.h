// Shortcuts written by the system's own shell object (IShellLinkW saved
// through IPersistFile), as Explorer and installers write them, and read
// back through it: the Windows side of the shell-link reader's tests.
#pragma once

#include <string>

namespace karvo::test {

struct LinkSpec {
  std::string target;  // SetPath
  std::string arguments;
  std::string working_folder;
  std::string description;
  std::string icon_file;
  int icon_index = 0;
  int show_command = 1;  // SW_SHOWNORMAL
};

// Writes `spec` to `link_path` (UTF-8 paths). False when the shell object
// cannot be made or refuses a field or the save; COM is set up as needed.
bool WriteShellLink(const std::string& link_path, const LinkSpec& spec);

// What the shell object reads back from a link file (GetPath with a raw
// path, the other getters); false when it cannot load the file.
bool ReadShellLinkBack(const std::string& link_path, LinkSpec& out);

}  // namespace karvo::test

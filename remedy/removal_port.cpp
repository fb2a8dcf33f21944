/*
 * Adapts the free forced-removal functions to the RemovalPort interface, each member passing
 * straight to its namesake, and gives the program one shared ForcedRemoval.
 */
#include "remedy/removal_port.h"

#include "remedy/forced_removal.h"

namespace karvo {

// The members share the free functions' names: qualify the calls.
bool ForcedRemoval::ForceDeleteFile(const std::string& path) {
  return karvo::ForceDeleteFile(path);
}

bool ForcedRemoval::ForceDeleteFileAnyPath(const std::string& path) {
  return karvo::ForceDeleteFileAnyPath(path);
}

void ForcedRemoval::DeleteFolderShell(const std::string& path) { karvo::DeleteFolderShell(path); }

void ForcedRemoval::DeleteFolderFso(const std::string& folder) { karvo::DeleteFolderFso(folder); }

void ForcedRemoval::DeleteTreeManual(const std::string& folder) { karvo::DeleteTreeManual(folder); }

// Built on the first call and shared by every later caller.
RemovalPort& ProgramRemoval() {
  static ForcedRemoval removal;
  return removal;
}

}  // namespace karvo

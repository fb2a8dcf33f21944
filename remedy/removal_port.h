// The forced-removal operations the cleaning routines call, behind an
// interface, so that the cleaning code names the operations it needs and
// tests can hand it a recording fake.
#pragma once

#include <string>

namespace karvo {

class RemovalPort {
 public:
  virtual ~RemovalPort() = default;
  // Deletes a file, read-only ones included; never a folder. True when
  // nothing is left at the path. ForceDeleteFile accepts full drive paths
  // only.
  virtual bool ForceDeleteFile(const std::string& path) = 0;
  virtual bool ForceDeleteFileAnyPath(const std::string& path) = 0;
  // The three folder removers a caller runs in this order on a threat
  // folder; each removes what it can and ignores failures.
  virtual void DeleteFolderShell(const std::string& path) = 0;
  virtual void DeleteFolderFso(const std::string& folder) = 0;
  virtual void DeleteTreeManual(const std::string& folder) = 0;
};

// The program's forced removal (remedy/forced_removal.h).
class ForcedRemoval final : public RemovalPort {
 public:
  bool ForceDeleteFile(const std::string& path) override;
  bool ForceDeleteFileAnyPath(const std::string& path) override;
  void DeleteFolderShell(const std::string& path) override;
  void DeleteFolderFso(const std::string& folder) override;
  void DeleteTreeManual(const std::string& folder) override;
};

// The removal routines the program uses.
RemovalPort& ProgramRemoval();

}  // namespace karvo

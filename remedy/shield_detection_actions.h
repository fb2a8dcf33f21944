// The main window's two actions on the shield's rows of its file threat
// list, as the shield, the periodic sweep and the new-process watcher reach
// them: the main window implements this port and the program hands it to
// them (the rows are the main window's; no lower layer writes them).
#pragma once

namespace karvo {

class ShieldDetectionActions {
 public:
  virtual ~ShieldDetectionActions() = default;

  // Quarantines every open shield warning of the list (Scan Status "RTP
  // Warning", Threat Type neither "Deleted" nor "Clean"), last row first;
  // each row goes, the quarantine counter and the status label tell the
  // outcome. Does nothing while an on-demand scan runs. The quarantine
  // folder is never emptied: containers stay until the user deletes or
  // restores them.
  virtual void Quarantine_FileStringVirus_RTP() = 0;

  // Removes the drives' autorun.inf droppers and Recycler folders and
  // deletes the files of the open shield warnings; a row says "Deleted"
  // (and turns blue) only once its file is gone. Does nothing while an
  // on-demand scan runs or when the list is empty.
  virtual void DeleteShieldDetections() = 0;
};

}  // namespace karvo

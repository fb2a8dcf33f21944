// What the start-up entry watch shows in the main window's result tabs, as
// a port the window side implements: rows of the registry list LVRegDet and
// of the threat list LVDetect, their "Information" cells, the counters, the
// detection beep and a yield to the message loop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karvo::scan {

// A LVRegDet row: "Value Name", "Value Path", "Type", and the repair tag.
struct RegistryRecord {
  std::string value_name;  // the last part of the location
  std::string location;    // RegLocationText of the value
  std::string type;        // e.g. "Reg Autorun Value"
  std::string tag;         // e.g. "Delete|-2147483647|Software\...\Run|name"
};

// A LVDetect row: "Threat Name", "Image Path", "Type".
struct ThreatRecord {
  std::string threat_name;
  std::string image_path;
  std::string type;  // "Executable File"
  // The path is a user's own file or folder the row only reports on (what a
  // worm hid and the program gave back): no action removes it.
  bool users_item = false;
};

class RegistryReport {
 public:
  virtual ~RegistryReport() = default;
  // Adds the row, not selected, with the icon of the Windows folder's
  // Regedit.exe, unless a row with the same location is listed (compared
  // without regard to case). A number that names the new row for the
  // Information calls below (never 0), or 0 when it was listed already.
  virtual size_t AddRegistryRecord(const RegistryRecord& record) = 0;
  // Adds the row, not selected, with the small icon of the image path's
  // file. A number that names the new row (never 0).
  virtual size_t AddThreatRecord(const ThreatRecord& record) = 0;
  // The "Information" cell of a row these added ("Deleted", "Cannot
  // Deleted"), named by the number its add returned.
  virtual void SetRegistryInformation(size_t row, std::string_view text) = 0;
  virtual void SetThreatInformation(size_t row, std::string_view text) = 0;
  // LblJmlThreatClean / LblJmlThreatDel: one more.
  virtual void CountThreatCleaned() = 0;
  virtual void CountThreatDeleted() = 0;
  // LblJmlRegInfected shows the number of LVRegDet rows.
  virtual void ShowRegistryCount() = 0;
  virtual void DetectionBeep() = 0;
  // Lets the message loop run once.
  virtual void YieldOnce() = 0;
};

}  // namespace karvo::scan

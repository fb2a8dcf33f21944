// FindingsStore: what the scans, the shield and the sweep found, each a
// value with a stable id, the list it belongs to and what became of it
// (listed, quarantined, deleted, cleaned, repaired, failed and why).
//
// The main window's four result lists are views of the store
// (result_views.h): one row per finding, keyed by its id. The result
// actions, the quarantine actions and the shield act on findings by id, so
// an action that yields to the message loop finds its finding again, or
// learns that it is gone, whatever the lists did meanwhile; and a finding
// whose file was taken by someone else says so instead of standing for a
// file that is no longer there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvo {

using FindingId = uint64_t;  // 0 names no finding

// The list a finding belongs to.
enum class FindingList : uint8_t {
  kFileThreats,  // "List of File Threat" (ListView1)
  kThreatList,   // the "Threat List" tab (LVDetect)
  kRegistry,     // the "Register Infected" tab (LVRegDet)
  kProcesses,    // the "Scan Process" tab (LVProcDet)
};
inline constexpr FindingList kFindingLists[] = {FindingList::kFileThreats, FindingList::kThreatList,
                                                FindingList::kRegistry, FindingList::kProcesses};

enum class FindingState : uint8_t {
  kListed,       // found; nothing done to it yet
  kQuarantined,  // its file is in the quarantine
  kDeleted,      // its file or value is gone
  kCleaned,      // the clean routine took its file
  kRepaired,     // its registry value was rewritten or deleted
  kFailed,       // an action on it failed (`note` says what)
};

// A finding no action needs to repeat: its file or value is dealt with.
bool IsHandled(FindingState state);

struct Finding {
  FindingId id = 0;  // given by the store
  FindingList list = FindingList::kFileThreats;
  // The file (a full path), the image of a process, or the registry
  // value's location text.
  std::string path;
  // The threat's name or type ("Threat Type", "Threat Name", "Scan Name").
  std::string threat;
  // How it was found: "Scanning Type" of the file list, "Type" of the tabs.
  std::string kind;
  // Who found it, as the file list's "Scan Status" says: "" an on-demand
  // check, "RTP Warning" the shield.
  std::string origin;
  // "File Size" and "File Date" of the file list.
  std::string size_text;
  std::string date_text;
  // "Value Name" of the registry list, "Process Name" of the process list.
  std::string name;
  // The registry list's repair ("Delete|...", "FixString|...", "FixDWORD|...").
  std::string repair_tag;
  uint32_t pid = 0;
  // No engine named it (a small program, a random-looking name): drawn as
  // a suspect.
  bool suspect = false;
  // A user's own file or folder the row only reports on (what a worm hid
  // and was given back): no action removes it.
  bool users_item = false;
  // The row's small icon (an image number from 1; 0 none).
  int icon = 0;

  FindingState state = FindingState::kListed;
  // The words the tabs' "Information" column shows ("Deleted", "Cannot
  // Fixed", the variant notice, a process's end).
  std::string note;
};

// What the views hear of the store's changes.
class FindingsObserver {
 public:
  virtual ~FindingsObserver() = default;
  virtual void FindingAdded(const Finding& finding) = 0;
  virtual void FindingChanged(const Finding& finding) = 0;
  virtual void FindingRemoved(const Finding& finding) = 0;
  virtual void FindingsCleared(FindingList list) = 0;
};

class FindingsStore {
 public:
  // Adds a finding (its id is set here); returns the id, or 0 when the gate
  // refuses it.
  FindingId Add(Finding finding);
  // The finding, or null once it was removed (or never was).
  const Finding* Get(FindingId id) const;
  // Changes a finding; its id and list stay. False when it is gone.
  bool Update(FindingId id, const std::function<void(Finding&)>& change);
  bool SetState(FindingId id, FindingState state, std::string note);
  bool SetState(FindingId id, FindingState state);
  bool SetNote(FindingId id, std::string note);
  // The finding leaves the store, and its row the list.
  void Remove(FindingId id);
  // Every finding of a list leaves.
  void Clear(FindingList list);

  // The ids of a list's findings in the order they were added.
  std::vector<FindingId> Ids(FindingList list) const;
  size_t Count(FindingList list) const;
  // The first finding of `list` on `path`, compared without regard to case
  // as the lists compare; 0 when there is none.
  FindingId Find(FindingList list, std::string_view path) const;
  // Every finding on `path` that is not handled yet is marked stored in the
  // quarantine: its file went there, whoever took it. Returns how many.
  size_t MarkQuarantined(std::string_view path);

  // One observer (the views); null detaches it.
  void SetObserver(FindingsObserver* observer) { observer_ = observer; }
  // What may become a finding: a finding the gate refuses is not added
  // (Add gives 0). The program refuses its own files.
  void SetGate(std::function<bool(const Finding&)> gate) { gate_ = std::move(gate); }

 private:
  Finding* Mutable(FindingId id);

  std::vector<Finding> findings_;  // in the order of addition
  FindingId next_id_ = 1;
  FindingsObserver* observer_ = nullptr;
  std::function<bool(const Finding&)> gate_;
};

}  // namespace karvo

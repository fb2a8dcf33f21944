// The start-up and registry scan, the registry repair of the result tabs
// and the process memory scan, in the test session's own prefix: real Run
// values, hijacked class and Winlogon values, harmless files that carry a
// sampled-checksum signature and a running program built to carry one,
// over the main window's real model and its real side of the ports.
//
// Every value, file and process name carries this test's PID; every value
// the test changes is put back (or removed) afterwards. Alone: it changes
// machine-wide values other tests could read.
#include <gtest/gtest.h>
#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/registry_location.h"
#include "detect/checksum_detect.h"
#include "remedy/activity_log.h"
#include "remedy/mod_registry.h"
#include "scan/process_memory_scan.h"
#include "scan/registry_scan.h"
#include "scan/system_processes.h"
#include "shell/program/program_files.h"
#include "shell/program/on_demand_scan.h"
#include "shell/models/main_window_reports.h"
#include "shell/models/result_actions.h"
// winbase.h makes Yield a macro; the scan doubles have a member of that name.
#undef Yield
#include "tests/portable/scan_doubles.h"
#include "tests/win32/probe_util.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// The process id as decimal text, used in names, data and paths throughout these tests.
std::string Pid() { return std::to_string(GetCurrentProcessId()); }

constexpr char kCv[] = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
// Key paths relative to a root code. kRun and kRunOnce sit under kCv, and kSafeBoot3 names
// ControlSet003 itself, not CurrentControlSet.
const std::string kRun = std::string(kCv) + "\\Run";
const std::string kRunOnce = std::string(kCv) + "\\RunOnce";
const std::string kHideFileExt = std::string(kCv) + "\\Explorer\\Advanced\\Folder\\HideFileExt";
const std::string kSuperHidden = std::string(kCv) + "\\Explorer\\Advanced\\Folder\\SuperHidden";
constexpr char kSafeBoot3[] = "SYSTEM\\ControlSet003\\Control\\SafeBoot";

// A root code's predefined key, and the access flag of the registry view
// it carries (core/registry_location.h), which every key under it is opened
// with.
HKEY Root(uint32_t code) {
  // The predefined keys are 32-bit values such as 0x80000001. Going through LONG and LONG_PTR
  // sign-extends them to the HKEY form that 64-bit Windows expects. The same signed values appear
  // in the tags: -2147483647 for HKEY_CURRENT_USER and -2147483646 for HKEY_LOCAL_MACHINE.
  return reinterpret_cast<HKEY>(static_cast<uintptr_t>(static_cast<LONG_PTR>(
      static_cast<LONG>(RegistryBaseRoot(code)))));
}
// This flag is ORed into every access mask below. It is 0 when the code names no view, which
// leaves the program's own view.
REGSAM View(uint32_t code) { return RegistryViewFlag(code); }

// Any failure to open, whether the key is missing or access is denied, counts as absent.
bool KeyExists(uint32_t root, const std::string& key) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(Root(root), win::Wide(key).c_str(), 0, KEY_READ | View(root), &k) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(k);
  return true;
}

// RegCreateKeyExW makes the key, and any missing parents, when needed. The result is false if the
// key cannot be opened or created, or if the write fails.
bool SetRaw(uint32_t root, const std::string& key, const std::string& name, DWORD type,
            const std::vector<uint8_t>& data) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(Root(root), win::Wide(key).c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE | View(root), nullptr, &k, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status = RegSetValueExW(k, win::Wide(name).c_str(), 0, type, data.data(),
                                     static_cast<DWORD>(data.size()));
  RegCloseKey(k);
  return status == ERROR_SUCCESS;
}

// The UTF-16 text including its terminating null, which is how REG_SZ data is stored. For example,
// "ab" becomes 6 bytes.
std::vector<uint8_t> TextBytes(const std::string& text) {
  const std::wstring wide = win::Wide(text);
  const auto* p = reinterpret_cast<const uint8_t*>(wide.c_str());
  return std::vector<uint8_t>(p, p + (wide.size() + 1) * sizeof(wchar_t));
}

bool SetText(uint32_t root, const std::string& key, const std::string& name,
             const std::string& text, DWORD type = REG_SZ) {
  return SetRaw(root, key, name, type, TextBytes(text));
}

// Copies the DWORD's bytes in memory order, which is little-endian on Windows. So 1 becomes {1, 0,
// 0, 0}, as the repair test expects.
bool SetDword(uint32_t root, const std::string& key, const std::string& name, DWORD value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  return SetRaw(root, key, name, REG_DWORD, std::vector<uint8_t>(p, p + sizeof value));
}

// The value as it is now: nothing when missing; else type and bytes.
struct RawValue {
  DWORD type = 0;
  std::vector<uint8_t> data;
};
// The first query passes a null buffer only to learn the size; the second fills the vector. If the
// key cannot be opened or either query fails (for example, the value grew in between), the result
// is nullopt.
std::optional<RawValue> GetRaw(uint32_t root, const std::string& key, const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(Root(root), win::Wide(key).c_str(), 0, KEY_QUERY_VALUE | View(root), &k) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  RawValue value;
  DWORD size = 0;
  LONG status = RegQueryValueExW(k, win::Wide(name).c_str(), nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.data.resize(size);
    status = RegQueryValueExW(k, win::Wide(name).c_str(), nullptr, &value.type, value.data.data(),
                              &size);
  }
  RegCloseKey(k);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// Returns "<missing>" when the value cannot be read. The bytes are taken as UTF-16 whatever the
// type: an odd last byte is dropped by the division, and trailing nulls are stripped before the
// text is converted to UTF-8.
std::string GetText(uint32_t root, const std::string& key, const std::string& name) {
  const std::optional<RawValue> value = GetRaw(root, key, name);
  if (!value) return "<missing>";
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return win::Utf8(text);
}

// Values and keys the test changes, put back as they were.
class RegistryRestorer {
 public:
  // Values are handled newest first. When one value was kept more than once, the earliest saved
  // state is written last and wins. A value that had no old state is deleted instead of rewritten.
  // Only after that are the keys the restorer recorded removed, with their whole subtrees.
  ~RegistryRestorer() {
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
      if (it->old) {
        SetRaw(it->root, it->key, it->name, it->old->type, it->old->data);
      } else {
        HKEY k = nullptr;
        if (RegOpenKeyExW(Root(it->root), win::Wide(it->key).c_str(), 0,
                          KEY_SET_VALUE | View(it->root), &k) == ERROR_SUCCESS) {
          RegDeleteValueW(k, win::Wide(it->name).c_str());
          RegCloseKey(k);
        }
      }
    }
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) {
      SHDeleteKeyW(Root(it->first), win::Wide(it->second).c_str());
    }
  }
  // Remembers the value (and, when its key is new, the key) before a change.
  // A key made in one registry view stays (SHDeleteKey knows no views, and
  // would take the other view's key): the session's prefix goes with it.
  void Keep(uint32_t root, const std::string& key, const std::string& name) {
    if (!KeyExists(root, key) && View(root) == 0) keys_.emplace_back(root, key);
    // Called before the change, GetRaw captures the value as it was, or nullopt when there was
    // none, so the destructor knows whether to rewrite it or delete it.
    values_.push_back({root, key, name, GetRaw(root, key, name)});
  }

 private:
  struct Saved {
    uint32_t root;
    std::string key, name;
    std::optional<RawValue> old;
  };
  std::vector<Saved> values_;
  std::vector<std::pair<uint32_t, std::string>> keys_;
};

// Records each message's text and returns `answer`, which a test can change from the default OK.
class RecordingBox final : public MessageBoxPort {
 public:
  std::string Show(const MessageBoxRequest& request) override {
    messages.push_back(request.text);
    return answer;
  }
  std::vector<std::string> messages;
  std::string answer = kMessageOk;
};

class RegistryScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", "registry scan");
    program_ = MakeScratchFolder("D:", "registry scan program");
    ASSERT_FALSE(folder_.empty() || program_.empty());
    std::string error;
    // threat_ becomes the threat name that the test-file set gives sampled_checksum.exe. Every
    // detection below is compared against it.
    ASSERT_TRUE(testfiles::WriteTestFiles(folder_, files_, error)) << error;
    for (const testfiles::TestFile& f : files_) {
      if (f.name == "sampled_checksum.exe") threat_ = f.threat;
    }
    ASSERT_FALSE(threat_.empty());
    // Both flags are cleared so the scans run in full instead of stopping early.
    rig_.flags.scan_stopped = false;
    rig_.flags.area_scan_finished = false;
    // Prefix for every value name this test writes, such as "KarvoScan1234" for process 1234.
    // RegRows(mark_) uses it to pick out this test's rows.
    mark_ = "KarvoScan" + Pid();
  }

  // EXPECT rather than ASSERT: a failed copy still returns the path, and the checks that use it
  // fail later.
  std::string Copy(const std::string& test_file, const std::string& name) {
    const std::string to = folder_ + "\\" + name;
    EXPECT_TRUE(win::CopyFileTo(folder_ + "\\" + test_file, to, false)) << to;
    return to;
  }

  // Detection is by checksum against folder_. The watch settings are program_, "0", "0" and false.
  // No registry views are asked for, so only the program's own view is read.
  scan::RegistryScan MakeScan() {
    scan::RegistryScanHooks hooks;
    hooks.name_threat = [this](const std::string& file) { return DetectByChecksum(file, folder_); };
    hooks.places.system_folder = win::SystemDirectory();
    hooks.settings = [this] { return scan::StartupWatchSettings{program_, "0", "0", false}; };
    return scan::RegistryScan(rig_.view, rig_.flags, registry_, rig_.walkers, hooks);
  }

  // The LVRegDet rows whose location holds `part`.
  std::vector<ListRow> RegRows(const std::string& part) const {
    std::vector<ListRow> rows;
    for (const ListRow& row : rig_.model.LVRegDet.rows()) {
      if (row.cells[1].find(part) != std::string::npos) rows.push_back(row);
    }
    return rows;
  }
  // Keeps only the registry findings whose location is one of `locations`.
  void KeepOnlyRegRows(const std::vector<std::string>& locations) {
    for (FindingId id : rig_.store.Ids(FindingList::kRegistry)) {
      const std::string& location = rig_.store.Get(id)->path;
      if (std::find(locations.begin(), locations.end(), location) == locations.end()) {
        rig_.store.Remove(id);
      }
    }
  }
  // Splits the activity log at each CRLF. A last line without one is not returned, and a missing
  // log gives no lines.
  std::vector<std::string> LogLines() const {
    std::string text;
    ReadBytes(ActivityLogPath(program_), text);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  std::string folder_, program_, threat_, mark_;
  std::vector<testfiles::TestFile> files_;
  ScanRig rig_;
  int beeps_ = 0;
  // The second of the three callables counts beeps, which lets a test tell whether a scan reported
  // anything new.
  MainWindowRegistryReports registry_{rig_.views, rig_.icons, "C:\\windows\\regedit.exe",
                                      {nullptr, [this] { ++beeps_; }, [] {}}};
  // Declared after rig_ and registry_, so it is destroyed before them. Its destructor puts the
  // registry back once each test body has finished.
  RegistryRestorer restore_;
  RecordingBox box_;
};

TEST_F(RegistryScanTest, StartupScanListsDetectedRunValuesAndTheActionsRemoveThem) {
  const std::string sig = Copy("sampled_checksum.exe", "sig-" + Pid() + ".exe");
  const std::string deep = Copy("sampled_checksum.exe", "deep-" + Pid() + ".exe");
  const std::string clean = Copy("clean_program.exe", "clean-" + Pid() + ".exe");
  const std::string sub_key = kRun + "\\" + mark_ + " sub";
  struct Value {
    uint32_t root;
    std::string key, name;
    DWORD type;
    std::string data;
  };
  // The values cover a quoted path with arguments, a clean program, a missing file, a name
  // containing the tag separator '|', a name that is a prefix of it ("a"), a path followed by 3000
  // characters, a REG_EXPAND_SZ in RunOnce, a machine-wide value, and a value in a sub-key of Run.
  const Value values[] = {
      {scan::kRootCurrentUser, kRun, mark_ + " sig", REG_SZ, "\"" + sig + "\" /run"},
      {scan::kRootCurrentUser, kRun, mark_ + " clean", REG_SZ, "\"" + clean + "\""},
      {scan::kRootCurrentUser, kRun, mark_ + " ghost", REG_SZ,
       "C:\\missing-" + Pid() + "\\ghost.exe"},
      {scan::kRootCurrentUser, kRun, mark_ + " a|b", REG_SZ, sig},
      {scan::kRootCurrentUser, kRun, mark_ + " a", REG_SZ, clean},
      {scan::kRootCurrentUser, kRun, mark_ + " long", REG_SZ, sig + " " + std::string(3000, 'x')},
      {scan::kRootCurrentUser, kRunOnce, mark_ + " once", REG_EXPAND_SZ, sig},
      {scan::kRootLocalMachine, kRun, mark_ + " machine", REG_SZ, sig},
      {scan::kRootCurrentUser, sub_key, "deep", REG_SZ, deep},
  };
  for (const Value& v : values) {
    restore_.Keep(v.root, v.key, v.name);
    ASSERT_TRUE(SetText(v.root, v.key, v.name, v.data, v.type)) << v.name;
  }
  // A binary value with no text in it; it must not produce a row.
  restore_.Keep(scan::kRootCurrentUser, kRun, mark_ + " binary");
  ASSERT_TRUE(SetRaw(scan::kRootCurrentUser, kRun, mark_ + " binary", REG_BINARY, {1, 2, 3}));

  scan::RegistryScan scan = MakeScan();
  scan.StartupScan();

  const std::string hkcu_run = "HKEY_CURRENT_USER\\" + kRun + "\\";
  struct Row {
    std::string location, tag;
  };
  // Only four rows are expected. A tag reads Delete|signed root|key|name, and a name containing
  // '|' is kept whole as the last field. The clean, missing, "a", long, binary and sub-key values
  // get no row here.
  const std::vector<Row> expected = {
      {hkcu_run + mark_ + " a|b", "Delete|-2147483647|" + kRun + "|" + mark_ + " a|b"},
      {hkcu_run + mark_ + " sig", "Delete|-2147483647|" + kRun + "|" + mark_ + " sig"},
      {"HKEY_CURRENT_USER\\" + kRunOnce + "\\" + mark_ + " once",
       "Delete|-2147483647|" + kRunOnce + "|" + mark_ + " once"},
      {"HKEY_LOCAL_MACHINE\\" + kRun + "\\" + mark_ + " machine",
       "Delete|-2147483646|" + kRun + "|" + mark_ + " machine"},
  };
  const std::vector<ListRow> rows = RegRows(mark_);
  ASSERT_EQ(rows.size(), expected.size());
  for (const Row& e : expected) {
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const ListRow& r) { return r.cells[1] == e.location; });
    ASSERT_NE(row, rows.end()) << e.location;
    EXPECT_EQ(row->tag, e.tag);
    EXPECT_EQ(row->cells[2], threat_ + " Value");
    // Column 0 is the value name, taken as the text after the last backslash of the location.
    EXPECT_EQ(row->cells[0], e.location.substr(e.location.find_last_of('\\') + 1));
  }
  // One LVDetect row per file: the Run values share one, the sub-key's value
  // (no LVRegDet row) has its own; the clean program and the ghost none.
  std::vector<std::string> paths;
  // Only rows whose path holds this process's id are counted, which keeps out anything else found
  // on the machine.
  for (const ListRow& row : rig_.model.LVDetect.rows()) {
    if (row.cells[1].find(Pid()) != std::string::npos) paths.push_back(row.cells[1]);
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{deep, sig}));
  EXPECT_EQ(rig_.model.LblJmlRegInfected.text, std::to_string(rig_.model.LVRegDet.size()));

  // A second scan finds nothing new: no row, no beep.
  const int beeps = beeps_;
  // Counts both lists, so the check below catches a duplicate in either one.
  const size_t listed = rig_.model.LVRegDet.size() + rig_.model.LVDetect.size();
  scan.StartupScan();
  EXPECT_EQ(beeps_, beeps);
  EXPECT_EQ(rig_.model.LVRegDet.size() + rig_.model.LVDetect.size(), listed);

  // CLEAN SELECTED on "a|b": that value goes, "a" beside it stays.
  std::vector<std::string> mine;
  for (const Row& e : expected) mine.push_back(e.location);
  KeepOnlyRegRows(mine);
  std::unique_ptr<ResultActionsPort> port = ResultActionsPortOf(program_);
  ResultActions actions(rig_.views, *port, box_);
  // Rows count from 1. Only the "a|b" row is selected; the others are deselected explicitly.
  for (size_t row = 1; row <= rig_.model.LVRegDet.size(); ++row) {
    rig_.model.LVRegDet.SetSelected(row, rig_.model.LVRegDet.Cell(row, 0) == mark_ + " a|b");
  }
  // The tab actions work on whichever tab is current, so the registry tab is chosen first.
  rig_.model.SwitchTab(kTabRegisterInfected);
  actions.TabCleanSelected();
  EXPECT_FALSE(GetRaw(scan::kRootCurrentUser, kRun, mark_ + " a|b"));
  // Deleting "a|b" must not touch "a", whose name is a prefix of it; "a" keeps its data.
  EXPECT_EQ(GetText(scan::kRootCurrentUser, kRun, mark_ + " a"), clean);
  EXPECT_TRUE(GetRaw(scan::kRootCurrentUser, kRun, mark_ + " sig"));

  // CLEAN ALL: the other three; each logged first with what puts it back.
  actions.TabCleanAll();
  for (const Row& e : expected) EXPECT_EQ(RegRows(e.location)[0].cells[3], "Cleaned") << e.location;
  EXPECT_FALSE(GetRaw(scan::kRootCurrentUser, kRun, mark_ + " sig"));
  EXPECT_FALSE(GetRaw(scan::kRootCurrentUser, kRunOnce, mark_ + " once"));
  EXPECT_FALSE(GetRaw(scan::kRootLocalMachine, kRun, mark_ + " machine"));
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 4u);
  // log[0] is the CLEAN SELECTED deletion of "a|b", and log[1] the first CLEAN ALL one. Its data
  // is quoted with the inner quotes left as they are.
  EXPECT_NE(log[1].find("Deleting registry value: key HKEY_CURRENT_USER\\" + kRun + ", name \"" +
                        mark_ + " sig\", type REG_SZ, data \"\"" + sig + "\" /run\""),
            std::string::npos)
      << log[1];
  // One message for each of the two clean actions.
  EXPECT_EQ(box_.messages, (std::vector<std::string>{kTabCleanedMessage, kTabCleanedMessage}));

  // DELETE ALL on the threat list: the detected files go, nothing else.
  rig_.model.SwitchTab(kTabThreatList);
  // DELETE ALL acts on the threat list now that it is the current tab.
  actions.TabDeleteAll();
  EXPECT_FALSE(win::Exists(sig));
  EXPECT_FALSE(win::Exists(deep));
  EXPECT_TRUE(win::Exists(clean));
  for (const ListRow& row : rig_.model.LVDetect.rows()) {
    if (row.cells[1] == sig || row.cells[1] == deep) {
      EXPECT_EQ(row.cells[3], "Deleted");
    }
  }
}

// 64-bit Windows keeps two registry views. This 64-bit test program asks
// the scans for both, standing in for the 32-bit program on 64-bit Windows:
// it reads its own view and the 32-bit one (Wow6432Node). Every key is
// walked in each view, a key the views share once; each row names its
// view, and the repair writes the view its row came from.
TEST_F(RegistryScanTest, BothViewsAreWalkedEachRowNamesItsViewAndTheRepairWritesIt) {
  const std::string sig = Copy("sampled_checksum.exe", "views-" + Pid() + ".exe");
  // The codes OR a view flag onto the root, so Root and View open the named view.
  const uint32_t hklm64 = scan::kRootLocalMachine | kRegistryView64;
  const uint32_t hklm32 = scan::kRootLocalMachine | kRegistryView32;
  const uint32_t hkcu64 = scan::kRootCurrentUser | kRegistryView64;
  const std::string in64 = mark_ + " in64", in32 = mark_ + " in32", shared = mark_ + " shared";
  restore_.Keep(hklm64, kRun, in64);
  restore_.Keep(hklm32, kRun, in32);
  restore_.Keep(hkcu64, kRun, shared);
  ASSERT_TRUE(SetText(hklm64, kRun, in64, sig));
  ASSERT_TRUE(SetText(hklm32, kRun, in32, sig));
  ASSERT_TRUE(SetText(hkcu64, kRun, shared, sig));
  // Each view holds only its own value.
  ASSERT_FALSE(GetRaw(hklm32, kRun, in64)) << "the views are one here: nothing to test";
  ASSERT_FALSE(GetRaw(hklm64, kRun, in32));
  // The 32-bit view's Winlogon shell hijacked; the 64-bit one as it was.
  restore_.Keep(hklm32, kWinlogon, "Shell");
  ASSERT_TRUE(SetText(hklm32, kWinlogon, "Shell", "Explorer.exe " + sig));
  // Remembered, so the test can show the 64-bit Winlogon value is the same after the repair.
  const std::string shell64 = GetText(hklm64, kWinlogon, "Shell");

  scan::RegistryScanHooks hooks;
  hooks.name_threat = [this](const std::string& file) { return DetectByChecksum(file, folder_); };
  hooks.places.system_folder = win::SystemDirectory();
  hooks.settings = [this] { return scan::StartupWatchSettings{program_, "0", "0", false}; };
  // Both views are asked for, unlike MakeScan.
  hooks.views = {true, true};
  scan::RegistryScan scan(rig_.view, rig_.flags, registry_, rig_.walkers, hooks);
  scan.StartupScan();
  scan.RegistryRepairScan();

  struct Row {
    std::string location, tag;
  };
  const std::vector<Row> expected = {
      {"HKEY_LOCAL_MACHINE (64-bit)\\" + kRun + "\\" + in64,
       scan::DeleteTag(hklm64, kRun, in64)},
      {"HKEY_LOCAL_MACHINE (32-bit)\\" + kRun + "\\" + in32,
       scan::DeleteTag(hklm32, kRun, in32)},
      // Shared by the views: one row, in the program's own view.
      {"HKEY_CURRENT_USER (64-bit)\\" + kRun + "\\" + shared,
       scan::DeleteTag(hkcu64, kRun, shared)},
      {"HKEY_LOCAL_MACHINE (32-bit)\\" + std::string(kWinlogon) + "\\Shell",
       scan::FixStringTag(hklm32, kWinlogon, "Shell", "Explorer.exe")},
  };
  std::vector<std::string> mine;
  for (const Row& e : expected) {
    const std::vector<ListRow> rows = RegRows(e.location);
    ASSERT_EQ(rows.size(), 1u) << e.location;
    EXPECT_EQ(rows[0].tag, e.tag) << e.location;
    mine.push_back(e.location);
  }
  // Exactly three rows carry mark_: each value appears once, only in the view that holds it.
  EXPECT_EQ(RegRows(mark_).size(), 3u) << "a value listed in a view it is not in";
  EXPECT_TRUE(
      RegRows("HKEY_LOCAL_MACHINE (64-bit)\\" + std::string(kWinlogon) + "\\Shell").empty());

  // CLEAN SELECTED on the 32-bit view's value: it goes, the 64-bit one of
  // the same key stays; then CLEAN ALL: each value from its own view.
  KeepOnlyRegRows(mine);
  std::unique_ptr<ResultActionsPort> port = ResultActionsPortOf(program_);
  ResultActions actions(rig_.views, *port, box_);
  for (size_t row = 1; row <= rig_.model.LVRegDet.size(); ++row) {
    // Selects only the 32-bit view's row, expected[1], by its location.
    rig_.model.LVRegDet.SetSelected(row, rig_.model.LVRegDet.Cell(row, 1) == expected[1].location);
  }
  rig_.model.SwitchTab(kTabRegisterInfected);
  actions.TabCleanSelected();
  EXPECT_FALSE(GetRaw(hklm32, kRun, in32));
  EXPECT_EQ(GetText(hklm64, kRun, in64), sig);
  actions.TabCleanAll();
  EXPECT_FALSE(GetRaw(hklm64, kRun, in64));
  EXPECT_FALSE(GetRaw(hkcu64, kRun, shared));
  // Only the 32-bit Shell is set back to Explorer.exe; the 64-bit value keeps the text it had
  // before.
  EXPECT_EQ(GetText(hklm32, kWinlogon, "Shell"), "Explorer.exe");
  EXPECT_EQ(GetText(hklm64, kWinlogon, "Shell"), shell64);
  // The log says which view to put each value back into.
  const std::vector<std::string> log = LogLines();
  ASSERT_FALSE(log.empty());
  // log[0] comes from CLEAN SELECTED, and its key text carries the view.
  EXPECT_NE(log[0].find("key HKEY_LOCAL_MACHINE (32-bit)\\" + kRun), std::string::npos) << log[0];

  // The start-up entry watch: a value that names no file, in the 32-bit
  // view only, is listed as that view's, and its repair deletes it there.
  const std::string ghost = mark_ + " ghost32";
  restore_.Keep(hklm32, kRun, ghost);
  ASSERT_TRUE(SetText(hklm32, kRun, ghost, "C:\\missing-" + Pid() + "\\ghost.exe"));
  scan::ShieldWarnings no_shield;
  // The watch gets the same settings and both views. CheckKey names HKEY_LOCAL_MACHINE's Run key
  // with no view flag, and the ghost must still be found in the 32-bit view.
  scan::StartupEntryWatch watch(
      [this] { return scan::StartupWatchSettings{program_, "0", "0", false}; }, registry_,
      no_shield, {true, true});
  watch.CheckKey({scan::kRootLocalMachine, kRun});
  const std::string ghost_location = "HKEY_LOCAL_MACHINE (32-bit)\\" + kRun + "\\" + ghost;
  const std::vector<ListRow> ghost_rows = RegRows(ghost);
  ASSERT_EQ(ghost_rows.size(), 1u);
  EXPECT_EQ(ghost_rows[0].cells[1], ghost_location);
  EXPECT_EQ(ghost_rows[0].tag, scan::DeleteTag(hklm32, kRun, ghost));
  KeepOnlyRegRows({ghost_location});
  // After the filtering, the ghost is the only row, so it is row 1.
  rig_.model.LVRegDet.SetSelected(1, true);
  actions.TabCleanSelected();
  EXPECT_FALSE(GetRaw(hklm32, kRun, ghost));
}

TEST_F(RegistryScanTest, RepairScanFlagsEachHijackAndCleanAllPutsWindowsValuesBack) {
  scan::RegistryScan scan = MakeScan();
  // What the prefix itself holds is not this test's business.
  scan.RegistryRepairScan();
  std::set<std::string> before;
  for (const ListRow& row : rig_.model.LVRegDet.rows()) before.insert(row.cells[1]);
  rig_.store.Clear(FindingList::kRegistry);

  const std::string system = win::SystemDirectory();
  const std::string sig = Copy("sampled_checksum.exe", "class-" + Pid() + ".exe");
  // A value under a class key that points at a detected file. It goes to LVDetect only and must
  // not become a registry row.
  const std::string class_key = "txtfile\\" + mark_;
  struct Hijack {
    uint32_t root;
    std::string key, name, bad, good;
    std::string type;  // the row's "Type"
  };
  // Each hijack pairs the bad text written here with the text the repair must write back.
  // Userinit's good value ends in a comma, and scrfile's bad value is "%1" %* where the good one
  // is "%1" /S.
  const Hijack hijacks[] = {
      {scan::kRootLocalMachine, kWinlogon, "Userinit",
       system + "\\userinit.exe," + folder_ + "\\w.exe", system + "\\userinit.exe,",
       "Suspected String Value"},
      {scan::kRootLocalMachine, kWinlogon, "Shell", "Explorer.exe " + folder_ + "\\w.exe",
       "Explorer.exe", "Suspected String Value"},
      {scan::kRootCurrentUser, kWinlogon, "Shell", "wscript.exe " + folder_ + "\\w.vbs",
       "Explorer.exe", "Suspected String Value"},
      {scan::kRootClassesRoot, "exefile", "", "File Folder", "Application",
       "Suspected String Value"},
      {scan::kRootClassesRoot, "exefile\\shell\\Open\\Command", "",
       "\"" + folder_ + "\\w.exe\" \"%1\" %*", "\"%1\" %*", "Suspected String Value"},
      {scan::kRootClassesRoot, "scrfile\\shell\\Open\\Command", "", "\"%1\" %*", "\"%1\" /S",
       "Suspected String Value"},
      {scan::kRootLocalMachine, kSafeBoot3, "AlternateShell", folder_ + "\\w.exe", "cmd.exe",
       "Suspected String Value"},
  };
  std::vector<std::string> locations;
  for (const Hijack& h : hijacks) {
    restore_.Keep(h.root, h.key, h.name);
    ASSERT_TRUE(SetText(h.root, h.key, h.name, h.bad)) << h.key << " " << h.name;
    locations.push_back(scan::LocationText(h.root, h.key, h.name));
  }
  restore_.Keep(scan::kRootLocalMachine, kHideFileExt, "UncheckedValue");
  // A DWORD of 1 where the expected tag below restores 0.
  ASSERT_TRUE(SetDword(scan::kRootLocalMachine, kHideFileExt, "UncheckedValue", 1));
  locations.push_back(scan::LocationText(scan::kRootLocalMachine, kHideFileExt, "UncheckedValue"));
  // Of another type than Windows holds there: flagged, rewritten as a DWORD.
  restore_.Keep(scan::kRootLocalMachine, kSuperHidden, "UncheckedValue");
  ASSERT_TRUE(SetText(scan::kRootLocalMachine, kSuperHidden, "UncheckedValue", "1"));
  locations.push_back(scan::LocationText(scan::kRootLocalMachine, kSuperHidden, "UncheckedValue"));
  restore_.Keep(scan::kRootClassesRoot, class_key, "x");
  ASSERT_TRUE(SetText(scan::kRootClassesRoot, class_key, "x", sig));

  scan.RegistryRepairScan();

  std::vector<std::string> found;
  for (const ListRow& row : rig_.model.LVRegDet.rows()) {
    if (!before.count(row.cells[1])) found.push_back(row.cells[1]);
  }
  std::vector<std::string> wanted = locations;
  std::sort(found.begin(), found.end());
  std::sort(wanted.begin(), wanted.end());
  // The new locations must be exactly the nine written, with the class value among none of them.
  EXPECT_EQ(found, wanted);
  for (const Hijack& h : hijacks) {
    const std::vector<ListRow> rows = RegRows(scan::LocationText(h.root, h.key, h.name));
    ASSERT_EQ(rows.size(), 1u) << h.key;
    EXPECT_EQ(rows[0].cells[2], h.type);
    EXPECT_EQ(rows[0].tag, scan::FixStringTag(h.root, h.key, h.name, h.good));
  }
  const std::vector<ListRow> dword = RegRows(kHideFileExt);
  ASSERT_EQ(dword.size(), 1u);
  // The FixDWORD tag ends with the value to write, here 0.
  EXPECT_EQ(dword[0].tag, "FixDWORD|-2147483646|" + kHideFileExt + "|UncheckedValue|0");
  EXPECT_EQ(dword[0].cells[2], "Suspected DWORD Value");
  // The class walk names the detected file in LVDetect only.
  EXPECT_TRUE(rig_.model.LVDetect.Contains(1, sig));
  EXPECT_TRUE(RegRows(class_key).empty());

  KeepOnlyRegRows(locations);
  std::unique_ptr<ResultActionsPort> port = ResultActionsPortOf(program_);
  ResultActions actions(rig_.views, *port, box_);
  actions.TabCleanAll();
  for (const Hijack& h : hijacks) {
    EXPECT_EQ(GetText(h.root, h.key, h.name), h.good) << h.key << " " << h.name;
    EXPECT_EQ(RegRows(scan::LocationText(h.root, h.key, h.name))[0].cells[3], "Fixed");
  }
  const std::optional<RawValue> unchecked =
      GetRaw(scan::kRootLocalMachine, kHideFileExt, "UncheckedValue");
  ASSERT_TRUE(unchecked);
  EXPECT_EQ(unchecked->type, static_cast<DWORD>(REG_DWORD));
  // Both DWORDs end as REG_DWORD: 0 for HideFileExt, and 1 for SuperHidden, turned from REG_SZ "1"
  // into a DWORD.
  EXPECT_EQ(unchecked->data, (std::vector<uint8_t>{0, 0, 0, 0}));
  const std::optional<RawValue> super = GetRaw(scan::kRootLocalMachine, kSuperHidden, "UncheckedValue");
  ASSERT_TRUE(super);
  EXPECT_EQ(super->type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(super->data, (std::vector<uint8_t>{1, 0, 0, 0}));
  const std::vector<std::string> log = LogLines();
  // One log line per location, each written before its value is rewritten. The old DWORD is logged
  // as hex bytes in memory order (1 is "01000000"), and the old REG_SZ as its text.
  ASSERT_EQ(log.size(), locations.size());
  for (const std::string& line : log) {
    EXPECT_NE(line.find("Rewriting registry value: key "), std::string::npos) << line;
  }
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("HideFileExt, name \"UncheckedValue\", type REG_DWORD, data \"01000000\"") !=
           std::string::npos;
  }));
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("SuperHidden, name \"UncheckedValue\", type REG_SZ, data \"1\"") !=
           std::string::npos;
  }));
  EXPECT_EQ(box_.messages, std::vector<std::string>{kTabCleanedMessage});

  // Scanned again, the repaired values are what Windows holds.
  rig_.store.Clear(FindingList::kRegistry);
  scan.RegistryRepairScan();
  for (const std::string& location : locations) EXPECT_TRUE(RegRows(location).empty()) << location;
}

TEST_F(RegistryScanTest, RunValueNameCheckFlagsForeignTextAndDeletesOnlyUnderAutoqua) {
  // A key of its own, named with the process id.
  const std::string key = "Software\\KARVO-tests\\names-" + Pid();
  struct Case {
    const char* what;
    std::string data;
    const char* autoqua;
    bool flagged;
    const char* information;  // of its LVRegDet row
    bool value_stays;
  };
  // Text that differs from the allowed path only in case, and blank text, are not flagged. Foreign
  // text is flagged, and it is deleted and marked "Deleted" only when autoqua is "1".
  const Case cases[] = {
      {"allowed text in another case", "c:\\program files\\karvo\\karvo_start.exe", "1",
       false, "", true},
      {"empty", "   ", "1", false, "", true},
      {"foreign, listed only", "C:\\RECYCLER\\x.exe", "0", true, "", true},
      {"foreign, autoqua", "C:\\RECYCLER\\x.exe", "1", true, "Deleted", false},
  };
  // Kept once before the loop, because every case rewrites the same value. The restorer removes it
  // and the new key at the end.
  restore_.Keep(scan::kRootCurrentUser, key, "KARVO_AV");
  for (const Case& c : cases) {
    // A fresh rig for each case, so each starts with an empty list. Its reports get no hooks.
    ScanRig rig;
    MainWindowRegistryReports registry(rig.views, rig.icons, "C:\\windows\\regedit.exe", {});
    scan::RegistryScanHooks hooks;
    hooks.settings = [&] { return scan::StartupWatchSettings{program_, "0", c.autoqua, false}; };
    scan::RegistryScan scan(rig.view, rig.flags, registry, rig.walkers, hooks);
    ASSERT_TRUE(SetText(scan::kRootCurrentUser, key, "KARVO_AV", c.data)) << c.what;
    // The fourth argument is the text the value may hold. The return value says whether the value
    // was flagged.
    EXPECT_EQ(scan.RunValueNameCheck(scan::kRootCurrentUser, key, "KARVO_AV",
                                     "C:\\Program Files\\KARVO\\KARVO_START.exe"),
              c.flagged)
        << c.what;
    ASSERT_EQ(rig.model.LVRegDet.size(), c.flagged ? 1u : 0u) << c.what;
    if (c.flagged) {
      EXPECT_EQ(rig.model.LVRegDet.Cell(1, 2), "Suspected String Value") << c.what;
      EXPECT_EQ(rig.model.LVRegDet.Row(1)->tag, "Delete|-2147483647|" + key + "|KARVO_AV");
      EXPECT_EQ(rig.model.LVRegDet.Cell(1, 3), c.information) << c.what;
    }
    // Only the autoqua case deletes the value.
    EXPECT_EQ(GetRaw(scan::kRootCurrentUser, key, "KARVO_AV").has_value(), c.value_stays) << c.what;
  }
  // The one deletion was logged with the value's data first.
  const std::vector<std::string> log = LogLines();
  // Only the autoqua case writes to the log.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Deleting registry value: key HKEY_CURRENT_USER\\" + key +
                        ", name \"KARVO_AV\", type REG_SZ, data \"C:\\RECYCLER\\x.exe\""),
            std::string::npos)
      << log[0];
}

// The start-up values named after Windows programs: under the keys the
// table names, either name of each program is flagged whatever it holds
// (a row, and with autoqua "1" the value logged and deleted), and the
// program's image comes back for ending; any other place, name or an empty
// value is left alone. Both registry views are read.
TEST_F(RegistryScanTest, ImpostorStartupNamesAreFlaggedWhateverTheyHoldAndNameTheirProgram) {
  const std::string run_once_ex = std::string(kCv) + "\\RunOnceEx";
  const uint32_t hkcu = scan::kRootCurrentUser, hklm = scan::kRootLocalMachine;
  const uint32_t hklm32 = scan::kRootLocalMachine | kRegistryView32;
  struct Case {
    const char* what;
    uint32_t root;
    std::string key;
    std::string name;
    std::string data;
    const char* image;  // "" when the value is not flagged
  };
  const Case cases[] = {
      {"user Run, ctfmon", hkcu, kRun, "ctfmon", "C:\\x\\ctfmon.exe", "ctfmon.exe"},
      {"user Run, wuauclt.exe", hkcu, kRun, "wuauclt.exe", "anything", "wuauclt.exe"},
      {"user Run, alg", hkcu, kRun, "alg", "x", "alg.exe"},
      {"machine Run, ctfmon.exe", hklm, kRun, "ctfmon.exe", "x", "ctfmon.exe"},
      {"machine RunOnce, ctfmon", hklm, kRunOnce, "ctfmon", "x", "ctfmon.exe"},
      {"machine RunOnceEx, ctfmon", hklm, run_once_ex, "ctfmon", "x", "ctfmon.exe"},
      {"machine Run, wuauclt", hklm, kRun, "wuauclt", "x", "wuauclt.exe"},
      {"machine RunOnce, wuauclt.exe", hklm, kRunOnce, "wuauclt.exe", "x", "wuauclt.exe"},
      {"machine RunOnceEx, wuauclt", hklm, run_once_ex, "wuauclt", "x", "wuauclt.exe"},
      {"machine Run, alg.exe", hklm, kRun, "alg.exe", "x", "alg.exe"},
      {"machine RunOnce, alg", hklm, kRunOnce, "alg", "x", "alg.exe"},
      {"machine RunOnceEx, alg.exe", hklm, run_once_ex, "alg.exe", "x", "alg.exe"},
      {"the 32-bit view's Run key", hklm32, kRun, "alg", "x", "alg.exe"},
      {"the user's RunOnce is not watched", hkcu, kRunOnce, "ctfmon", "x", ""},
      {"a name that only begins like one", hkcu, kRun, "ctfmon2", "x", ""},
      {"another program's name", hklm, kRun, "explorer", "x", ""},
      {"blank", hklm, kRun, "alg", "   ", ""},
  };
  size_t deleted = 0;
  for (const Case& c : cases) {
    // A fresh rig for each case, with autoqua "1", so every flagged value is deleted as it is
    // found.
    ScanRig rig;
    MainWindowRegistryReports registry(rig.views, rig.icons, "C:\\windows\\regedit.exe", {});
    scan::RegistryScanHooks hooks;
    hooks.settings = [this] { return scan::StartupWatchSettings{program_, "0", "1", false}; };
    hooks.views = {true, true};
    scan::RegistryScan scan(rig.view, rig.flags, registry, rig.walkers, hooks);
    // Some cases write the same value more than once. The restorer handles this in reverse, so the
    // state saved first is the one restored.
    restore_.Keep(c.root, c.key, c.name);
    ASSERT_TRUE(SetText(c.root, c.key, c.name, c.data)) << c.what;
    const std::vector<std::string> images = scan.CheckImpostorStartupNames();
    // An empty image string marks a case that must not be flagged.
    const bool flagged = *c.image != '\0';
    EXPECT_EQ(images, flagged ? std::vector<std::string>{c.image} : std::vector<std::string>{})
        << c.what;
    ASSERT_EQ(rig.model.LVRegDet.size(), flagged ? 1u : 0u) << c.what;
    if (flagged) {
      EXPECT_EQ(rig.model.LVRegDet.Cell(1, 0), c.name) << c.what;
      EXPECT_EQ(rig.model.LVRegDet.Cell(1, 2), "Suspected String Value") << c.what;
      EXPECT_EQ(rig.model.LVRegDet.Cell(1, 3), "Deleted") << c.what;
      // The clean counter goes to 1 with the deletion; unflagged cases leave it at 0.
      EXPECT_EQ(rig.model.LblJmlThreatClean.Value(), 1) << c.what;
      EXPECT_FALSE(GetRaw(c.root, c.key, c.name)) << c.what;
      ++deleted;
    } else {
      EXPECT_EQ(GetText(c.root, c.key, c.name), c.data) << c.what;
      EXPECT_EQ(rig.model.LblJmlThreatClean.Value(), 0) << c.what;
    }
    if (c.root == hklm32 && flagged) {
      EXPECT_EQ(rig.model.LVRegDet.Cell(1, 1),
                "HKEY_LOCAL_MACHINE (32-bit)\\" + kRun + "\\" + c.name);
    }
    // What stays would be found by the next case too.
    if (!flagged) SetRaw(c.root, c.key, c.name, REG_SZ, TextBytes(""));
  }
  // Each deletion was logged with the value first.
  const std::vector<std::string> log = LogLines();
  // One log line per deletion. log[0] is the first case, the user's Run value "ctfmon".
  ASSERT_EQ(log.size(), deleted);
  EXPECT_NE(log[0].find("Deleting registry value: key HKEY_CURRENT_USER"), std::string::npos)
      << log[0];
  EXPECT_NE(log[0].find("name \"ctfmon\", type REG_SZ, data \"C:\\x\\ctfmon.exe\""),
            std::string::npos)
      << log[0];
}

// The process scan's window side over the real model, its message recorded.
class RecordingProcesses final : public scan::SystemProcesses {
 public:
  explicit RecordingProcesses(ResultViews& views) : views_(views) {}
  size_t AddProcessRecord(const std::string& threat, const std::string& file_name,
                          uint32_t pid) override {
    return AddProcessRow(views_, icons_, threat, file_name, pid);
  }
  void SetProcessInformation(size_t row, std::string_view text) override {
    views_.store().SetNote(row, std::string(text));
  }
  void ShowProcessCounters() override { karvo::ShowProcessCounters(views_.window()); }
  void DetectionBeep() override {}
  std::string Ask(const std::string& text) override {
    messages.push_back(text);
    return kMessageCancel;
  }
  void SystemAreaScan() override { ++system_scans; }

  std::vector<std::string> messages;
  int system_scans = 0;

 private:
  ResultViews& views_;
  NoIcons icons_;
};

TEST_F(RegistryScanTest, ProcessScanEndsTheInfectedProgramAndSparesTheCleanOne) {
  // A probe whose file carries the signature in its header padding, running
  // as csrss.exe from a user's folder: a threat like any other, whatever
  // name it borrows.
  std::string signature, probe;
  ASSERT_TRUE(ReadBytes(folder_ + "\\sampled_checksum.exe", signature));
  ASSERT_TRUE(ReadBytes(TestBinFolder() + "\\padded_probe.exe", probe));
  // The span copied runs from offset kSamplePositionA - 1 to kSamplePositionC + kSampleLastIndex,
  // and it must fit inside the probe file.
  const size_t from = kSamplePositionA - 1;
  const size_t to = kSamplePositionC + kSampleLastIndex;
  ASSERT_GE(probe.size(), to);
  ASSERT_EQ(probe.substr(from, to - from), std::string(to - from, '\0'))
      << "the probe's bytes there must be header padding";
  // Copying the signature file's bytes over the zero padding makes the probe match by checksum
  // while its code stays as it was. The assert below confirms the threat name.
  probe.replace(from, to - from, signature.substr(from, to - from));
  const std::string worm = folder_ + "\\csrss.exe";
  ASSERT_TRUE(WriteBytes(worm, probe));
  ASSERT_EQ(DetectByChecksum(worm, folder_), threat_);

  ProbeSet probes;
  ProbeSet::Probe* infected = probes.Launch(worm);
  ProbeSet::Probe* bystander = probes.Start(folder_ + "\\clean-" + Pid() + ".exe");
  ASSERT_NE(infected, nullptr);
  ASSERT_NE(bystander, nullptr);

  RecordingProcesses system(rig_.views);
  scan::ProcessMemoryScan(rig_.view, system).Run();

  // The infected process must have ended, and the bystander must still be running and making
  // progress.
  EXPECT_TRUE(HasEnded(*infected));
  EXPECT_TRUE(MakesProgress(*bystander));
  ASSERT_EQ(rig_.model.LVProcDet.size(), 1u);
  EXPECT_EQ(rig_.model.LVProcDet.Cell(1, 0), threat_);
  EXPECT_EQ(rig_.model.LVProcDet.Cell(1, 1), "csrss.exe");
  EXPECT_EQ(rig_.model.LVProcDet.Cell(1, 2), std::to_string(infected->pid));
  EXPECT_EQ(rig_.model.LVProcDet.Cell(1, 3), "Killed");
  ASSERT_TRUE(rig_.model.LVDetect.Contains(1, worm));
  EXPECT_EQ(rig_.model.LVDetect.Cell(1, 2), "Process File");
  // One question after the detection. The Cancel answer is why no system area scan runs.
  EXPECT_EQ(system.messages, std::vector<std::string>{"System was infected by " + threat_ +
                                                      " Virus! KARVO will scan your system"});
  EXPECT_EQ(system.system_scans, 0);  // cancelled
  EXPECT_EQ(rig_.model.LblJmlVirusProc.text, "1");
}

TEST(LocationText, IsTheRegistryLayersLocationText) {
  struct Case {
    uint32_t root;
    const char* key;
    const char* name;
  };
  // Edge cases for both texts: an empty name, a key starting with a backslash, a key ending with
  // one or two backslashes, and names holding a backslash or '|'. The scan's location text must
  // equal ModRegistry's for each.
  const Case cases[] = {{scan::kRootCurrentUser, "Software\\Run", "v"},
                        {scan::kRootClassesRoot, "exefile", ""},
                        {scan::kRootCurrentUser, "\\Control Panel\\Desktop", "SCRNSAVE.EXE"},
                        {scan::kRootLocalMachine, "K\\", "\\v"},
                        {scan::kRootLocalMachine, "K\\\\", "a|b"}};
  for (const Case& c : cases) {
    EXPECT_EQ(scan::LocationText(c.root, c.key, c.name),
              ModRegistry::RegLocationText(c.root, c.key, c.name))
        << c.key << " " << c.name;
  }
}

TEST(PathByPidNavi, FullPathOfARunningProcessElseNothing) {
  wchar_t own[MAX_PATH] = L"";
  ASSERT_NE(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
  // Compared with SamePathText, not ==, because the two paths may differ in ways that text
  // comparison would flag.
  EXPECT_TRUE(SamePathText(PathByPIDNAVI(GetCurrentProcessId()), win::Utf8(own)));
  // The idle process, and an identifier no process has (they are multiples
  // of 4).
  EXPECT_EQ(PathByPIDNAVI(0), "");
  // 0 and 0xFFFFFFF1 both have no path, so both give an empty string.
  EXPECT_EQ(PathByPIDNAVI(0xFFFFFFF1u), "");
}

}  // namespace
}  // namespace karvo::test

// The quarantine folder's names and the steps that store and restore a
// file, over a file system in memory that fails, or stops the program,
// wherever a test says.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "quarantine/cls_qua.h"
#include "quarantine/container_names.h"
#include "quarantine/quarantine_steps.h"

namespace karvo {
namespace {

// Copies the text byte for byte.
Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

// ---- names ----

TEST(ContainerNames, AreTitleTailMarkAndNumber) {
  // A container name is the title, then the last three characters of the original path, ".kvo" and
  // the number: "virus.exe" + ".exe" + ".kvo1".
  EXPECT_EQ(ContainerName("virus.exe", "C:\\x\\virus.exe", 1), "virus.exe.exe.kvo1");
  // A title without an extension still gets the path's tail.
  EXPECT_EQ(ContainerName("virus", "C:\\x\\virus.exe", 12), "virus.exe.kvo12");
  // The tail is three characters, not three bytes.
  EXPECT_EQ(ContainerName("файл", "D:\\файл", 2), "файл.айл.kvo2");
  // The tail is '.', one 4-byte UTF-8 sequence and 'z': three characters, six bytes.
  EXPECT_EQ(ContainerTail("D:\\x\\a.\xF0\x9F\x98\x80z"), ".\xF0\x9F\x98\x80z");
  // A path shorter than three characters gives all of itself.
  EXPECT_EQ(ContainerTail("ab"), "ab");
}

TEST(ContainerNames, OnlyAKvoEndingWithDigitsIsAContainer) {
  struct Case {
    const char* name;
    bool container;
    const char* restored;
  } cases[] = {
      {"virus.exe.exe.kvo3", true, "virus.exe.exe"},
      {"virus.exe.exe.KVO10", true, "virus.exe.exe"},
      // The final mark counts: a title holding ".kvo" keeps it.
      {"a.kvo1.exe.exe.kvo2", true, "a.kvo1.exe.exe"},
      {"virus.exe.exe", false, ""},
      {"virus.exe.exe.kvo", false, ""},
      {"virus.kvo3x", false, ""},
      {".kvo3", false, ""},
      {"kvo3", false, ""},
      {"x.kvo1.part", false, ""},
  };
  // From the cases: the mark matches in any case ("KVO10"), needs a name before it (".kvo3" is not
  // a container) and must be followed by digits only up to the end ("kvo3x" and ".part" are not).
  // RestoredName drops just the final mark and number and gives an empty string for
  // non-containers.
  for (const Case& c : cases) {
    EXPECT_EQ(IsContainerName(c.name), c.container) << c.name;
    EXPECT_EQ(RestoredName(c.name), c.restored) << c.name;
  }
}

TEST(ContainerNames, SplitQuarantinePathGivesFolderLastPartAndName) {
  const std::string path = "C:\\KARVO\\quarantine\\virus.exe.exe.kvo3";
  // The flag pairs choose the folder up to and including the last backslash, the last part with
  // its mark, or the last part without it. With no separator the folder is empty and the last part
  // is the whole path.
  EXPECT_EQ(SplitQuarantinePath(path, false, false), "C:\\KARVO\\quarantine\\");
  EXPECT_EQ(SplitQuarantinePath(path, true, true), "virus.exe.exe.kvo3");
  EXPECT_EQ(SplitQuarantinePath(path, true, false), "virus.exe.exe");
  EXPECT_EQ(SplitQuarantinePath("plain.txt", true, false), "plain.txt");
  EXPECT_EQ(SplitQuarantinePath("plain.txt", false, false), "");
}

TEST(ContainerNames, FreeNamesSkipTakenOnes) {
  std::set<std::string> taken = {"v.exe.exe.kvo3", "v.exe.exe.kvo4"};
  auto is_taken = [&](const std::string& n) { return taken.count(n) != 0; };
  // Numbers count up from the given start until one is free: 3 and 4 are taken, so 5.
  EXPECT_EQ(FreeContainerName("v.exe", "C:\\v.exe", 3, is_taken), "v.exe.exe.kvo5");
  EXPECT_EQ(FreeContainerName("v.exe", "C:\\v.exe", 1, is_taken), "v.exe.exe.kvo1");
  taken = {"report.doc.doc", "report.doc (2).doc", "noext"};
  // Restore names insert " (n)" before the last extension, from 2 upward: the name and " (2)" are
  // taken, so " (3)". A name without an extension gets " (2)" appended, and a free name comes back
  // as is.
  EXPECT_EQ(FreeRestoreName("report.doc.doc", is_taken), "report.doc (3).doc");
  EXPECT_EQ(FreeRestoreName("noext", is_taken), "noext (2)");
  EXPECT_EQ(FreeRestoreName("fresh.txt", is_taken), "fresh.txt");
}

// ---- a file system in memory ----

enum class Op { kMakeFolder, kRead, kWriteNew, kRename };

// Thrown by the file operations to model the program ending at that call. The tests expect it to
// pass out of StoreFile and RestoreFile.
struct Stop {};  // the program ends here

// Every operation counts itself in calls through Step, and stop_at picks which one throws Stop.
// Files are keyed by full path, and folders are kept with their trailing '/'.
class MemoryFileSystem final : public QuarantineFileSystem {
 public:
  std::map<std::string, Bytes> files;
  std::set<std::string> folders;
  std::set<Op> failing;       // these operations fail (nothing changes)
  std::set<std::string> held;         // cannot be emptied or removed (a program holds them)
  std::set<std::string> undeletable;  // can be emptied but not removed
  bool corrupt_writes = false;  // writes succeed but store other bytes
  // -1 never matches, because calls starts at 0 and only grows.
  int stop_at = -1;           // the program stops at this call (a write: half way)
  int calls = 0;

  bool MakeFolder(const std::string& folder) override {
    Step();
    if (failing.count(Op::kMakeFolder)) return false;
    folders.insert(folder);
    return true;
  }
  // Lists only direct children: paths starting with the folder and holding no further '/', with
  // the folder part removed.
  std::vector<std::string> FileNames(const std::string& folder) override {
    Step();
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files) {
      if (path.rfind(folder, 0) == 0 && path.find('/', folder.size()) == std::string::npos)
        names.push_back(path.substr(folder.size()));
    }
    return names;
  }
  bool Exists(const std::string& path) override {
    Step();
    // A folder counts as existing when its path plus '/' was made.
    return files.count(path) != 0 || folders.count(path + "/") != 0;
  }
  FileStatus Read(const std::string& path, Bytes& out) override {
    Step();
    auto it = files.find(path);
    // Missing is checked before the failure set, so a missing file reports kMissing even while
    // reads are set to fail.
    if (it == files.end()) return FileStatus::kMissing;
    if (failing.count(Op::kRead)) return FileStatus::kUnreadable;
    out = it->second;
    return FileStatus::kOk;
  }
  bool WriteNew(const std::string& path, const Bytes& data) override {
    // Checked before Step: at the stop index the write stores the first half of the data under the
    // final path and then throws, modelling a write cut short.
    if (calls == stop_at) {
      files[path] = Bytes(data.begin(), data.begin() + static_cast<long>(data.size() / 2));
      throw Stop{};
    }
    Step();
    // Never overwrites: an existing path makes the write fail.
    if (files.count(path) || failing.count(Op::kWriteNew)) return false;
    Bytes stored = data;
    // The length stays right and only the last byte differs, so only a check that reads the bytes
    // back can notice.
    if (corrupt_writes && !stored.empty()) stored.back() ^= 0x5A;
    files[path] = stored;
    return true;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    Step();
    // Refuses when the target already exists, so a rename never replaces a file.
    if (failing.count(Op::kRename) || !files.count(from) || files.count(to)) return false;
    files[to] = std::move(files[from]);
    files.erase(from);
    return true;
  }
  bool Empty(const std::string& path) override {
    Step();
    if (held.count(path) || !files.count(path)) return false;
    // Emptying keeps the file with zero bytes.
    files[path].clear();
    return true;
  }
  bool Remove(const std::string& path) override {
    Step();
    // A held or undeletable file stays, and the call reports success only if no such file exists.
    // Otherwise the file is erased, and the call reports true even for an absent path.
    if (held.count(path) || undeletable.count(path)) return !files.count(path);
    files.erase(path);
    return true;
  }

 private:
  void Step() {
    // Compares before incrementing, so stop_at = k throws on the (k+1)th counted call.
    if (calls++ == stop_at) throw Stop{};
  }
};

// The trailing '/' is what FileNames and Exists rely on to find the folder's files.
const std::string kFolder = "/prog/quarantine/";
const std::string kThreat = "/user/docs/virus.exe";
const Bytes kThreatBytes = B("MZ\x90 this program cannot be run in DOS mode, repeated, repeated, "
                             "repeated, repeated: a threat that codes well enough");

// The containers of the quarantine folder (not the partial ones).
std::vector<std::string> Containers(const MemoryFileSystem& fs) {
  std::vector<std::string> names;
  // Takes every file whose path starts with the folder, including partial ones and any below it,
  // and removes the folder prefix.
  for (const auto& [path, bytes] : fs.files) {
    if (path.rfind(kFolder, 0) == 0) names.push_back(path.substr(kFolder.size()));
  }
  return names;
}

bool Decodes(const Bytes& container, const Bytes& plain) {
  Bytes data = container;
  ClsQua qua;
  QuaStatus status = qua.DecodeByte(data);
  // Accepts either form, as long as the decoded bytes equal the plain bytes.
  return (status == QuaStatus::kOk || status == QuaStatus::kStored) && data == plain;
}

class QuarantineStepsTest : public ::testing::Test {
 protected:
  // Every test starts with the threat file as the only file.
  void SetUp() override { fs_.files[kThreat] = kThreatBytes; }
  MemoryFileSystem fs_;
};

TEST_F(QuarantineStepsTest, StoresASoundContainerThenRemovesTheOriginal) {
  // One file already in the folder, so the count plus one gives number 2.
  fs_.files[kFolder + "restored.txt"] = B("a file restored before");
  std::string seen_at_stored;
  // The callback gets the container's path after the container is written and before the original
  // is removed.
  const StoreResult r = StoreFile(fs_, kFolder, kThreat, "virus.exe", [&](const std::string& c) {
    // The original is untouched while the container is already in place.
    EXPECT_EQ(fs_.files.at(kThreat), kThreatBytes);
    seen_at_stored = c;
  });
  EXPECT_EQ(r.failure, StoreFailure::kNone);
  EXPECT_TRUE(r.stored && r.removed);
  // The folder's file count + 1.
  EXPECT_EQ(r.container, kFolder + "virus.exe.exe.kvo2");
  EXPECT_EQ(seen_at_stored, r.container);
  EXPECT_EQ(fs_.files.count(kThreat), 0u);
  EXPECT_TRUE(Decodes(fs_.files.at(r.container), kThreatBytes));
  EXPECT_EQ(fs_.folders.count(kFolder), 1u) << "the folder is made";
}

TEST_F(QuarantineStepsTest, TwoThreatsOfOneNameNeverShareAContainer) {
  const std::string twin = "/other/virus.exe";
  const Bytes twin_bytes = B("another program of the same name, another program entirely");
  fs_.files[twin] = twin_bytes;
  // A container whose number the count would give next is there already.
  fs_.files[kFolder + "virus.exe.exe.kvo2"] = B("HE0\rsomething stored before");
  const StoreResult first = StoreFile(fs_, kFolder, kThreat, "virus.exe");
  const StoreResult second = StoreFile(fs_, kFolder, twin, "virus.exe");
  ASSERT_TRUE(first.removed && second.removed);
  EXPECT_NE(first.container, second.container);
  EXPECT_EQ(first.container, kFolder + "virus.exe.exe.kvo3");
  EXPECT_TRUE(Decodes(fs_.files.at(first.container), kThreatBytes));
  EXPECT_TRUE(Decodes(fs_.files.at(second.container), twin_bytes));
  // The existing container is left exactly as it was.
  EXPECT_EQ(fs_.files.at(kFolder + "virus.exe.exe.kvo2"), B("HE0\rsomething stored before"));
}

// name becomes the test-name suffix. failing and corrupt_writes configure the file system.
// original_held puts the threat in held, and failure is the expected result.
struct FaultCase {
  const char* name;
  std::set<Op> failing;
  bool corrupt_writes;
  bool original_held;
  StoreFailure failure;
};

class StoreFaultTest : public QuarantineStepsTest,
                       public ::testing::WithParamInterface<FaultCase> {};

// Every failure up to the removal leaves the original as it was and no
// container, whole or partial.
TEST_P(StoreFaultTest, LeavesTheOriginalAndNoContainer) {
  fs_.failing = GetParam().failing;
  fs_.corrupt_writes = GetParam().corrupt_writes;
  if (GetParam().original_held) fs_.held = {kThreat};
  const StoreResult r = StoreFile(fs_, kFolder, kThreat, "virus.exe");
  EXPECT_EQ(r.failure, GetParam().failure);
  EXPECT_FALSE(r.stored);
  EXPECT_FALSE(r.removed);
  EXPECT_EQ(r.container, "");
  ASSERT_EQ(fs_.files.count(kThreat), 1u);
  EXPECT_EQ(fs_.files.at(kThreat), kThreatBytes);
  // The message is only built when the expectation fails, so front() only runs on a non-empty
  // list.
  EXPECT_TRUE(Containers(fs_).empty()) << Containers(fs_).front();
}

// DiskLies: writes succeed with other bytes, so the result is kNotSound. A failing rename is
// reported as kWriteFailed. OriginalHeld: neither Empty nor Remove works, so the container is
// removed again.
INSTANTIATE_TEST_SUITE_P(
    Faults, StoreFaultTest,
    ::testing::Values(
        FaultCase{"NoFolder", {Op::kMakeFolder}, false, false, StoreFailure::kNoFolder},
        FaultCase{"Unreadable", {Op::kRead}, false, false, StoreFailure::kUnreadable},
        FaultCase{"WriteFails", {Op::kWriteNew}, false, false, StoreFailure::kWriteFailed},
        FaultCase{"DiskLies", {}, true, false, StoreFailure::kNotSound},
        FaultCase{"RenameFails", {Op::kRename}, false, false, StoreFailure::kWriteFailed},
        // Neither emptied nor deleted: the container is taken back.
        FaultCase{"OriginalHeld", {}, false, true, StoreFailure::kNotRemoved}),
    [](const ::testing::TestParamInfo<FaultCase>& fault) { return fault.param.name; });

TEST_F(QuarantineStepsTest, AnEmptiedOriginalThatStaysKeepsItsContainer) {
  // Empty works but Remove does not, so the original ends up empty and the container is the only
  // full copy: stored but not removed.
  fs_.undeletable = {kThreat};
  const StoreResult r = StoreFile(fs_, kFolder, kThreat, "virus.exe");
  EXPECT_EQ(r.failure, StoreFailure::kNotRemoved);
  EXPECT_TRUE(r.stored);
  EXPECT_FALSE(r.removed);
  EXPECT_TRUE(fs_.files.at(kThreat).empty());
  EXPECT_TRUE(Decodes(fs_.files.at(r.container), kThreatBytes)) << "the only copy";
}

TEST_F(QuarantineStepsTest, AnEmptyOrMissingFileIsNotStored) {
  fs_.files["/empty"] = Bytes();
  // An empty file is refused like a missing one, and it stays in place.
  EXPECT_EQ(StoreFile(fs_, kFolder, "/empty", "empty").failure, StoreFailure::kUnreadable);
  EXPECT_EQ(StoreFile(fs_, kFolder, "/missing", "missing").failure, StoreFailure::kUnreadable);
  EXPECT_TRUE(Containers(fs_).empty());
  EXPECT_EQ(fs_.files.count("/empty"), 1u);
}

// The program stopped at every file operation of a quarantine, in turn
// (a write stops half way): afterwards the original is whole or a sound
// container holds it, and no container name holds a partial container.
TEST_F(QuarantineStepsTest, AStopAnywhereLeavesTheOriginalOrASoundContainer) {
  int steps = 0;
  {
    // Counts on a copy so fs_ stays fresh; the copy's calls is the number of operations a whole
    // quarantine makes.
    MemoryFileSystem count = fs_;
    StoreFile(count, kFolder, kThreat, "virus.exe");
    steps = count.calls;
  }
  ASSERT_GT(steps, 8);
  for (int stop = 0; stop < steps; ++stop) {
    // A fresh copy for each stop index, so one stop does not affect the next.
    MemoryFileSystem fs = fs_;
    fs.stop_at = stop;
    EXPECT_THROW(StoreFile(fs, kFolder, kThreat, "virus.exe"), Stop) << "stop at " << stop;
    const bool original = fs.files.count(kThreat) && fs.files.at(kThreat) == kThreatBytes;
    bool container = false;
    for (const auto& [path, bytes] : fs.files) {
      if (path.rfind(kFolder, 0) != 0) continue;
      const std::string name = path.substr(kFolder.size());
      // Only container names must hold sound data; partial files under other names may remain
      // after a stop.
      if (!IsContainerName(name)) continue;
      EXPECT_TRUE(Decodes(bytes, kThreatBytes)) << "partial container " << name << " at " << stop;
      container = container || Decodes(bytes, kThreatBytes);
    }
    EXPECT_TRUE(original || container) << "both lost at stop " << stop;

    // The next quarantine clears what the stopped one left.
    fs.stop_at = -1;
    fs.files["/next.com"] = B("the next threat, stored whole this time");
    ASSERT_TRUE(StoreFile(fs, kFolder, "/next.com", "next.com").removed);
    // After the next store every file in the folder has a container name, so any partial file left
    // by the stopped run has been removed.
    for (const std::string& name : Containers(fs))
      EXPECT_TRUE(IsContainerName(name)) << name << " left at stop " << stop;
  }
}

TEST_F(QuarantineStepsTest, LeftOverPartsOfOtherNamesStay) {
  // Only a partial file whose name, minus the ending, is a container name gets removed; notes.part
  // does not qualify.
  fs_.files[kFolder + "notes.part"] = B("not a container's");
  fs_.files[kFolder + "x.exe.exe.kvo1.part"] = B("HE3\r half");
  StoreFile(fs_, kFolder, kThreat, "virus.exe");
  EXPECT_EQ(fs_.files.count(kFolder + "notes.part"), 1u);
  EXPECT_EQ(fs_.files.count(kFolder + "x.exe.exe.kvo1.part"), 0u);
}

// ---- restore ----

TEST_F(QuarantineStepsTest, RestoresTheSameBytesBesideTheContainer) {
  const StoreResult stored = StoreFile(fs_, kFolder, kThreat, "virus.exe");
  ASSERT_TRUE(stored.removed);
  // The container's name without the folder, as RestoreFile takes it.
  const std::string name = stored.container.substr(kFolder.size());
  const RestoreResult r = RestoreFile(fs_, kFolder, name);
  EXPECT_EQ(r.failure, RestoreFailure::kNone);
  // The target is the container name minus ".kvo" and its number, in the same folder.
  EXPECT_EQ(r.target, kFolder + "virus.exe.exe");
  EXPECT_EQ(fs_.files.at(r.target), kThreatBytes);
  EXPECT_EQ(fs_.files.count(stored.container), 1u) << "the caller deletes the container";

  // A second restore of the same name writes beside the first, never over it.
  const RestoreResult again = RestoreFile(fs_, kFolder, name);
  EXPECT_EQ(again.target, kFolder + "virus.exe (2).exe");
  EXPECT_EQ(fs_.files.at(r.target), kThreatBytes);
}

TEST_F(QuarantineStepsTest, RefusesWhatIsNotASoundContainer) {
  Bytes coded = kThreatBytes;
  ClsQua().EncodeByte(coded);
  Bytes bad_checksum = coded;
  // Flips a bit of the checksum byte.
  bad_checksum[4] ^= 1;
  Bytes cut = coded;
  cut.resize(cut.size() / 2);
  struct Case {
    const char* name;
    Bytes bytes;
    RestoreFailure failure;
  } cases[] = {
      {"a.exe.exe.kvo1", bad_checksum, RestoreFailure::kNotSound},
      {"b.exe.exe.kvo1", cut, RestoreFailure::kNotSound},
      {"c.txt.txt.kvo1", B("plain text, no container"), RestoreFailure::kNotSound},
      // A sound container under a name that is no container's: it would
      // decode onto a name of its own and be deleted.
      {"d.exe.exe", coded, RestoreFailure::kNotContainer},
  };
  // For each case, the unchanged file count shows that nothing, not even a partial file, was
  // written.
  for (const Case& c : cases) {
    fs_.files[kFolder + c.name] = c.bytes;
    const size_t before = fs_.files.size();
    const RestoreResult r = RestoreFile(fs_, kFolder, c.name);
    EXPECT_EQ(r.failure, c.failure) << c.name;
    EXPECT_EQ(r.target, "") << c.name;
    EXPECT_EQ(fs_.files.size(), before) << c.name << ": something was written";
    EXPECT_EQ(fs_.files.at(kFolder + c.name), c.bytes) << c.name;
  }
}

TEST_F(QuarantineStepsTest, ARestoreThatCannotBeWrittenLeavesNothing) {
  const StoreResult stored = StoreFile(fs_, kFolder, kThreat, "virus.exe");
  const std::string name = stored.container.substr(kFolder.size());
  // The written copy differs from the decoded bytes, so the restore fails and keeps no target.
  fs_.corrupt_writes = true;
  EXPECT_EQ(RestoreFile(fs_, kFolder, name).failure, RestoreFailure::kWriteFailed);
  EXPECT_EQ(fs_.files.count(kFolder + "virus.exe.exe"), 0u);
  fs_.corrupt_writes = false;
  fs_.failing = {Op::kWriteNew};
  EXPECT_EQ(RestoreFile(fs_, kFolder, name).failure, RestoreFailure::kWriteFailed);
  // Containers also lists partial names, so a list with just the container shows nothing partial
  // was left.
  EXPECT_EQ(Containers(fs_), std::vector<std::string>{name});
}

// A restore stopped at every file operation in turn (a write half way):
// the container stays whole, no cut file carries the restored name, and the
// next start clears the partial file; a restore after it succeeds.
TEST_F(QuarantineStepsTest, ARestoreStoppedAnywhereLeavesTheContainerAndNoCutFile) {
  const StoreResult stored = StoreFile(fs_, kFolder, kThreat, "virus.exe");
  ASSERT_TRUE(stored.removed);
  const std::string name = stored.container.substr(kFolder.size());
  const Bytes container = fs_.files.at(stored.container);
  int steps = 0;
  {
    MemoryFileSystem count = fs_;
    // fs_ already counted StoreFile's calls, so the count is reset to make stop indices start at
    // the restore's first call.
    count.calls = 0;
    RestoreFile(count, kFolder, name);
    steps = count.calls;
  }
  ASSERT_GT(steps, 4);
  for (int stop = 0; stop < steps; ++stop) {
    MemoryFileSystem fs = fs_;
    fs.calls = 0;
    fs.stop_at = stop;
    EXPECT_THROW(RestoreFile(fs, kFolder, name), Stop) << "stop at " << stop;
    EXPECT_EQ(fs.files.at(stored.container), container) << "stop at " << stop;
    // A target, if present at all, must be whole.
    if (fs.files.count(kFolder + "virus.exe.exe")) {
      EXPECT_EQ(fs.files.at(kFolder + "virus.exe.exe"), kThreatBytes) << "cut at " << stop;
    }

    fs.stop_at = -1;
    // Clears partial files as the next start would.
    ClearLeftOverParts(fs, kFolder);
    for (const std::string& left : Containers(fs))
      EXPECT_FALSE(std::string_view(left).ends_with(kPartialContainerEnding)) << left << " at " << stop;
    // If the stopped restore had already finished the target, the next one picks the " (2)" name,
    // so the target is read from the result.
    const RestoreResult again = RestoreFile(fs, kFolder, name);
    EXPECT_EQ(again.failure, RestoreFailure::kNone) << "stop at " << stop;
    EXPECT_EQ(fs.files.at(again.target), kThreatBytes);
  }
}

TEST_F(QuarantineStepsTest, TheStartClearsOnlyPartsOfContainerNames) {
  fs_.files[kFolder + "notes.part"] = B("not a container's");
  fs_.files[kFolder + "x.exe.exe.kvo1.part"] = B("HE3\r half");
  fs_.files[kFolder + "x.exe.exe.kvo1"] = B("a container, whatever it holds");
  // Returns the number removed: only the partial file of a container name.
  EXPECT_EQ(ClearLeftOverParts(fs_, kFolder), 1u);
  EXPECT_EQ(Containers(fs_), (std::vector<std::string>{"notes.part", "x.exe.exe.kvo1"}));
}

TEST(ContainerCheck, TellsFormSizeAndSoundness) {
  Bytes coded = B("abcabcabcaaaa");
  ClsQua().EncodeByte(coded);
  Bytes bad = coded;
  bad[4] ^= 1;
  struct Case {
    Bytes bytes;
    ContainerCheck::Form form;
    uint64_t size;
    bool sound;
  } cases[] = {
      {coded, ContainerCheck::Form::kCoded, 13, true},
      {bad, ContainerCheck::Form::kCoded, 0, false},
      {B("HE0\raaaa"), ContainerCheck::Form::kStored, 4, true},
      {B("HE7\rxxxx"), ContainerCheck::Form::kNone, 0, false},
      {Bytes(), ContainerCheck::Form::kNone, 0, false},
  };
  // plain_size is the decoded length for sound coded containers (13), the bytes after the header
  // for the stored form (4), and 0 whenever the check fails.
  for (const Case& c : cases) {
    const ContainerCheck check = CheckContainer(c.bytes);
    EXPECT_EQ(check.form, c.form);
    EXPECT_EQ(check.plain_size, c.size);
    EXPECT_EQ(check.sound, c.sound);
  }
}

}  // namespace
}  // namespace karvo

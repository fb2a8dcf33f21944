// The scan core's enumerator on a real temporary tree: listing order, stop
// and yield per entry, the sub-folder switch, the minimum size, links and
// loops, unreadable and left-out folders.
#include "scan/folder_enumerator.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/file_bytes.h"

namespace karvo::scan {
namespace {

// Records what the walk gives, in order.
struct Recorder : FolderVisitor {
  std::vector<std::string> entries;  // paths relative to the root, folders with "/"
  std::vector<std::string> errors, skipped;
  std::map<std::string, Visit> answers;  // relative path -> answer (default kContinue)
  std::string root;

  std::string Relative(const std::string& path) const {
    return path.size() > root.size() ? path.substr(root.size() + 1) : std::string(".");
  }
  Visit OnEntry(const FolderEntry& entry) override {
    const std::string rel = Relative(entry.path) + (entry.is_folder && !entry.is_root ? "/" : "");
    entries.push_back(rel);
    auto it = answers.find(rel);
    return it == answers.end() ? Visit::kContinue : it->second;
  }
  void OnError(const std::string& path, const std::string&) override {
    errors.push_back(Relative(path));
  }
  void OnSkipped(const std::string& path, std::string_view) override {
    skipped.push_back(Relative(path));
  }
};

class FolderEnumeratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karvo_enum_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    chmod((root_ + "/locked").c_str(), 0700);
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  void File(const std::string& rel, size_t size) {
    ASSERT_EQ(WriteWholeFile(root_ + "/" + rel, Bytes(size, 'x')), FileStatus::kOk) << rel;
  }
  void Folder(const std::string& rel) { ASSERT_EQ(mkdir((root_ + "/" + rel).c_str(), 0700), 0); }

  // The folder's own listing order, as readdir gives it.
  std::vector<std::string> ReaddirOrder(const std::string& rel) {
    std::vector<std::string> names;
    DIR* dir = opendir((root_ + "/" + rel).c_str());
    while (dirent* d = readdir(dir)) {
      std::string name = d->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
  }

  Recorder Run(const WalkOptions& options, WalkEnd expected = WalkEnd::kFinished,
               std::map<std::string, Visit> answers = {}) {
    Recorder r;
    r.root = root_;
    r.answers = std::move(answers);
    EXPECT_EQ(Walk(root_, options, r), expected);
    return r;
  }

  std::string root_;
};

TEST_F(FolderEnumeratorTest, EntriesComeInListingOrderFoldersAfterTheListing) {
  // Names whose creation order and name order differ, so a sorted walk and a
  // listing-order walk part ways.
  for (const char* name : {"m.bin", "b.bin", "z.bin", "a.bin", "k.bin", "c.bin"}) File(name, 10);
  Folder("sub");
  File("sub/inner.bin", 10);
  Folder("b_dir");
  const std::vector<std::string> listing = ReaddirOrder("");
  std::vector<std::string> want = {"."};
  for (const std::string& name : listing) {
    want.push_back(name == "sub" || name == "b_dir" ? name + "/" : name);
  }
  // Sub-folders are entered after the folder's listing, in listing order.
  for (const std::string& name : listing) {
    if (name == "sub") want.push_back("sub/inner.bin");
  }
  const Recorder r = Run(WalkOptions{});
  EXPECT_EQ(r.entries, want);

  WalkOptions at_once;
  at_once.descent = Descent::kAtOnce;
  std::vector<std::string> want_at_once = {"."};
  for (const std::string& name : listing) {
    if (name == "sub") {
      want_at_once.push_back("sub/");
      want_at_once.push_back("sub/inner.bin");
    } else {
      want_at_once.push_back(name == "b_dir" ? name + "/" : name);
    }
  }
  EXPECT_EQ(Run(at_once).entries, want_at_once);
}

TEST_F(FolderEnumeratorTest, StopEndsTheWalkAtOnceAndYieldRunsPerEntry) {
  Folder("one");
  Folder("two");
  for (int i = 0; i < 5; ++i) {
    File("one/f" + std::to_string(i), 1);
    File("two/f" + std::to_string(i), 1);
  }
  // 2 folders + 10 files listed; the stop test follows each yield.
  int yields = 0, stops = 0;
  WalkOptions counting;
  counting.yield = [&] { ++yields; };
  counting.stop = [&] {
    ++stops;
    EXPECT_EQ(stops, yields) << "the stop test comes after the entry's yield";
    return false;
  };
  EXPECT_EQ(Run(counting).entries.size(), 13u);
  EXPECT_EQ(yields, 12);
  EXPECT_EQ(stops, 12);

  for (int stop_after : {1, 4, 9}) {
    int seen = 0;
    WalkOptions stopping;
    stopping.stop = [&] { return ++seen > stop_after; };
    const Recorder r = Run(stopping, WalkEnd::kStopped);
    EXPECT_EQ(r.entries.size(), 1u + stop_after) << "root plus " << stop_after;
  }
  // The visitor can stop the walk too.
  const Recorder r = Run(WalkOptions{}, WalkEnd::kStopped, {{"one/", Visit::kStop}, {"two/", Visit::kStop}});
  EXPECT_EQ(r.entries.back().back(), '/');
}

TEST_F(FolderEnumeratorTest, LeavingAFolderEndsItsListingButNotTheWalk) {
  for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) File(name, 1);
  Folder("sub");
  File("sub/inner.bin", 1);
  Folder("other");
  File("other/inner.bin", 1);
  const std::vector<std::string> listing = ReaddirOrder("");
  // Leave the root's listing at its third entry: what came before it is
  // visited (sub-folders among it entered after), nothing after it.
  const std::string third = listing[2];
  const bool third_is_folder = third == "sub" || third == "other";
  const Recorder r = Run(WalkOptions{}, WalkEnd::kFinished,
                         {{third + (third_is_folder ? "/" : ""), Visit::kLeaveFolder}});
  std::vector<std::string> want = {"."};
  std::vector<std::string> entered;
  for (size_t i = 0; i < 3; ++i) {
    const bool folder = listing[i] == "sub" || listing[i] == "other";
    want.push_back(listing[i] + (folder ? "/" : ""));
    if (folder) entered.push_back(listing[i] + "/inner.bin");
  }
  want.insert(want.end(), entered.begin(), entered.end());
  EXPECT_EQ(r.entries, want);
}

TEST_F(FolderEnumeratorTest, SubFolderSwitchMinimumSizeAndSkippedFolders) {
  File("small.bin", 5120);
  File("exact.bin", 5121);
  Folder("deep");
  File("deep/big.bin", 9000);
  Folder("deep/deeper");
  File("deep/deeper/big.bin", 9000);

  auto files = [](const Recorder& r) {
    std::vector<std::string> out;
    for (const std::string& e : r.entries) {
      if (e != "." && e.back() != '/') out.push_back(e);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  WalkOptions flat;
  flat.recurse = false;
  flat.min_file_size = 5121;
  const Recorder top = Run(flat);
  EXPECT_EQ(files(top), (std::vector<std::string>{"exact.bin"}));
  EXPECT_NE(std::find(top.entries.begin(), top.entries.end(), "deep/"), top.entries.end())
      << "folders are still listed, just not entered";

  WalkOptions deep;
  deep.min_file_size = 5121;
  EXPECT_EQ(files(Run(deep)),
            (std::vector<std::string>{"deep/big.bin", "deep/deeper/big.bin", "exact.bin"}));
  // The visitor declines a folder; a left-out folder is never entered.
  EXPECT_EQ(files(Run(deep, WalkEnd::kFinished, {{"deep/deeper/", Visit::kSkip}})),
            (std::vector<std::string>{"deep/big.bin", "exact.bin"}));
  FolderSet left_out;
  ASSERT_TRUE(left_out.Add(root_ + "/deep/./deeper"));
  EXPECT_FALSE(left_out.Add(root_ + "/exact.bin"));
  deep.left_out = &left_out;
  const Recorder r = Run(deep);
  EXPECT_EQ(files(r), (std::vector<std::string>{"deep/big.bin", "exact.bin"}));
  EXPECT_EQ(r.skipped, (std::vector<std::string>{"deep/deeper"}));
}

TEST_F(FolderEnumeratorTest, LinksAreNeverFollowedAndNoFolderIsWalkedTwice) {
  Folder("a");
  File("a/file.bin", 10);
  ASSERT_EQ(symlink("..", (root_ + "/a/up").c_str()), 0);
  ASSERT_EQ(symlink(root_.c_str(), (root_ + "/a/root").c_str()), 0);
  ASSERT_EQ(symlink("file.bin", (root_ + "/a/link.bin").c_str()), 0);
  ASSERT_EQ(mkfifo((root_ + "/fifo").c_str(), 0600), 0);
  const Recorder r = Run(WalkOptions{});
  std::vector<std::string> skipped = r.skipped;
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::string>{"a/link.bin", "a/root", "a/up", "fifo"}));
  EXPECT_EQ(std::count(r.entries.begin(), r.entries.end(), "a/file.bin"), 1);

  // A root given by the caller is followed, even a link; inside it the same
  // link is passed over, so the tree is walked once.
  Recorder through;
  through.root = root_ + "/a/root";
  EXPECT_EQ(Walk(through.root, WalkOptions{}, through), WalkEnd::kFinished);
  EXPECT_EQ(std::count(through.entries.begin(), through.entries.end(), "a/file.bin"), 1);
  EXPECT_EQ(std::count(through.skipped.begin(), through.skipped.end(), "a/root"), 1);
}

TEST_F(FolderEnumeratorTest, UnreadableFolderIsAnErrorAndTheWalkGoesOn) {
  Folder("locked");
  File("locked/hidden.bin", 10);
  File("open.bin", 10);
  ASSERT_EQ(chmod((root_ + "/locked").c_str(), 0000), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(chmod((root_ + "/open.bin").c_str(), 0644), 0);
  auto walk_is_right = [this] {
    const Recorder r = Run(WalkOptions{});
    return r.errors == std::vector<std::string>{"locked"} &&
           std::find(r.entries.begin(), r.entries.end(), "open.bin") != r.entries.end() &&
           std::find(r.entries.begin(), r.entries.end(), "locked/hidden.bin") == r.entries.end();
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(walk_is_right());
    return;
  }
  // Root reads every folder: the walk runs in a child that gave up root.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    _exit(!dropped ? 3 : walk_is_right() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong walk, 3: could not give up root";
}

TEST_F(FolderEnumeratorTest, RootsThatAreFilesOrMissing) {
  File("only.bin", 3);
  Recorder r;
  r.root = root_;
  EXPECT_EQ(Walk(root_ + "/only.bin", WalkOptions{}, r), WalkEnd::kFinished);
  EXPECT_EQ(r.entries, (std::vector<std::string>{"only.bin"}));
  Recorder missing;
  missing.root = root_;
  EXPECT_EQ(Walk(root_ + "/none", WalkOptions{}, missing), WalkEnd::kFinished);
  EXPECT_EQ(missing.errors, (std::vector<std::string>{"none"}));
  EXPECT_TRUE(missing.entries.empty());
}

}  // namespace
}  // namespace karvo::scan

namespace karvo::scan {
namespace {

// A folder of 100,000 files: each given once, the walk ends.
TEST_F(FolderEnumeratorTest, AFolderOfAHundredThousandFiles) {
  Folder("many");
  const std::string many = root_ + "/many/";
  for (int i = 0; i < 100000; ++i) {
    const int fd = open((many + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0) << i;
    close(fd);
  }
  const Recorder r = Run(WalkOptions{});
  EXPECT_EQ(r.entries.size(), 100000u + 2);  // the root and the folder too
  std::vector<std::string> sorted = r.entries;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "an entry came twice";
  EXPECT_TRUE(r.errors.empty());
}

// A removable drive pulled out in the middle of its walk: the folders
// vanish under it. The walk ends, reporting what it could not list, and
// gives no entry twice.
struct Puller : Recorder {
  std::string pull;  // removed at the first entry inside it
  bool pulled = false;
  Visit OnEntry(const FolderEntry& entry) override {
    if (!pulled && entry.path.rfind(pull + "/", 0) == 0) {
      pulled = true;
      std::system(("rm -rf '" + pull + "'").c_str());
    }
    return Recorder::OnEntry(entry);
  }
};

TEST_F(FolderEnumeratorTest, AFolderVanishingInTheMiddleOfItsWalk) {
  Folder("stick");
  for (const char* sub : {"stick/a", "stick/a/deep", "stick/b", "stick/c"}) Folder(sub);
  for (int i = 0; i < 200; ++i) File("stick/a/f" + std::to_string(i), 1);
  for (int i = 0; i < 50; ++i) File("stick/a/deep/g" + std::to_string(i), 1);
  File("stick/b/x", 1);
  File("after.bin", 1);
  Puller p;
  p.root = root_;
  p.pull = root_ + "/stick";
  EXPECT_EQ(Walk(root_, WalkOptions{}, p), WalkEnd::kFinished);
  EXPECT_TRUE(p.pulled);
  EXPECT_NE(std::find(p.entries.begin(), p.entries.end(), "after.bin"), p.entries.end());
  std::vector<std::string> sorted = p.entries;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "an entry came twice";
  // Nothing of the pulled drive is given after the pull but what was listed
  // before it; the folders not yet listed are errors or simply absent.
  EXPECT_EQ(std::count_if(p.entries.begin(), p.entries.end(),
                          [](const std::string& e) { return e.rfind("stick/a/deep/", 0) == 0; }),
            0);
}

// A path of more than 32,000 characters: folders nested until the path is
// that long (made one level at a time, relative to the last). The walk
// lists what the system lets it open, reports the rest and ends.
TEST_F(FolderEnumeratorTest, APathOfThirtyTwoThousandCharacters) {
  const std::string level(200, 'd');
  int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  size_t length = root_.size();
  int levels = 0;
  while (length < 32000) {
    ASSERT_EQ(mkdirat(fd, level.c_str(), 0700), 0) << levels;
    const int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0) << levels;
    fd = next;
    length += 1 + level.size();
    ++levels;
  }
  const int file = openat(fd, "bottom.exe", O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(file, 0);
  close(file);
  close(fd);
  const Recorder r = Run(WalkOptions{});
  EXPECT_GE(r.entries.size(), 2u);
  EXPECT_LE(r.entries.size(), static_cast<size_t>(levels) + 2);
  EXPECT_FALSE(r.errors.empty()) << "the levels past the system's limit are reported";
}

}  // namespace
}  // namespace karvo::scan

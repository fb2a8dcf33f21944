/*
 * Builds a tree of files and folders under a given root, named from a fixed table of script names,
 * and records each path made in a ScriptTree. MakeScriptTree drives two helpers: MakeFolder
 * creates a folder and hides it by its position in the folder list, and MakeFile writes a small
 * file and gives it the next attribute set in rotation. Failures are reported through gtest EXPECT
 * checks, so building goes on past a part that fails.
 */
#include "tests/win32/script_names.h"

#include <gtest/gtest.h>

#include "core/file_bytes.h"
#include "core/file_system.h"
#include "winapi/file_api.h"

namespace karvo::test {

const char kCyrillicName[] = "\xD0\xB2\xD0\xB8\xD1\x80\xD1\x83\xD1\x81";
const char kGreekName[] = "\xCE\xB9\xCF\x8C\xCF\x82";
const char kCjkName[] = "\xE7\x97\x85\xE6\xAF\x92";
const char kEmojiName[] = "smile \xF0\x9F\x98\x80";
const char kProgramsFolderName[] =
    "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B";

// Built once on the first call; the returned reference stays valid for the whole run.
const std::vector<ScriptName>& ScriptNames() {
  static const std::vector<ScriptName> names = {
      {"latin", "caf\xC3\xA9 cr\xC3\xA8me"},                           // café crème
      {"cyrillic", kCyrillicName},                                      // вирус
      {"greek", kGreekName},                                            // ιός
      {"cjk", kCjkName},                                                // 病毒
      {"mixed", "mix \xCE\xA9mega-\xD0\x96\xD1\x83\xD0\xBA-\xE5\xAD\x97"},  // mix Ωmega-Жук-字
      {"emoji", kEmojiName},                                            // smile 😀
  };
  return names;
}

namespace {

// очень-длинное-имя-папки-0123456789
const char kDeepStep[] =
    "\xD0\xBE\xD1\x87\xD0\xB5\xD0\xBD\xD1\x8C-\xD0\xB4\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xBE"
    "\xD0\xB5-\xD0\xB8\xD0\xBC\xD1\x8F-\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB8-0123456789";

void MakeFolder(ScriptTree& tree, const std::string& path) {
  EXPECT_TRUE(CreateFolder(path)) << path;
  // The count is taken before the push, so the first folder (count 0) stays visible, the second
  // (count 1) is hidden, and so on.
  if (tree.folders.size() % 2 == 1) win::SetAttributes(path, FILE_ATTRIBUTE_HIDDEN);
  tree.folders.push_back(path);
}

void MakeFile(ScriptTree& tree, const std::string& path) {
  // Putting the path in the content makes each file's bytes differ from every other's.
  const std::string content = "MZ " + path;
  EXPECT_EQ(WriteWholeFile(path, reinterpret_cast<const uint8_t*>(content.data()), content.size()),
            FileStatus::kOk)
      << path;
  // Files 0 to 3 get the four sets in order, and file 4 starts again at none; the count runs on
  // across all three groups.
  const DWORD attributes = kTreeAttributeSets[tree.files.size() % std::size(kTreeAttributeSets)];
  if (attributes != 0) {
    EXPECT_TRUE(win::SetAttributes(path, attributes)) << path;
  }
  tree.files.push_back(path);
  // path.size() counts UTF-8 bytes, not UTF-16 units, against MAX_PATH.
  if (path.size() > MAX_PATH) tree.long_files.push_back(path);
}

}  // namespace

ScriptTree MakeScriptTree(const std::string& root) {
  ScriptTree tree;
  tree.root = root;
  EXPECT_TRUE(CreateFolder(root)) << root;
  for (const ScriptName& name : ScriptNames()) MakeFile(tree, root + "\\" + name.text + ".exe");
  for (const ScriptName& name : ScriptNames()) {
    const std::string folder = root + "\\" + name.text;
    MakeFolder(tree, folder);
    MakeFile(tree, folder + "\\" + name.text + ".dat");
  }
  std::string deep = root;
  // Each pass adds a whole step, so the bottom folder can pass 300 by up to one step's length.
  while (deep.size() < 300) {
    deep += "\\";
    deep += kDeepStep;
    MakeFolder(tree, deep);
  }
  for (const ScriptName& name : ScriptNames()) MakeFile(tree, deep + "\\" + name.text + ".exe");
  return tree;
}

bool PathExists(const std::string& path) { return win::Exists(path); }

}  // namespace karvo::test

// karvo-qua.exe and karvo-sig.exe under Wine with files named in many
// scripts, one of them past MAX_PATH: the command line is read in UTF-16,
// files are opened by their UTF-8 paths, a container restores its file
// byte for byte, a signature record keeps the file's name, and the tools'
// redirected output shows names in UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/file_system.h"
#include "detect/crc_list.h"
#include "detect/signature_db.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/run_program.h"

namespace karvo::test {
namespace {

// Runs a tool of the test folder with `args`; its output (both streams)
// goes to `out`. Returns the exit code (negative: see RunCapturing).
long RunTool(const std::string& tool, const std::vector<std::string>& args, std::string& out) {
  static int run = 0;
  const std::string folder = TestBinFolder();
  const std::string out_path = folder + "\\tool-output-" + std::to_string(GetCurrentProcessId()) +
                               "-" + std::to_string(++run) + ".txt";
  const long code =
      RunCapturing(win::BuildCommandLine(folder + "\\" + tool, args), out_path, out);
  RemoveFile(out_path);
  // The console's text mode ends lines with CR LF.
  std::erase(out, '\r');
  return code;
}

Bytes SampleBytes(size_t size, unsigned seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) % 251 + 1);
  return bytes;
}

class ToolsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", std::string("tools ") + kEmojiName);
    ASSERT_FALSE(folder_.empty());
    // A folder deep enough that the files in it lie past MAX_PATH.
    deep_ = folder_;
    while (deep_.size() < 280) {
      deep_ += std::string("\\") + kProgramsFolderName + " " + kGreekName;
      ASSERT_TRUE(CreateFolder(deep_)) << deep_;
    }
  }
  // A path per script name, in the folder and in the deep folder.
  std::vector<std::string> Paths(const std::string& extension) const {
    std::vector<std::string> paths;
    for (const ScriptName& name : ScriptNames()) {
      paths.push_back(folder_ + "\\" + name.text + extension);
    }
    paths.push_back(deep_ + "\\" + kCjkName + extension);
    return paths;
  }
  std::string folder_, deep_;
};

TEST_F(ToolsWindowsTest, QuarantineContainersRestoreTheirFilesByteForByte) {
  const std::vector<std::string> plain = Paths(".exe");
  const std::vector<std::string> containers = Paths(".qua");
  const std::vector<std::string> restored = Paths(".restored");
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(plain[i]);
    const Bytes original = SampleBytes(3000 + 100 * i, static_cast<unsigned>(i));
    ASSERT_EQ(WriteWholeFile(plain[i], original), FileStatus::kOk);
    std::string out;
    ASSERT_EQ(RunTool("karvo-qua.exe", {"encode", plain[i], containers[i]}, out), 0) << out;
    ASSERT_EQ(RunTool("karvo-qua.exe", {"decode", containers[i], restored[i]}, out), 0) << out;
    Bytes back;
    ASSERT_EQ(ReadWholeFile(restored[i], back), FileStatus::kOk);
    EXPECT_TRUE(back == original);
  }
  // A file that is not there is named in the message as it was given.
  const std::string missing = folder_ + "\\" + kCyrillicName + " missing.qua";
  std::string out;
  EXPECT_EQ(RunTool("karvo-qua.exe", {"decode", missing, folder_ + "\\x"}, out), 2);
  EXPECT_NE(out.find(missing), std::string::npos) << out;
}

TEST_F(ToolsWindowsTest, SignatureRecordsAndListLinesKeepTheFilesNames) {
  const std::string database = folder_ + "\\" + kGreekName + ".KVOGuard";
  const std::vector<std::string> files = Paths(".exe");
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    ASSERT_EQ(WriteWholeFile(files[i], SampleBytes(24000, static_cast<unsigned>(i))),
              FileStatus::kOk);
    const std::string threat = std::string("Trojan ") + ScriptNames()[i % ScriptNames().size()].text;
    std::string out;
    EXPECT_EQ(RunTool("karvo-sig.exe", {"crc", files[i]}, out), 0) << out;
    EXPECT_EQ(out, CrcListKey(files[i]) + "\n");
    EXPECT_EQ(RunTool("karvo-sig.exe", {"list-entry", threat, files[i]}, out), 0) << out;
    EXPECT_EQ(out, CrcListKey(files[i]) + ":" + threat + "\n");
    EXPECT_EQ(RunTool("karvo-sig.exe", {"db-add", database, threat, files[i]}, out), 0) << out;
  }

  const SignatureLoadResult loaded = LoadSignatureDatabase(database);
  ASSERT_TRUE(loaded.ok()) << loaded.ErrorMessage();
  ASSERT_EQ(loaded.database.records.size(), files.size());
  std::string listing;
  ASSERT_EQ(RunTool("karvo-sig.exe", {"db-list", database}, listing), 0) << listing;
  for (size_t i = 0; i < files.size(); ++i) {
    const SignatureRecord& record = loaded.database.records[i];
    const std::string base = files[i].substr(files[i].find_last_of('\\') + 1);
    EXPECT_EQ(record.second_text, base);
    EXPECT_EQ(record.positional_key, PositionalKey(files[i]));
    EXPECT_NE(listing.find(std::to_string(i + 1) + "\t" + record.name + "\t" +
                           record.positional_key + "\t" + base + "\n"),
              std::string::npos)
        << listing;
  }
}

}  // namespace
}  // namespace karvo::test

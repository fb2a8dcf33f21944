// The quarantine store's cost on a real Windows file system: one 100 MiB
// file and 1000 small files quarantined and restored through the program's
// own store, next to the least any store must do for the same file (encode
// it, write its container once, read the container once).
//
//   karvo_bench_quarantine_store.exe [DRIVE]   (default D:)
//
// Prints MB/s, files per second and, for the large file, the ratio of the
// quarantine to that least cost (the goal is at most 1.5).
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "quarantine/cls_qua.h"
#include "remedy/quarantine_store.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"

namespace karvo {
namespace {

using Clock = std::chrono::steady_clock;

// Wall time from the steady clock, in seconds, as a double.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Program-like content: runs of zero bytes, repeated instruction-like
// sequences, text and noise, so the codec neither stores it raw nor
// shrinks it to nothing.
Bytes SampleContent(size_t size, uint32_t seed) {
  // The output depends only on size and seed, so the same seed always gives the same bytes.
  Bytes out(size);
  uint32_t state = seed;
  auto next = [&state] {
    // A linear congruential step; the shift drops the low 8 bits and returns the upper 24.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  static const char kText[] = "This program cannot be run in DOS mode. KERNEL32.dll GetProcAddress ";
  size_t i = 0;
  while (i < size) {
    // Each run picks one of four kinds and lasts 64 to 1023 bytes (64 + 0..959), clipped to the
    // bytes still left to fill.
    const uint32_t kind = next() % 4;
    const size_t run = std::min<size_t>(size - i, 64 + next() % 960);
    for (size_t k = 0; k < run; ++k, ++i) {
      switch (kind) {
        case 0: out[i] = 0; break;
        // A repeating cycle of seven consecutive byte values starting at 0x8B.
        case 1: out[i] = static_cast<uint8_t>(0x8B + (k % 7)); break;
        // sizeof kText - 1 leaves the terminating NUL out of the cycle.
        case 2: out[i] = static_cast<uint8_t>(kText[k % (sizeof kText - 1)]); break;
        default: out[i] = static_cast<uint8_t>(next()); break;
      }
    }
  }
  return out;
}

struct LeastCost {
  double encode = 0, write = 0, read = 0;
  // Measured in MeasureLeastCost but kept out of Total().
  double decode = 0;  // not in the least cost: the store's check that the container gives the file back
  double Total() const { return encode + write + read; }
};

// Times encode, write, read and decode separately. If the write or the read fails it returns an
// all-zero cost, which LargeFile detects as Total() <= 0. The decode result is not checked.
LeastCost MeasureLeastCost(const Bytes& plain, const std::string& scratch) {
  LeastCost cost;
  // The copy is needed because EncodeByte rewrites the buffer it is given.
  Bytes container = plain;
  Clock::time_point start = Clock::now();
  ClsQua().EncodeByte(container);
  cost.encode = SecondsSince(start);
  start = Clock::now();
  if (WriteWholeFile(scratch, container) != FileStatus::kOk) return {};
  cost.write = SecondsSince(start);
  Bytes back;
  start = Clock::now();
  if (ReadWholeFile(scratch, back) != FileStatus::kOk) return {};
  cost.read = SecondsSince(start);
  start = Clock::now();
  ClsQua().DecodeByte(back);
  cost.decode = SecondsSince(start);
  win::DeleteFileAt(scratch);
  return cost;
}

// A callback that does nothing, passed to every QuarantineFile call.
const std::function<void()> kNoYield = [] {};

// Measures the least cost first, then quarantines through the store and restores. The restored
// file is compared byte for byte with the original. It returns false at the first failed step.
bool LargeFile(const std::string& program) {
  // 100 << 20 = 104,857,600 bytes; the divisions below give mib = 100.
  const size_t size = size_t{100} << 20;
  const Bytes plain = SampleContent(size, 1);
  const double mib = static_cast<double>(size) / (1 << 20);
  const LeastCost least = MeasureLeastCost(plain, program + "\\least.bin");
  if (least.Total() <= 0) {
    std::printf("cannot write or read the scratch container\n");
    return false;
  }

  const std::string path = program + "\\large sample.exe";
  if (WriteWholeFile(path, plain) != FileStatus::kOk) return false;
  Clock::time_point start = Clock::now();
  const QuarantineOutcome stored = QuarantineFile(program, path, "bench.large", kNoYield);
  const double quarantine = SecondsSince(start);
  // Both flags are required: the container must have been stored and the original removed.
  if (!stored.stored || !stored.removed) {
    std::printf("the large file was not quarantined\n");
    return false;
  }
  // RestoreQuarantined takes the bare name. If there is no backslash, npos + 1 wraps to 0 and the
  // whole string is kept.
  const std::string name = stored.container.substr(stored.container.find_last_of('\\') + 1);
  start = Clock::now();
  const RestoreOutcome restored = RestoreQuarantined(program, name);
  const double restore = SecondsSince(start);
  if (!restored.restored) {
    std::printf("the large file was not restored\n");
    return false;
  }
  Bytes back;
  if (ReadWholeFile(restored.target, back) != FileStatus::kOk || back != plain) {
    std::printf("the restored large file differs\n");
    return false;
  }
  // If the container's attributes cannot be read, the percentage is printed as 0.0.
  const auto container = win::AttributeDataOf(stored.container);
  std::printf("100 MiB file (container %.1f%% of it):\n",
              container ? 100.0 * static_cast<double>(container->size) / size : 0.0);
  std::printf("  least cost    %7.3f s  (encode %.3f, write %.3f, read %.3f)\n", least.Total(),
              least.encode, least.write, least.read);
  // Shows the least cost grown by the decode check, e.g. 2.0 s total plus 0.5 s decode gives 1.25.
  std::printf("  + decode back %7.3f s  (the check before the original goes: %.2f x least cost)\n",
              least.decode, (least.Total() + least.decode) / least.Total());
  std::printf("  quarantine    %7.3f s  %7.1f MB/s  %.2f x least cost (goal <= 1.5)\n", quarantine,
              mib / quarantine, quarantine / least.Total());
  std::printf("  restore       %7.3f s  %7.1f MB/s\n", restore, mib / restore);
  return true;
}

// File i has 512 + (i*97) % 16384 bytes: file 0 has 512, file 1 has 609, and none exceeds 16,895.
// Seed i+2 keeps the seeds apart from the large file's seed of 1.
bool SmallFiles(const std::string& program) {
  const int count = 1000;
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    paths.push_back(program + "\\small " + std::to_string(i) + ".exe");
    if (WriteWholeFile(paths.back(), SampleContent(512 + (i * 97) % 16384, i + 2)) !=
        FileStatus::kOk) {
      return false;
    }
  }
  // The samples are written before the clock starts, so only quarantine and restore are timed.
  std::vector<std::string> containers;
  Clock::time_point start = Clock::now();
  for (const std::string& path : paths) {
    const QuarantineOutcome stored = QuarantineFile(program, path, "bench.small", kNoYield);
    if (!stored.stored || !stored.removed) {
      std::printf("%s was not quarantined\n", path.c_str());
      return false;
    }
    containers.push_back(stored.container.substr(stored.container.find_last_of('\\') + 1));
  }
  const double quarantine = SecondsSince(start);
  start = Clock::now();
  // The restores run in the same order as the quarantines, one container name at a time.
  for (const std::string& name : containers) {
    if (!RestoreQuarantined(program, name).restored) {
      std::printf("%s was not restored\n", name.c_str());
      return false;
    }
  }
  const double restore = SecondsSince(start);
  std::printf("1000 small files (0.5 to 16 KiB):\n");
  std::printf("  quarantine    %7.3f s  %7.0f files/s\n", quarantine, count / quarantine);
  std::printf("  restore       %7.3f s  %7.0f files/s\n", restore, count / restore);
  return true;
}

}  // namespace
}  // namespace karvo

// The drive comes from argv[1], defaulting to "D:". The exit code is 2 when a scratch folder
// cannot be made and 1 when either phase fails. SmallFiles is skipped if LargeFile fails.
int main(int argc, char** argv) {
  const std::string drive = argc > 1 ? argv[1] : "D:";
  const std::string large = karvo::test::MakeScratchFolder(drive, "quarantine bench large");
  const std::string small = karvo::test::MakeScratchFolder(drive, "quarantine bench small");
  if (large.empty() || small.empty()) {
    std::printf("cannot make a scratch folder on %s\n", drive.c_str());
    return 2;
  }
  const bool ok = karvo::LargeFile(large) && karvo::SmallFiles(small);
  return ok ? 0 : 1;
}

// The heuristic sample of a file and the passes the heuristics make over it.
//
// A sample is the start of the file (or, at the Expert level, all of it) as
// a text of single-byte characters. Checks look at it in passes, each with
// a chunk of at most 2000 characters: the first, the last, and one from a
// random start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "detect/file_content.h"

namespace karvo {

// The `protype` option: "0" Basic, "2" Expert, anything else (also empty)
// Total.
enum class ProtectionLevel { kBasic, kTotal, kExpert };
ProtectionLevel ProtectionLevelOf(std::string_view protype);

inline constexpr size_t kChunkSize = 2000;

// Basic and Total: 2000 characters, the file's first bytes followed by
// spaces when it is shorter. Expert: the whole file. A missing, unreadable
// or oversized (kMaxHeuristicFileSize) file gives the empty sample.
std::string ReadHeuristicSample(const std::string& path, ProtectionLevel level);
// The same from the bytes a file's one read holds.
std::string HeuristicSampleOf(const FileContent& content, ProtectionLevel level);
// The same from bytes already in memory (for Expert, `bytes` is the file).
std::string HeuristicSampleOf(std::span<const uint8_t> bytes, ProtectionLevel level);
// Whether the sample at `level` needs the whole file (Expert), or only its
// first kChunkSize bytes.
bool SampleNeedsWholeFile(ProtectionLevel level);

// An empty sample or one of spaces only ends every heuristic check of the
// file.
bool IsBlankSample(std::string_view sample);

// How many passes a check makes. Below Expert always 1. At Expert:
enum class PassRule {
  kStandard,          // 1 for "...SVCHOST.EXE" and "...LSASS.EXE", else 3
  kShortcutRealTime,  // 1 for "...SVCHOST.EXE" and "...LSASS.EXE", else none
  kSvchostOnly,       // 3 for "...SVCHOST.EXE", else 1
};
int HeuristicPassCount(std::string_view path, ProtectionLevel level,
                       PassRule rule = PassRule::kStandard);

// A uniform random number in [0, 1). Injected so that tests can fix the
// third pass; values outside the range are tolerated (they select the
// middle of the sample).
using UniformSource = std::function<double()>;
// A generator seeded from `seed`, or from the clock when none is given.
UniformSource MakeUniformSource(uint32_t seed);
UniformSource MakeUniformSource();

// The 1-based start of the third pass's chunk in a sample of `length`
// characters: round(r1 * length / r2), or round(length / 2) when that is
// below 1, beyond length - 2000 or not a number (r2 = 0); never below 1.
// Rounding is to nearest, halves to even.
size_t ThirdPassStart(size_t length, double r1, double r2);

// The chunk of pass 1 (first 2000 characters), 2 (last 2000) or 3 (2000
// from ThirdPassStart with two fresh numbers of `random`). Any other pass
// number gives the empty chunk. The chunk views `sample`.
std::string_view PassChunk(std::string_view sample, int pass, const UniformSource& random);

}  // namespace karvo

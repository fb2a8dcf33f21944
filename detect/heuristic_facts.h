// What the heuristic checks of the on-demand scan and the sweep learn from a
// file's bytes (scan/heuristic_scans.h: the word checks, the shortcut check
// and the content checks), worked out in the file's one read. A later pass
// of the same scan finds them kept with the file's other verdicts instead
// of reading the file again; the checks then only decide and report.
//
// The labels are their bytes' part (LabelOfText): the start-up check each
// label runs first is the checks' to run when they report. A fact that no
// check can use is not worked out (a label is made only for a text that a
// report or the content check's gate can reach).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "detect/file_content.h"
#include "detect/heuristic_sample.h"

namespace karvo {

// What the facts are worked out for: the protection level (the sample, the
// passes, the labels' delimiter list), the word the word checks look for,
// and the source that places the Expert level's third chunk.
struct HeuristicFactsRequest {
  ProtectionLevel level = ProtectionLevel::kTotal;
  std::string word;
  UniformSource random;
};

// One pass of the content checks, with its chunk (PassChunk).
struct PassFacts {
  bool empty = true;                          // the chunk is empty
  bool starts_as_program = false;             // "MZ"
  bool starts_as_program_or_archive = false;  // "MZ" or "PK"
  // The embedded-pattern test (byte runs only) with the Basic and with the
  // Full delimiter list.
  std::string embedded_basic;
  std::string embedded_full;
  // The chunk and its label, kept when a report or the gate of exploit A
  // can use them.
  std::string text;
  std::string label;
  bool operator==(const PassFacts&) const = default;
};

struct HeuristicFacts {
  // What they were worked out for.
  ProtectionLevel level = ProtectionLevel::kTotal;
  std::string word;

  bool readable = false;  // the sample could be taken
  uint64_t size = 0;      // the file's length when read
  uint64_t sample_length = 0;  // the heuristic sample's length
  bool blank = true;      // IsBlankSample: every check of the file ends at once
  bool starts_with_l = false;      // the sample's first character is "L"
  bool starts_as_program = false;  // the sample starts with "MZ"
  bool word_found = false;         // WordCheckFinds(sample, word)
  bool exploit_a = false;          // HasShortcutExploitA(sample)
  bool exploit_b = false;          // HasShortcutExploitB(sample)
  // The sample as a report's text and its label, kept when exploit A or B
  // is in it.
  std::string sample_text;
  std::string sample_label;
  // The label of the word checks' text (the sample's first 2000
  // characters), kept when the word is found.
  std::string word_label;
  // HeuristicPassCount(path, level) passes.
  std::vector<PassFacts> passes;
  bool operator==(const HeuristicFacts&) const = default;
};

// The facts of the file at `path` (its name decides the number of passes)
// from the bytes its read holds.
HeuristicFacts HeuristicFactsOf(const std::string& path, const FileContent& file,
                                const HeuristicFactsRequest& request);

// Whether the facts need the file read to its end, judged from its first
// bytes (`head`, the file's length in head.size): the Expert level's sample
// is the whole file, and a found word, a shortcut exploit or an embedded
// byte run in the chunk make the checks search the whole file or label it
// by its checksum. Otherwise the head is enough.
bool HeuristicFactsNeedWholeFile(const FileContent& head, const HeuristicFactsRequest& request);

}  // namespace karvo

/*
 * Gathers, from a file's heuristic sample and each pass chunk, the facts the heuristic checks
 * decide on: blank, program start, word and exploit hits, embedded hex-run names, and the labels
 * of the texts they would report. HeuristicFactsNeedWholeFile answers the same question from a
 * first read of the file's head: whether these facts require the whole file to be held, so that a
 * caller can read only the head when they do not.
 */
#include "detect/heuristic_facts.h"

#include "detect/content_tests.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"
#include "detect/heuristic_label.h"

namespace karvo {

HeuristicFacts HeuristicFactsOf(const std::string& path, const FileContent& file,
                                const HeuristicFactsRequest& request) {
  HeuristicFacts facts;
  facts.level = request.level;
  facts.word = request.word;
  facts.size = file.size;
  const std::string sample = HeuristicSampleOf(file, request.level);
  facts.readable = !sample.empty();
  facts.sample_length = sample.size();
  facts.blank = IsBlankSample(sample);
  // A blank sample returns with no pass facts.
  if (facts.blank) return facts;
  facts.starts_with_l = sample[0] == 'L';
  facts.starts_as_program = ChunkStartsAsProgram(sample);
  facts.word_found = WordCheckFinds(sample, request.word);
  facts.exploit_a = HasShortcutExploitA(sample);
  facts.exploit_b = HasShortcutExploitB(sample);
  // The sample text and its label are kept only when one of the exploit tests hits.
  if (facts.exploit_a || facts.exploit_b) {
    facts.sample_text = sample;
    facts.sample_label = LabelOfText(file, sample, request.level);
  }
  if (facts.word_found) {
    // The word check labels only the sample's first kChunkSize characters.
    const std::string_view word_text = std::string_view(sample).substr(0, kChunkSize);
    facts.word_label = LabelOfText(file, word_text, request.level);
  }
  const int passes = HeuristicPassCount(path, request.level);
  for (int pass = 1; pass <= passes; ++pass) {
    const std::string_view chunk = PassChunk(sample, pass, request.random);
    PassFacts p;
    p.empty = chunk.empty();
    if (!p.empty) {
      p.starts_as_program = ChunkStartsAsProgram(chunk);
      p.starts_as_program_or_archive = ChunkStartsAsProgramOrArchive(chunk);
      // The Full list has 355 slots, so both lists are built only when the chunk starts with
      // enough hexadecimal digits to yield a byte run.
      if (MayHoldHexByteRun(chunk)) {
        p.embedded_basic = FindEmbeddedHexPatternIn(file, chunk, BasicDelimiterList(chunk));
        p.embedded_full = FindEmbeddedHexPatternIn(file, chunk, FullDelimiterList(chunk));
      }
      // Exploit A's gate labels the chunk of a non-program; an embedded
      // name in a chunk that is reported labels it too.
      const bool gate = facts.exploit_a && !p.starts_as_program;
      const bool reported = (!p.embedded_basic.empty() || !p.embedded_full.empty()) &&
                            !p.starts_as_program_or_archive;
      if (gate || reported) {
        p.text = std::string(chunk);
        p.label = LabelOfText(file, chunk, request.level);
      }
    }
    // Every pass pushes one entry, even for an empty chunk, so passes.size() equals the pass
    // count.
    facts.passes.push_back(std::move(p));
  }
  return facts;
}

bool HeuristicFactsNeedWholeFile(const FileContent& head, const HeuristicFactsRequest& request) {
  // Where the sample itself is the whole file, only the size bound decides.
  if (SampleNeedsWholeFile(request.level)) return head.size <= kMaxHeuristicFileSize;
  const std::string sample = HeuristicSampleOf(head, request.level);
  if (IsBlankSample(sample)) return false;
  // These hits make HeuristicFactsOf label text through the file, so the whole file is wanted.
  if (WordCheckFinds(sample, request.word) || HasShortcutExploitA(sample) ||
      HasShortcutExploitB(sample)) {
    return true;
  }
  // Below Expert the one chunk is the sample; its byte runs are looked for
  // in a file that can be held.
  return head.size <= kMaxHeuristicFileSize && MayHoldHexByteRun(sample) &&
         (HasEmbeddedHexCandidate(sample, BasicDelimiterList(sample)) ||
          HasEmbeddedHexCandidate(sample, FullDelimiterList(sample)));
}

}  // namespace karvo

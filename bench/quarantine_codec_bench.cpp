// Quarantine codec throughput on the kinds of files that get quarantined:
// program images and text (scripts, autorun.inf, documents).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "quarantine/cls_qua.h"

namespace karvo {
namespace {

// 4 << 20 is 4 MiB (4,194,304 bytes), the exact size of the text input and the upper bound of the
// program input.
constexpr size_t kDataSize = 4 << 20;

// English-like text: words drawn with a Zipf-like skew, with punctuation
// and line breaks, from a fixed seed.
const Bytes& TextData() {
  // The static local is built once, on the first benchmark that asks for it, so generating the
  // text is never inside a timed loop.
  static const Bytes data = [] {
    static const char* const kWords[] = {
        "the", "of", "and", "to", "a", "in", "is", "that", "for", "it", "as", "was",
        "with", "be", "by", "on", "not", "he", "this", "are", "or", "his", "from",
        "at", "which", "but", "have", "an", "had", "they", "you", "were", "their",
        "one", "all", "we", "can", "her", "has", "there", "been", "if", "more",
        "when", "will", "would", "who", "so", "no", "file", "system", "program",
        "window", "folder", "quarantine", "removable", "drive", "registry",
        "process", "scanning", "protection", "network", "information", "between",
        "Windows", "KARVO", "because", "through", "however", "something"};
    constexpr size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
    // A fixed seed makes every run encode the same bytes, so results from different runs can be
    // compared.
    std::mt19937 rng(2024);
    std::vector<double> weights;
    // Weight 1/(i+1) gives "the" weight 1, "of" 1/2 and "and" 1/3, so earlier words are drawn in
    // proportion: "the" comes up twice as often as "of".
    for (size_t i = 0; i < kCount; ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    Bytes out;
    // The last word plus its punctuation and line break can overshoot kDataSize; the spare room
    // absorbs that before the resize trims it.
    out.reserve(kDataSize + 32);
    size_t line = 0;
    bool capital = true;
    while (out.size() < kDataSize) {
      std::string word = kWords[pick(rng)];
      if (capital) word[0] = static_cast<char>(std::toupper(word[0]));
      capital = false;
      out.insert(out.end(), word.begin(), word.end());
      // The count includes the separator that follows the word, so it measures the line length
      // written so far.
      line += word.size() + 1;
      // r in 0..5 ends a sentence (6%) and capitalises the next word; r in 6..11 adds a comma
      // (6%).
      unsigned r = rng() % 100;
      if (r < 6) {
        out.push_back('.');
        capital = true;
      } else if (r < 12) {
        out.push_back(',');
      }
      // After more than 72 characters a CRLF replaces the space, so lines break as in Windows text
      // files.
      if (line > 72) {
        out.push_back('\r');
        out.push_back('\n');
        line = 0;
      } else {
        out.push_back(' ');
      }
    }
    out.resize(kDataSize);
    return out;
  }();
  return data;
}

// A real program image: the first megabytes of an executable on this machine
// (the benchmark itself when none of the usual ones is there).
const Bytes& ProgramData() {
  static const Bytes data = [] {
    Bytes out;
    // Paths are tried in order, and the loop stops at the first that reads successfully with at
    // least 1 MiB.
    for (const char* path : {"/usr/bin/cmake", "/usr/bin/ld.bfd", "/proc/self/exe"}) {
      if (ReadWholeFile(path, out) == FileStatus::kOk && out.size() >= (1u << 20)) break;
    }
    // Larger images are cut to 4 MiB; smaller ones are kept whole.
    if (out.size() > kDataSize) out.resize(kDataSize);
    return out;
  }();
  return data;
}

// Each iteration restores the plain copy with the clock paused, so only EncodeByte, which rewrites
// the buffer in place, is timed. The ratio comes from one extra encode after the loop: container
// size over plain size.
void Encode(benchmark::State& state, const Bytes& plain) {
  ClsQua qua;
  Bytes buffer;
  for (auto _ : state) {
    state.PauseTiming();
    buffer = plain;
    state.ResumeTiming();
    qua.EncodeByte(buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  Bytes container = plain;
  qua.EncodeByte(container);
  state.counters["ratio"] =
      static_cast<double>(container.size()) / static_cast<double>(plain.size());
}

// The container is encoded once outside the loop, and each iteration decodes a fresh copy of it. A
// failed decode stops the benchmark with an error instead of reporting a time.
void Decode(benchmark::State& state, const Bytes& plain) {
  ClsQua qua;
  Bytes container = plain;
  qua.EncodeByte(container);
  Bytes buffer;
  for (auto _ : state) {
    state.PauseTiming();
    buffer = container;
    state.ResumeTiming();
    if (qua.DecodeByte(buffer) != QuaStatus::kOk) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  // Throughput in plain bytes restored.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}

// Each benchmark binds one of the two shared inputs to the encode or decode driver.
void BM_EncodeText(benchmark::State& state) { Encode(state, TextData()); }
void BM_DecodeText(benchmark::State& state) { Decode(state, TextData()); }
void BM_EncodeProgram(benchmark::State& state) { Encode(state, ProgramData()); }
void BM_DecodeProgram(benchmark::State& state) { Decode(state, ProgramData()); }

BENCHMARK(BM_EncodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeProgram)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karvo

BENCHMARK_MAIN();

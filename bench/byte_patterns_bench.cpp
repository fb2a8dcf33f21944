// MatchBytePatterns on 64 MiB of mixed clean data held in memory: the rate
// at which a scanner that already read a file can run the byte patterns.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "detect/byte_patterns.h"

namespace karvo {
namespace {

// Random bytes, zero runs, text and x86-like code that keeps producing the
// first bytes of the patterns (E8 calls, 89 45 stores, 8D 4D/55 loads).
const std::vector<uint8_t>& MixedBuffer() {
  static const std::vector<uint8_t> buffer = [] {
    std::mt19937 rng(1);
    std::vector<uint8_t> data;
    const size_t size = size_t{64} << 20;
    data.reserve(size + 4096);
    static const std::vector<uint8_t> code[] = {
        {0x89, 0x45, 0xF0}, {0x8D, 0x4D, 0xC8}, {0x8D, 0x55, 0xD8}, {0x33, 0xD2},
        {0xE8, 0x10, 0x20, 0x00, 0x00}, {0x6A, 0x02}, {0x60}, {0xCA, 0x68}, {0xFF, 0x15}};
    while (data.size() < size) {
      size_t run = 64 + rng() % 4096;
      switch (rng() % 4) {
        case 0:
          for (size_t i = 0; i < run; ++i) data.push_back(static_cast<uint8_t>(rng()));
          break;
        case 1:
          data.insert(data.end(), run, 0);
          break;
        case 2:
          for (size_t i = 0; i < run; ++i) data.push_back(static_cast<uint8_t>(' ' + rng() % 95));
          break;
        default:
          for (size_t i = 0; i < run / 3; ++i) {
            const auto& op = code[rng() % std::size(code)];
            data.insert(data.end(), op.begin(), op.end());
          }
          break;
      }
    }
    data.resize(size);
    return data;
  }();
  return buffer;
}

void BM_MatchBytePatternsInBuffer(benchmark::State& state) {
  const std::vector<uint8_t>& data = MixedBuffer();
  for (auto _ : state) {
    BytePatternMatch m = MatchBytePatternsInBuffer(data);
    benchmark::DoNotOptimize(m);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_MatchBytePatternsInBuffer)->Unit(benchmark::kMillisecond);

// The table's patterns on each search path over the same data: 0 fastest
// (AVX2 here when the processor has it), 1 SSE2, 2 portable (no vectors).
void BM_BytePatternSetPath(benchmark::State& state) {
  const auto path = static_cast<BytePatternSet::Path>(state.range(0));
  const std::vector<uint8_t>& data = MixedBuffer();
  std::vector<std::string> patterns;
  for (size_t k = 0; k + 1 < BytePatternSignatures.size(); ++k) {
    std::string_view entry = BytePatternSignatures[k];
    patterns.push_back(HexToBytes(entry.substr(0, entry.find(':'))));
  }
  const BytePatternSet set(patterns);
  for (auto _ : state) {
    size_t j = set.FirstPresentBelow(data, set.size(), path);
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_BytePatternSetPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Reading the buffer once and little else (an exclusive-or of all its
// words): the memory-speed yardstick.
void BM_ReadReference(benchmark::State& state) {
  const std::vector<uint8_t>& data = MixedBuffer();
  for (auto _ : state) {
    uint64_t acc = 0;
    for (size_t i = 0; i + 8 <= data.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, data.data() + i, 8);
      acc ^= word;
    }
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ReadReference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karvo

BENCHMARK_MAIN();

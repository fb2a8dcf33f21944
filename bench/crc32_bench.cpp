// CRC-32 throughput on 4 KiB, 64 KiB and 16 MiB buffers: Crc32Update as
// dispatched on this CPU, each of its paths the CPU runs, and zlib's crc32.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "detect/crc32.h"
#include "detect/crc32_detail.h"

namespace {

const std::vector<uint8_t>& Buffer() {
  static const std::vector<uint8_t> buffer = [] {
    std::mt19937 rng(1);
    // 16 MiB of pseudo-random bytes from a fixed seed, built once. Every size is read from the
    // start of this same buffer.
    std::vector<uint8_t> out(16u << 20);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
  }();
  return buffer;
}

template <typename Update>
void Run(benchmark::State& state, Update update) {
  const uint8_t* data = Buffer().data();
  const auto size = static_cast<size_t>(state.range(0));
  // DoNotOptimize keeps each CRC computation from being discarded. Throughput is counted as
  // iterations times the buffer size.
  for (auto _ : state) benchmark::DoNotOptimize(update(data, size));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Crc32Update(benchmark::State& state) {
  Run(state, [](const uint8_t* data, size_t size) {
    // Crc32Update starts from 0xFFFFFFFF while zlib's crc32_z starts from 0; only their speed is
    // compared here.
    return karvo::Crc32Update(0xFFFFFFFFu, data, size);
  });
}

void BM_ZlibCrc32(benchmark::State& state) {
  Run(state, [](const uint8_t* data, size_t size) {
    return crc32_z(0, data, static_cast<z_size_t>(size));
  });
}

void Sizes(benchmark::internal::Benchmark* b) {
  // 4096, 65536 and 16777216 bytes. The largest is the whole buffer.
  b->Arg(4 << 10)->Arg(64 << 10)->Arg(16 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_Crc32Update", BM_Crc32Update)->Apply(Sizes);
  // One benchmark is registered per path that Crc32Paths returns, named "BM_Crc32Path/" plus the
  // path's name. The path's update function is captured by value.
  for (const karvo::detail::Crc32Path& path : karvo::detail::Crc32Paths()) {
    const karvo::detail::Crc32UpdateFn update = path.update;
    benchmark::RegisterBenchmark(("BM_Crc32Path/" + std::string(path.name)).c_str(),
                                 [update](benchmark::State& state) {
                                   Run(state, [update](const uint8_t* data, size_t size) {
                                     return update(0xFFFFFFFFu, data, size);
                                   });
                                 })
        ->Apply(Sizes);
  }
  benchmark::RegisterBenchmark("BM_ZlibCrc32", BM_ZlibCrc32)->Apply(Sizes);
  // Initialize runs after every registration, so command-line filters see all the benchmarks.
  // Unrecognized arguments end the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

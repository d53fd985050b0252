// A small stand-alone driver for the fuzz targets when the compiler has no
// libFuzzer (g++): it runs every seed, then mutated copies of the seeds for a
// bounded time, each through LLVMFuzzerTestOneInput. A crash or a sanitizer
// report ends the process as it would under libFuzzer; under a sanitizer the
// input that caused it is written to "crash-input" in the working folder first.
// A target may define FuzzTargetEnd, called once after the last input.
//
//   fuzz_NAME [--seconds N] [--runs N] [--max-len BYTES] [--seed N] SEED_FILE_OR_FOLDER...
// (--seed starts the mutations elsewhere: parallel runs each take their own.)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));
// A target that keeps state from one input to the next (an app it runs) ends
// it here, after the last input and before the program's static objects go.
extern "C" void FuzzTargetEnd() __attribute__((weak));

namespace {

using Bytes = std::vector<std::uint8_t>;

void readSeeds(const std::filesystem::path& path, std::vector<Bytes>& seeds) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(path, ec))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (auto& f : files) readSeeds(f, seeds);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "fuzz: cannot read " << path << "\n";
    std::exit(2);
  }
  seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One of a few mutations libFuzzer also makes: flip a bit, set a byte to an
// interesting value, insert, erase or repeat a range, splice another seed in.
Bytes mutate(const Bytes& input, const std::vector<Bytes>& seeds, std::mt19937_64& rng) {
  Bytes out = input;
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int s = 0; s < steps; ++s) {
    switch (rng() % 7) {
      case 0:
        if (!out.empty()) out[pick(out.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 1: {
        static const std::uint8_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, '[', '{', '"', '<', '\n', ' ', '9', '-'};
        if (!out.empty()) out[pick(out.size())] = interesting[pick(sizeof interesting)];
        break;
      }
      case 2: {
        const std::size_t at = pick(out.size() + 1);
        const std::size_t n = 1 + pick(8);
        Bytes bytes(n);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
        break;
      }
      case 3:
        if (!out.empty()) {
          const std::size_t at = pick(out.size());
          const std::size_t n = 1 + pick(std::min<std::size_t>(out.size() - at, 16));
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 4:
        if (!out.empty() && out.size() < 1 << 16) {
          const std::size_t at = pick(out.size());
          const std::size_t n = 1 + pick(std::min<std::size_t>(out.size() - at, 64));
          Bytes piece(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(at + n));
          const int times = 1 + static_cast<int>(pick(64));
          for (int t = 0; t < times; ++t)
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
        }
        break;
      case 5: {
        const Bytes& other = seeds[pick(seeds.size())];
        if (other.empty()) break;
        const std::size_t from = pick(other.size());
        const std::size_t n = 1 + pick(other.size() - from);
        const std::size_t at = pick(out.size() + 1);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), other.begin() + static_cast<std::ptrdiff_t>(from),
                   other.begin() + static_cast<std::ptrdiff_t>(from + n));
        break;
      }
      default:
        if (out.size() > 1) out.resize(pick(out.size()));
        break;
    }
  }
  return out;
}

const Bytes* gCurrent = nullptr;

// Called by the sanitizer runtime before it ends the process on a report.
void keepCrashInput() {
  if (!gCurrent) return;
  std::ofstream keep("crash-input", std::ios::binary | std::ios::trunc);
  keep.write(reinterpret_cast<const char*>(gCurrent->data()), static_cast<std::streamsize>(gCurrent->size()));
}

void run(const Bytes& input) {
  gCurrent = &input;
  LLVMFuzzerTestOneInput(input.data(), input.size());
  gCurrent = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2;
  long maxRuns = -1;
  std::uint64_t mutationSeed = 0x0A7A5EEDu;
  std::size_t maxLength = 16384;  // mutated inputs grow no larger (seeds may be)
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--max-len" && i + 1 < argc) {
      maxLength = static_cast<std::size_t>(std::atol(argv[++i]));
    } else if (arg == "--runs" && i + 1 < argc) {
      maxRuns = std::atol(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      mutationSeed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      readSeeds(arg, seeds);
    }
  }
  if (seeds.empty()) seeds.emplace_back();
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(keepCrashInput);
  std::mt19937_64 rng(mutationSeed);
  long runs = 0;
  for (const auto& seed : seeds) {
    run(seed);
    ++runs;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  Bytes current = seeds.front();
  while (std::chrono::steady_clock::now() < end && (maxRuns < 0 || runs < maxRuns)) {
    // Mostly build on the last input, now and then start again from a seed.
    if (rng() % 4 == 0) current = seeds[rng() % seeds.size()];
    current = mutate(current, seeds, rng);
    if (current.size() > maxLength) current.resize(maxLength);
    run(current);
    ++runs;
  }
  if (FuzzTargetEnd) FuzzTargetEnd();
  std::cout << "fuzz: " << runs << " inputs (" << seeds.size() << " seeds), no crash\n";
  return 0;
}

// A bounded stand-in for libFuzzer's driver, for compilers without it (g++): runs every input of the
// corpus folders given, then -runs=N inputs mutated from them with a fixed seed, so a run repeats
// exactly and ctest can run it briefly. A crash, a sanitizer report or a failed invariant (abort)
// fails the run; the input is written to fuzz-crash-<target> first. Built with clang and
// DRUMLIN_LIBFUZZER, the targets link libFuzzer instead and take its options.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::string gCurrent;
const char* gName = "fuzz";

void OnCrash(int sig) {
  const std::string file = std::string("fuzz-crash-") + gName;
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(gCurrent.data(), 1, gCurrent.size(), f);
    std::fclose(f);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

struct Rng {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

// Pieces that JSON parsers and the checks behind them care about.
const char* const kTokens[] = {"{",
                               "}",
                               "[",
                               "]",
                               ",",
                               ":",
                               "\"",
                               "null",
                               "true",
                               "-1",
                               "0",
                               "1e309",
                               "18446744073709551616",
                               "9223372036854775807",
                               "\\u0000",
                               "\\",
                               "\xff",
                               "\"interstitials\"",
                               "\"positionId\"",
                               "\"playerId\"",
                               "\"name\"",
                               "[[[[[[[[[[",
                               "{\"a\":",
                               "1.5",
                               "\"\""};

std::string Mutate(Rng& r, std::string in, const std::vector<std::string>& corpus) {
  const int steps = 1 + static_cast<int>(r.Below(4));
  for (int i = 0; i < steps; ++i) {
    switch (r.Below(6)) {
      case 0:  // flip a bit
        if (!in.empty()) in[r.Below(in.size())] ^= static_cast<char>(1u << r.Below(8));
        break;
      case 1:  // drop a run
        if (!in.empty()) {
          const size_t at = r.Below(in.size());
          in.erase(at, 1 + r.Below(std::min<size_t>(16, in.size() - at)));
        }
        break;
      case 2:  // insert a token
        in.insert(r.Below(in.size() + 1), kTokens[r.Below(sizeof kTokens / sizeof *kTokens)]);
        break;
      case 3:  // splice another input's piece in
        if (!corpus.empty()) {
          const std::string& o = corpus[r.Below(corpus.size())];
          if (!o.empty()) {
            const size_t from = r.Below(o.size());
            in.insert(r.Below(in.size() + 1), o.substr(from, 1 + r.Below(o.size() - from)));
          }
        }
        break;
      case 4:  // repeat a run
        if (!in.empty() && in.size() < 4096) {
          const size_t at = r.Below(in.size());
          const std::string piece = in.substr(at, 1 + r.Below(std::min<size_t>(32, in.size() - at)));
          for (size_t k = 0, n = 1 + r.Below(64); k < n; ++k) in.insert(at, piece);
        }
        break;
      default:  // a random byte
        in.insert(r.Below(in.size() + 1), 1, static_cast<char>(r.Below(256)));
    }
  }
  return in.size() > 65536 ? in.substr(0, 65536) : in;
}

void Run(const std::string& input) {
  gCurrent = input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  gName = std::strrchr(argv[0], '/') ? std::strrchr(argv[0], '/') + 1 : argv[0];
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 10000;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-runs=", 0) == 0) {
      runs = std::strtol(a.c_str() + 6, nullptr, 10);
      continue;
    }
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(a)) {
      for (const auto& e : std::filesystem::directory_iterator(a))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(a);
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      corpus.push_back(text.str());
    }
  }
  if (corpus.empty()) corpus.push_back("{}");
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS}) std::signal(sig, OnCrash);
  for (const auto& c : corpus) Run(c);
  Rng rng;
  for (long i = 0; i < runs; ++i) Run(Mutate(rng, corpus[rng.Below(corpus.size())], corpus));
  std::printf("%s: %zu corpus inputs and %ld mutated inputs ran clean\n", gName, corpus.size(), runs);
  return 0;
}

// The main of a fuzz target in the native test tree: every input named on the command line (files,
// or folders read recursively in name order) goes once through LLVMFuzzerTestOneInput, so that the
// seeds and every input a fuzzer once failed on are replayed under the test tree's sanitizers.
//
//   fuzz_<name>_replay [--kept folder] input...
//
// The folder after --kept (the inputs kept from findings) may be absent; any other missing input
// fails the run, and so does a run that found nothing to replay.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool Collect(const fs::path& path, bool mayBeAbsent, std::vector<fs::path>* inputs) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(path, ec))
      if (entry.is_regular_file()) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    inputs->insert(inputs->end(), found.begin(), found.end());
    return !ec;
  }
  if (fs::is_regular_file(path, ec)) {
    inputs->push_back(path);
    return true;
  }
  if (mayBeAbsent) return true;
  std::fprintf(stderr, "replay: no input %s\n", path.string().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> inputs;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kept") == 0 && i + 1 < argc) {
      ok = Collect(argv[++i], true, &inputs) && ok;
    } else {
      ok = Collect(argv[i], false, &inputs) && ok;
    }
  }
  if (!ok) return 1;
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: nothing to replay\n");
    return 1;
  }
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "replay: cannot read %s\n", input.string().c_str());
      return 1;
    }
    // A sanitizer report or a failed check ends the process here, naming the input first.
    std::fprintf(stderr, "replay: %s\n", input.string().c_str());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}

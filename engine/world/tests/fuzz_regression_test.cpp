// Inputs of the fuzzers replayed through the same harness: the seeds they start from, the
// shipped files, and every input that once made them fail (kept in fuzz/regressions).
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_harness.h"
#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

std::vector<uint8_t> ReadFile(const std::string& relative) {
  std::string path = std::string(VK_TEST_SOURCE_DIR) + "/" + relative;
  std::ifstream f(path, std::ios::binary);
  EXPECT_TRUE(f.good()) << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(FuzzInputs, ScenesRunToTheirEnd) {
  const char* inputs[] = {
      "fuzz/seeds/scene/solids.wdf", "fuzz/seeds/scene/control.wdf",    "fuzz/seeds/scene/models.wdf",
      "fuzz/seeds/scene/world.wdf",  "../../content/Scenes/Ground.WDF", "../../content/Scenes/Tree.WDF",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    std::vector<uint8_t> bytes = ReadFile(input);
    ASSERT_FALSE(bytes.empty());
    fuzz::RunSceneInput(bytes.data(), bytes.size());
  }
}

// Found by the model fuzzer run against a loader without the index checks: a joint's parent
// beyond the joints, and a joint's keyframes beyond the file's keyframes.
const char* const kModelCases[] = {
    "fuzz/regressions/model/model-parent-beyond-joints.mdl",
    "fuzz/regressions/model/model-keyframes-beyond-file.mdl",
};

TEST(FuzzInputs, DamagedModelsFoundByTheFuzzerAreRefused) {
  for (const char* input : kModelCases) {
    SCOPED_TRACE(input);
    World world;
    world.os.files["CASE.MDL"] = ReadFile(input);
    EXPECT_EQ(world.Run("MODEL 1, \"case\", 1").error, kErrModelCorrupt);
    EXPECT_TRUE(world.store().objects.empty());
  }
}

TEST(FuzzInputs, ModelsRunToTheirEnd) {
  const char* inputs[] = {
      "../../content/Scenes/Clay.MDL",
      kModelCases[0],
      kModelCases[1],
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    std::vector<uint8_t> bytes = ReadFile(input);
    ASSERT_FALSE(bytes.empty());
    fuzz::RunModelInput(bytes.data(), bytes.size());
  }
}

}  // namespace
}  // namespace vk::engine::testing

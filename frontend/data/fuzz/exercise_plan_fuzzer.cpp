// libFuzzer target: the bytes as a training plan file. Whatever it reads, the plan keeps its
// stands within the table and only named exercises; written and read again, it writes the same
// bytes.
#include <string>

#include "data/exercise_plan.h"
#include "data/random_source.h"
#include "foundation/file_system.h"
#include "fuzz_input.h"
#include "memory_platform.h"

namespace {
class CountingRandom : public RandomSource {
 public:
  int Next() override { return m_next = (m_next * 1103 + 12345) & 0x7FFF; }

 private:
  int m_next = 1;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vk::testing::StartedApp app;
  static CountingRandom random;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CString path = app.app->DataFilePath(L"fuzz.vkx");
  app.platform.files.AddFile(path, bytes);

  ExercisePlan first(*app.app, random, 0);
  VK_FUZZ_CHECK(first.LoadFromFile(path) == 0);
  VK_FUZZ_CHECK(first.NumStands >= 1 && first.NumStands <= 100);
  for (const auto& e : first.exercises) {
    VK_FUZZ_CHECK(!e->Name.IsEmpty());
    for (int i = 0; i < e->GetTargetCount(); ++i) VK_FUZZ_CHECK(e->GetTarget(i) != -1);
    e->ResetProgress();
    for (int i = 0; i < 300 && e->NextTargetNumber() != -1; ++i) e->CountTarget(0, 0);
  }
  const CString once = path + L".1";
  const CString email = first.Email, guidance = first.Guidance;
  VK_FUZZ_CHECK(first.Write(once, &email, &guidance) == 0);
  const std::string written = app.platform.files.Bytes(once);

  // Lines the readers take in pieces, and text they cannot hold, are outside the round trip.
  bool plain = bytes.find('\0') == std::string::npos && bytes.find('\r') == std::string::npos;
  size_t length = 0;
  for (size_t i = 0; i < written.size() && plain; ++i) {
    length = written[i] == '\n' ? 0 : length + 1;
    plain = length < 290;
  }
  if (!plain) return 0;
  ExercisePlan second(*app.app, random, 0);
  VK_FUZZ_CHECK(second.LoadFromFile(once) == 0);
  VK_FUZZ_CHECK(second.GetExerciseCount() == first.GetExerciseCount());
  const CString twice = path + L".2";
  const CString email2 = second.Email, guidance2 = second.Guidance;
  VK_FUZZ_CHECK(second.Write(twice, &email2, &guidance2) == 0);
  VK_FUZZ_CHECK(app.platform.files.Bytes(twice) == written);
  return 0;
}

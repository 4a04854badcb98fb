// libFuzzer target: the bytes as a training plan file, read and then shot. Whatever it reads, the
// plan keeps its stands within the table and only named exercises, each held to the editors'
// ranges; written and read again, it writes the same bytes. Each exercise then goes where its
// values are used: the release delay the frame sleeps and the wind of a launch at the ends of the
// random numbers, the launch angle, and a session built from the plan on a layout of eight
// targets, whose credit check asks exactly when the shooter's credit is below what the list costs
// and whose targets are all the layout's.
#include <algorithm>
#include <string>

#include "data/exercise_plan.h"
#include "exercise_session_fakes.h"
#include "foundation/file_system.h"
#include "fuzz_input.h"
#include "memory_platform.h"
#include "vkgraph.h"

namespace {

using vk::testing::ExerciseTestRandom;
using vk::testing::FakeExerciseFrame;

constexpr int kRandomEnds[] = {0, 32767};
// Targets shot of an exercise at most: a trap exercise runs until it is stopped.
constexpr int kMostShot = 120;

// The values the frame and the view take from the exercise stay within the editors' ranges.
void CheckConsumers(CExercise& e, ExerciseTestRandom& random) {
  const double longest = exercise::kLongestReleaseDelay * 1000;
  for (int r : kRandomEnds) {
    random.script = {r, r};
    const int ms = e.RandomReleaseDelayMs();
    VK_FUZZ_CHECK(ms >= 0 && ms <= longest);
    random.script = {r, r};
    LaunchRecord launch{};
    VK_FUZZ_CHECK(e.RandomWind(&launch));
    VK_FUZZ_CHECK(launch.windDirection >= 0 && launch.windDirection <= exercise::kHighestWindDirection);
    VK_FUZZ_CHECK(launch.windSpeed >= 0 && launch.windSpeed <= exercise::kStrongestWind);
    random.script = {r, r};
    const double angle = e.NextAngle();
    if (e.ExerciseType == exercise::kRandomAngle)
      VK_FUZZ_CHECK(angle >= -2 * exercise::kWidestAngle && angle <= 2 * exercise::kWidestAngle);
  }
  VK_FUZZ_CHECK(e.TargetSpeed >= exercise::kSlowestTarget && e.TargetSpeed <= exercise::kFastestTarget);
}

// The exercise shot alone (a plan opened from a file) by a shooter whose credit is what the list
// costs less shortBy: the start asks about credit exactly when it does not cover the list, and the
// targets shot are the layout's, as many as the list holds.
void ShootAlone(CAppData& app, ExercisePlan& plan, int index, int shortBy) {
  FakeExerciseFrame frame(app);
  CExerciseShootingSession session(frame);
  CUserDetails shooter(app, L"Ann");
  frame.plan = &plan;
  frame.exercise = plan.GetExercise(index);
  frame.user = &shooter;
  CExercise& e = *frame.exercise;
  const bool list = e.ExerciseType == exercise::kLayoutTargets;
  e.SetLayoutTargetCount(frame.layout.GetTargetCount());
  const int cost = list ? std::max(e.TargetsToShoot(), 1) : 1;
  const int credit = cost - shortBy;
  frame.credits.charges = true;
  frame.credits.credit = {{"Ann", credit}};
  frame.answers = {msgbox::kIdNo};
  // As the frame opens an exercise: the list's first target selected, else target 1.
  e.ResetProgress();
  frame.SelectTarget(e.NextTargetNumber() > 0 ? e.NextTargetNumber() : 1, 1);
  VK_FUZZ_CHECK(cost >= 1 && cost <= static_cast<long long>(e.GetTargetCount()) * exercise::kMaxRepeats + 1);
  session.Attach(&frame, 0);
  const int started = session.Start(&frame);
  VK_FUZZ_CHECK((started < 0) == (credit < cost));
  VK_FUZZ_CHECK(frame.boxes.size() == (credit < cost ? 1U : 0U));
  if (started < 0) return;
  int shot = 0;
  for (bool more = true; more && shot < kMostShot; ++shot) {
    CString status;
    session.BeginTarget(&status);
    const int target = frame.cycle.currentTarget;
    VK_FUZZ_CHECK(target >= 1 && target <= frame.layout.GetTargetCount());
    frame.cycle.shotsFired = 1;
    frame.cycle.flightsLaunched = 1;
    int counted = 0;
    session.ScoreTarget(1, 1, &counted);
    more = session.AdvanceTarget();
  }
  if (list && e.TargetsToShoot() < kMostShot) VK_FUZZ_CHECK(shot == cost);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vk::testing::StartedApp app;
  static ExerciseTestRandom random;
  app.app->CeilingHeight = 3.0F;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CString path = app.app->DataFilePath(L"fuzz.vkx");
  app.platform.files.AddFile(path, bytes);

  ExercisePlan first(*app.app, random, 0);
  VK_FUZZ_CHECK(first.LoadFromFile(path) == 0);
  VK_FUZZ_CHECK(first.NumStands >= 1 && first.NumStands <= 100);
  for (const auto& e : first.exercises) {
    VK_FUZZ_CHECK(!e->Name.IsEmpty());
    for (int i = 0; i < e->GetTargetCount(); ++i) {
      int repeats = -1;
      VK_FUZZ_CHECK(e->GetTarget(i, &repeats) != -1);
      VK_FUZZ_CHECK(repeats >= 0 && repeats <= exercise::kMaxRepeats);
    }
    VK_FUZZ_CHECK(e->MinReleaseDelay >= 0 && e->MaxReleaseDelay <= exercise::kLongestReleaseDelay);
    e->ResetProgress();
    for (int i = 0; i < 300 && e->NextTargetNumber() != -1; ++i) e->CountTarget(0, 0);
  }
  // A few exercises of the plan are shot, by a shooter one target short and by one who is not.
  for (int i = 0; i < first.GetExerciseCount() && i < 4; ++i) {
    CExercise& e = *first.GetExercise(i);
    CheckConsumers(e, random);
    ShootAlone(*app.app, first, i, 1);
    ShootAlone(*app.app, first, i, 0);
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

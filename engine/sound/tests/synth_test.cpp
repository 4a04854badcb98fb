// The whistle: its pitch measured from the zero crossings of the samples at the near and far
// distances and along a bird's fall, its levels, a start and level changes only at zero
// crossings, the end, skipped samples, and settings that would divide by zero.
#include "synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vk::sound::testing {
namespace {

FlightSoundSettings Record(uint32_t size = sizeof(FlightSoundSettings)) {
  FlightSoundSettings r{};
  r.size = size;
  r.level = 0;
  r.attenuation = 20;
  r.enable = 1;
  r.nearDistance = 5;
  r.farDistance = 50;
  r.nearFrequency = 2000;
  r.farFrequency = 500;
  r.birdLevel = -6;
  r.birdTopFrequency = 1500;
  r.birdGroundFrequency = 300;
  return r;
}

SoundSettings Settings(const FlightSoundSettings& r = Record()) {
  SoundSettings s;
  EXPECT_EQ(DeriveSoundSettings(&r, &s), 0);
  return s;
}

SoundTarget AtDistance(double m) {
  SoundTarget t;
  t.shooter[2] = 1.5f;
  t.clay[1] = static_cast<float>(m);
  t.clay[2] = 1.5f;
  return t;
}

// The samples of ticks [0, ticks) with the target as it is at every tick.
std::vector<int16_t> Play(const SoundSettings& s, const SoundTarget& t, uint32_t ticks, int16_t shape = 0) {
  EffectSynth synth;
  synth.Start(shape);
  std::vector<int16_t> out;
  std::vector<int16_t> slot(kSlotSamples);
  for (uint32_t tick = 0; tick < ticks; ++tick) {
    uint32_t in = 0;
    synth.Mix(s, t, tick, false, false, slot.data(), &in);
    out.insert(out.end(), slot.begin(), slot.begin() + in);
  }
  return out;
}

// The mean frequency from the rising zero crossings of the samples from `from` on.
double MeasuredFrequency(const std::vector<int16_t>& v, size_t from) {
  size_t first = 0, last = 0, count = 0;
  for (size_t i = from + 1; i < v.size(); ++i) {
    if (v[i - 1] < 0 && v[i] >= 0) {
      if (count == 0) first = i;
      last = i;
      ++count;
    }
  }
  if (count < 2) return 0;
  return 44100.0 * static_cast<double>(count - 1) / static_cast<double>(last - first);
}

TEST(Whistle, PitchFollowsTheDistance) {
  struct Case {
    double distance, frequency;
  } cases[] = {{2, 2000}, {5, 2000}, {27.5, 1000}, {50, 500}, {80, 500}};
  for (const Case& c : cases) {
    // Half a second at one distance: the pitch has settled after the first tick.
    const std::vector<int16_t> v = Play(Settings(), AtDistance(c.distance), 28);
    EXPECT_NEAR(MeasuredFrequency(v, 2000), c.frequency, c.frequency * 0.01) << c.distance;
  }
  const std::vector<int16_t> rounded = Play(Settings(), AtDistance(27.5), 28, 1);
  EXPECT_NEAR(MeasuredFrequency(rounded, 2000), 1000, 10);
}

TEST(Whistle, AFallingBirdFollowsItsHeight) {
  // From the ground's tone at the ground to the top's where the fall starts, the vibrato deepening
  // with the height.
  for (double z : {-1.0, 0.0, 5.0, 10.0, 12.0}) {
    SoundTarget t;
    t.fallingBird = true;
    t.fallHeight = 10;
    t.clay[2] = static_cast<float>(z);
    double frequency, vibrato;
    TargetPitch(Settings(), t, &frequency, &vibrato);
    const double e = std::clamp(z, 0.0, 10.0) / 10;
    EXPECT_NEAR(frequency, 300 * std::pow(5.0, e), 1e-6) << z;
    EXPECT_NEAR(vibrato, 1.2 * e + 1.2, 1e-12) << z;
  }
  SoundTarget ground;
  ground.fallingBird = true;
  ground.fallHeight = 10;
  EXPECT_NEAR(MeasuredFrequency(Play(Settings(), ground, 28), 2000), 300, 300 * 0.05);
}

TEST(Whistle, Levels) {
  const SoundSettings s = Settings();
  EXPECT_NEAR(s.flightAmplitude, 32767, 1e-9);
  EXPECT_NEAR(s.birdAmplitude, 32767 * std::pow(10.0, -6.0 / 20), 1e-6);
  EXPECT_NEAR(s.attenuation, 0.1, 1e-12);
  std::vector<int16_t> v = Play(s, AtDistance(10), 10);
  int peak = 0;
  for (int16_t x : v) peak = std::max(peak, std::abs(static_cast<int>(x)));
  EXPECT_NEAR(peak, 0.6 * 32767, 0.6 * 32767 * 0.02);

  FlightSoundSettings quiet = Record();
  quiet.level = 100;
  v = Play(Settings(quiet), AtDistance(10), 10);
  for (int16_t x : v) ASSERT_EQ(x, 0);
  EXPECT_EQ(v.size(), static_cast<size_t>(10 * 0.018 * 44100)) << "silent, the clock goes on";

  // The short record: the bird sounds at the flight's level and frequencies.
  FlightSoundSettings shortForm = Record(kFlightSoundShortSize);
  shortForm.level = -12;
  const SoundSettings s30 = Settings(shortForm);
  EXPECT_EQ(s30.birdAmplitude, s30.flightAmplitude);
  EXPECT_EQ(s30.record.birdTopFrequency, 2000);
  EXPECT_EQ(s30.record.birdGroundFrequency, 500);

  FlightSoundSettings odd = Record();
  odd.size = 40;
  SoundSettings refused;
  EXPECT_EQ(DeriveSoundSettings(&odd, &refused), vk::kStructureIsIncorrectLength);
}

// A new sound is silent until the wave first crosses zero, then starts there, never at a peak.
TEST(Whistle, StartsAtAZeroCrossing) {
  for (const int16_t shape : {int16_t{0}, int16_t{1}}) {
    const std::vector<int16_t> v = Play(Settings(), AtDistance(10), 2, shape);
    size_t first = 0;
    while (first < v.size() && v[first] == 0) ++first;
    ASSERT_LT(first, v.size());
    EXPECT_GT(first, 2u) << "silent at first";
    EXPECT_LT(std::abs(v[first]), 0.6 * 32767 * 0.25) << "near zero where it starts";
  }
}

// The attenuation asked for at a tick starts at the next zero crossing, and so does the end.
TEST(Whistle, LevelChangesAndTheEndWaitForAZeroCrossing) {
  const SoundSettings s = Settings();
  // Two sounds alike but for the attenuation asked for from tick 3 on in the second.
  EffectSynth plain, quieter;
  plain.Start(0);
  quieter.Start(0);
  std::vector<int16_t> a(kSlotSamples), b(kSlotSamples);
  uint32_t inA = 0, inB = 0;
  SoundTarget t = AtDistance(30);
  for (uint32_t tick = 0; tick < 6; ++tick) {
    plain.Mix(s, t, tick, false, false, a.data(), &inA);
    SoundTarget u = t;
    if (tick >= 3) u.flags = kMotionAttenuate;
    quieter.Mix(s, u, tick, false, false, b.data(), &inB);
  }
  ASSERT_EQ(inA, inB);
  uint32_t change = 0;
  while (change < inA && a[change] == b[change]) ++change;
  ASSERT_LT(change, inA);
  EXPECT_GE(change, static_cast<uint32_t>(3 * 0.018 * 44100)) << "not before it was asked for";
  EXPECT_NE(a[change] < 0, a[change - 1] < 0) << "at a zero crossing";
  for (uint32_t i = change; i < inA; ++i) ASSERT_EQ(b[i], static_cast<int16_t>(a[i] * s.attenuation)) << i;

  // The end: the samples stop at the next crossing, and nothing more comes.
  const uint32_t atEnd = inA;
  plain.Mix(s, t, 9, true, false, a.data(), &inA);
  EXPECT_TRUE(plain.Ended());
  ASSERT_GT(inA, atEnd);
  EXPECT_LT(inA - atEnd, 4 * 794u) << "stopped before the tick's end";
  EXPECT_EQ(plain.Mix(s, t, 10, false, false, a.data(), &inA), 0u);
}

// With every slot queued the samples of the tick are skipped, not written late.
TEST(Whistle, SkippedWhileTheSlotsAreFull) {
  const SoundSettings s = Settings();
  EffectSynth synth;
  synth.Start(0);
  std::vector<int16_t> slot(kSlotSamples);
  uint32_t in = 0;
  EXPECT_EQ(synth.Mix(s, AtDistance(10), 0, false, true, slot.data(), &in), 0u);
  EXPECT_EQ(in, 0u);
  EXPECT_EQ(synth.Written(), static_cast<uint64_t>(0.018 * 44100));
  EXPECT_EQ(synth.Mix(s, AtDistance(10), 1, false, false, slot.data(), &in),
            static_cast<uint32_t>(0.036 * 44100) - 793);
}

// Settings that would divide by zero or take the logarithm of zero give a steady tone or
// silence, never samples of no number.
TEST(Whistle, DegenerateSettings) {
  FlightSoundSettings same = Record();
  same.farDistance = same.nearDistance;
  std::vector<int16_t> v = Play(Settings(same), AtDistance(30), 28);
  EXPECT_NEAR(MeasuredFrequency(v, 2000), 2000, 20) << "near equal to far: the near tone";
  FlightSoundSettings zero = Record();
  zero.farFrequency = 0;
  v = Play(Settings(zero), AtDistance(30), 10);
  EXPECT_NEAR(MeasuredFrequency(v, 100), 2000, 20) << "a far frequency of 0: the near tone";
  zero = Record();
  zero.nearFrequency = 0;
  v = Play(Settings(zero), AtDistance(30), 10);
  for (int16_t x : v) ASSERT_EQ(x, 0);
  SoundTarget ground;
  ground.fallingBird = true;
  ground.fallHeight = 0;
  v = Play(Settings(), ground, 28);
  EXPECT_NEAR(MeasuredFrequency(v, 2000), 300, 30) << "a fall from no height: the ground's tone";
  FlightSoundSettings nan = Record();
  nan.level = std::nan("");
  EXPECT_EQ(Settings(nan).flightAmplitude, 0);
}

}  // namespace
}  // namespace vk::sound::testing

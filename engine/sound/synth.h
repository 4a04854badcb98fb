// The clay's whistle: a tone whose pitch follows the clay's distance from the shooter (or a
// falling bird's height), with a slow vibrato, gliding over each 18 ms tick and switched between
// full and attenuated level, started and ended only where the wave crosses zero.
#pragma once

#include <cstdint>

#include "vkgraph.h"

namespace vk::sound {

constexpr uint32_t kSlotSamples = 26990;  // one output slot: 34 ticks
constexpr double kSampleRateD = 44100;
constexpr double kTickSeconds = 0.018;

// Motion flags of the clay at a tick that the sound reads.
enum : uint16_t {
  kMotionAttenuate = 0x0001,
  kMotionEnded = 0x0004,
};

// The settings with their derived amplitudes. A 30-byte record gives the falling bird the
// flight's level and its near and far frequencies.
struct SoundSettings {
  FlightSoundSettings record{};
  double flightAmplitude = 0, birdAmplitude = 0, attenuation = 0;
};
// 0, or kStructureIsIncorrectLength for a size other than 30 or 42.
uint16_t DeriveSoundSettings(const FlightSoundSettings* record, SoundSettings* out);
// 32767 x 10^(-|dB| / 20) (factor 1 for 0 dB); 0 from 100 dB on, and for a level of no number.
double LevelFactor(double db);

// What the sound follows at a tick.
struct SoundTarget {
  bool fallingBird = false;
  float fallHeight = 0;          // where the bird's fall starts
  float clay[3] = {0, 0, 0};     // the clay's position
  float shooter[3] = {0, 0, 0};  // the trap view's shooter position
  uint16_t flags = 0;            // kMotionAttenuate, kMotionEnded
};

class EffectSynth {
 public:
  // Starts a new sound: silent until its first zero crossing, attenuated until the motion says
  // otherwise.
  void Start(int16_t shape);
  // Synthesises the samples up to the end of the tick into the slot (inSlot samples there
  // already, at most kSlotSamples). With full set (every slot queued) the samples are skipped.
  // With ending set the sound stops at the next zero crossing. Answers the samples added.
  uint32_t Mix(const SoundSettings& settings, const SoundTarget& target, uint32_t tick, bool ending, bool full,
               int16_t* slot, uint32_t* inSlot);

  bool Ended() const { return ended_; }
  uint64_t Written() const { return written_; }
  double Frequency() const { return frequency_; }

 private:
  int16_t shape_ = 0;
  double frequency_ = 0, wavePhase_ = 0, vibratoPhase_ = 0;
  uint64_t written_ = 0;
  uint32_t startTick_ = 0;
  bool firstChunk_ = true, attenuated_ = true, ended_ = false;
  bool havePrevious_ = false;
  int16_t previous_ = 0;
  bool startSwitch_ = false, attenuateSwitch_ = false, fullSwitch_ = false;
};

// The target frequency (Hz) and vibrato depth of a sound at a tick.
void TargetPitch(const SoundSettings& settings, const SoundTarget& target, double* frequency, double* vibrato);

}  // namespace vk::sound

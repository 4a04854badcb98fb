/*
 * Synthesises a gliding tone sample by sample, steered by the target's distance or fall height.
 * DeriveSoundSettings turns decibel levels into linear amplitudes; for a tick, EffectSynth::Mix
 * asks TargetPitch for the wanted frequency and vibrato and moves towards them while filling the
 * caller's slot. Phases, frequency and pending level switches stay in the object between calls, so
 * the wave runs on unbroken. An ended sound adds nothing more until Start resets it.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vk::sound {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kVibratoPeriod = 5512;  // samples: 8 Hz

// Reduces a phase into [0, period): one period off, then the remainder when still beyond.
double Wrapped(double phase, double period) {
  if (phase >= period) {
    phase -= period;
    if (phase >= period) phase = std::fmod(phase, period);
  }
  return phase;
}

// Takes x as a fraction of one period. Both shapes begin at the peak 1 and reach -1 at x = 0.5;
// shape 0 is a triangle, the others a cosine with narrowed peaks (x = 0.25 is read at 0.25 / 1.6,
// about 0.156).
double Waveform(int16_t shape, double x) {
  if (shape == 0) return x <= 0.5 ? 1 - 4 * x : 4 * (x - 0.5) - 1;
  const double y = x <= 0.5 ? x / ((0.5 - x) * 2.4 + 1) : 1 - (1 - x) / ((0.5 - (1 - x)) * 2.4 + 1);
  return std::cos(2 * kPi * y);
}

}  // namespace

double LevelFactor(double db) {
  const double a = std::fabs(db);
  if (!(a < 100)) return 0;
  return std::pow(10.0, -a / 20);
}

uint16_t DeriveSoundSettings(const FlightSoundSettings* record, SoundSettings* out) {
  if (record == nullptr || (record->size != kFlightSoundShortSize && record->size != sizeof(FlightSoundSettings)))
    return vk::kStructureIsIncorrectLength;
  SoundSettings s;
  std::memcpy(&s.record, record, record->size);
  if (record->size == kFlightSoundShortSize) {
    s.record.birdLevel = s.record.level;
    s.record.birdTopFrequency = s.record.nearFrequency;
    s.record.birdGroundFrequency = s.record.farFrequency;
  }
  s.flightAmplitude = 32767 * LevelFactor(s.record.level);
  s.birdAmplitude = 32767 * LevelFactor(s.record.birdLevel);
  s.attenuation = LevelFactor(s.record.attenuation);
  *out = s;
  return 0;
}

void TargetPitch(const SoundSettings& settings, const SoundTarget& target, double* frequency, double* vibrato) {
  const FlightSoundSettings& r = settings.record;
  if (target.fallingBird) {
    const double H = target.fallHeight;
    const double ft = r.birdTopFrequency, fg = r.birdGroundFrequency;
    // A fall from no height, or a frequency of 0, has no glide to follow: the ground's tone.
    if (!(H > 0) || !(ft > 0) || !(fg > 0)) {
      *frequency = fg;
      *vibrato = 1.2;
      return;
    }
    // The clamp keeps the exponent within 0 to 1: from 2000 Hz at the top to 500 Hz at the ground,
    // half height gives 500 * 4^0.5 = 1000 Hz.
    const double e = std::clamp(static_cast<double>(target.clay[2]), 0.0, H);
    *frequency = fg * std::pow(ft / fg, e / H);
    *vibrato = 1.2 * e / H + 1.2;
    return;
  }
  const double near = r.nearDistance, far = r.farDistance;
  const double fn = r.nearFrequency, ff = r.farFrequency;
  *vibrato = 1.01;
  // Equal distances would divide by zero below, and a far below near would break clamp's
  // precondition.
  if (!(far > near) || !(fn > 0) || !(ff > 0)) {
    *frequency = fn;
    return;
  }
  const double dx = target.clay[0] - target.shooter[0], dy = target.clay[1] - target.shooter[1],
               dz = target.clay[2] - target.shooter[2];
  const double m = std::clamp(std::sqrt(dx * dx + dy * dy + dz * dz), near, far);
  *frequency = ff * std::pow(fn / ff, 1 - (m - near) / (far - near));
}

void EffectSynth::Start(int16_t shape) {
  *this = EffectSynth{};
  shape_ = shape;
  startSwitch_ = true;
}

uint32_t EffectSynth::Mix(const SoundSettings& settings, const SoundTarget& target, uint32_t tick, bool ending,
                          bool full, int16_t* slot, uint32_t* inSlot) {
  if (ended_) return 0;
  if (firstChunk_) {
    startTick_ = tick;
    startSwitch_ = true;
    firstChunk_ = false;
  }
  if (tick < startTick_) return 0;
  // Counted from the start rather than added up per tick, so the fraction of 793.8 samples a tick
  // is not lost: 793 after one tick, 1587 after two.
  const auto N = static_cast<uint64_t>(static_cast<double>(tick - startTick_ + 1) * kTickSeconds * kSampleRateD);
  if (written_ >= N) return 0;
  if (full) {
    written_ = N;
    return 0;
  }
  if ((target.flags & kMotionAttenuate) && !attenuated_) attenuateSwitch_ = true;
  if (!(target.flags & kMotionAttenuate) && attenuated_) fullSwitch_ = true;

  double wanted, vibrato;
  TargetPitch(settings, target, &wanted, &vibrato);
  const double amplitude = target.fallingBird ? settings.birdAmplitude : settings.flightAmplitude;
  // No tone to make: the samples stay silent, the clock goes on.
  const bool silent = !(wanted > 0) || !std::isfinite(wanted) || amplitude == 0;
  if (!silent && !(frequency_ > 0)) frequency_ = wanted;
  // Equal factors per sample make the glide even in pitch and land on the wanted frequency at the
  // tick's end.
  const double ratio = silent ? 1.0 : std::exp(std::log(wanted / frequency_) / static_cast<double>(N - written_));

  uint32_t added = 0;
  while (written_ < N) {
    int16_t sample = 0;
    if (!silent) {
      vibratoPhase_ = Wrapped(vibratoPhase_, kVibratoPeriod);
      double factor = 1;
      if (vibrato != 1) {
        const double s = std::sin(2 * kPi * vibratoPhase_ / kVibratoPeriod);
        factor = std::fabs(s) * (vibrato - 1) + 1;
        // The reciprocal makes the swing down match the swing up: depth 1.2 runs between 1.2 and
        // 0.833 times the frequency.
        if (s < 0) factor = 1 / factor;
      }
      const double period = kSampleRateD / (factor * frequency_);
      wavePhase_ = Wrapped(wavePhase_, period);
      sample = static_cast<int16_t>(Waveform(shape_, wavePhase_ / period) * 0.6 * amplitude);
    }
    const bool pending = startSwitch_ || attenuateSwitch_ || fullSwitch_ || ending;
    // A crossing needs a sample before it: a sound that has just started waits for the wave's
    // own first crossing, never jumping in at a peak.
    const bool crossing = havePrevious_ && (sample < 0) != (previous_ < 0);
    // Taken before muting and attenuation, so the next crossing test sees the wave's own sign and
    // not the zeros written while waiting to start.
    const int16_t computed = sample;
    if (pending && crossing) {
      // Ending goes before a pending start, so a sound still waiting stays silent; the crossing
      // sample itself is not written.
      if (ending) {
        ended_ = true;
        break;
      }
      if (attenuateSwitch_) attenuated_ = true;
      if (fullSwitch_) attenuated_ = false;
      startSwitch_ = attenuateSwitch_ = fullSwitch_ = false;
    } else if (startSwitch_) {
      sample = 0;
    }
    previous_ = computed;
    havePrevious_ = true;
    if (attenuated_) sample = static_cast<int16_t>(sample * settings.attenuation);
    // Samples beyond a full slot are dropped yet still counted, keeping the clock in step with the
    // ticks.
    if (*inSlot < kSlotSamples) slot[(*inSlot)++] = sample;
    ++added;
    ++written_;
    wavePhase_ += 1;
    vibratoPhase_ += 1;
    if (!silent) frequency_ *= ratio;
  }
  return added;
}

}  // namespace vk::sound

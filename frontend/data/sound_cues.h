// SoundCues: where an announcement's parts go (the sessions' CSoundCueList, which the engine
// binding plays as one sequence).
#pragma once

class SoundCues {
 public:
  virtual ~SoundCues() = default;
  // A name with a '.' as it is, any other with ".wav" added.
  virtual void AddSound(const wchar_t* name) = 0;
  virtual void AddPause(int milliseconds) = 0;
  // before (when given), a pause of pauseMs (when not 0), "<number>.wav", after (when given).
  virtual void AddNumber(int number, const wchar_t* before, const wchar_t* after, int pauseMs) = 0;
};

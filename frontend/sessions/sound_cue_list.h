// CSoundCueList: the parts of one spoken announcement (sound files, spoken numbers, pauses),
// which the engine binding plays as one sequence. A pause is "*" and its milliseconds.
#pragma once
#include <vector>

#include "data/sound_cues.h"
#include "platform/core/cstring.h"

class CSoundCueList : public SoundCues {
 public:
  // A name with a '.' as it is, any other with ".wav" added; null adds nothing.
  void AddSound(const wchar_t* name) override;
  void AddPause(int milliseconds) override;
  // before (when given), a pause of pauseMs (when not 0), "<number>.wav", after (when given).
  void AddNumber(int number, const wchar_t* before, const wchar_t* after, int pauseMs) override;

  int GetCount() const { return static_cast<int>(m_cues.size()); }
  bool IsEmpty() const { return m_cues.empty(); }
  const std::vector<CString>& Cues() const { return m_cues; }

 private:
  std::vector<CString> m_cues;
};

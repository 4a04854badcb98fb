/*
 * Builds an announcement as one list of texts in playing order, in which a leading asterisk sets a
 * pause apart from a sound file.
 */
#include "sessions/sound_cue_list.h"

#include <cwchar>

void CSoundCueList::AddSound(const wchar_t* name) {
  if (name == nullptr) {
    return;
  }
  if (std::wcschr(name, L'.') != nullptr) {
    m_cues.emplace_back(name);
    return;
  }
  CString cue;
  cue.Format(L"%ls.wav", name);
  m_cues.push_back(cue);
}

void CSoundCueList::AddPause(int milliseconds) {
  CString cue;
  cue.Format(L"*%d", milliseconds);
  m_cues.push_back(cue);
}

void CSoundCueList::AddNumber(int number, const wchar_t* before, const wchar_t* after, int pauseMs) {
  // AddSound ignores null, so before and after need no test. The number 12 after "hits" with a
  // pause of 300 gives "hits.wav", "*300", "12.wav".
  AddSound(before);
  if (pauseMs != 0) {
    AddPause(pauseMs);
  }
  CString cue;
  cue.Format(L"%d.wav", number);
  m_cues.push_back(cue);
  AddSound(after);
}

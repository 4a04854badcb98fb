/*
 * Checks the cues that CSoundCueList builds from sounds, pauses and numbers, read back as UTF-8
 * strings through one helper. A null sound adds nothing, a name without an extension gets .wav,
 * and a pause is an asterisk followed by its milliseconds.
 */
#include "sessions/sound_cue_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Cues(const CSoundCueList& list) {
  std::vector<std::string> out;
  for (const CString& cue : list.Cues()) {
    out.push_back(cue.ToUtf8());
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(SoundCueList, SoundsPausesAndNumbers) {
  CSoundCueList list;
  list.AddSound(L"NextTarget.wav");
  list.AddSound(L"NextTarget");
  list.AddSound(nullptr);
  list.AddSound(L"Voice\\hello.mp3");
  list.AddPause(250);
  EXPECT_EQ(Cues(list), (Strings{"NextTarget.wav", "NextTarget.wav", "Voice\\hello.mp3", "*250"}));
}

TEST(SoundCueList, AddNumber) {
  struct Case {
    int number;
    const wchar_t* before;
    const wchar_t* after;
    int pauseMs;
    Strings cues;
  };
  // The pause stands between the leading sound and the number, or comes first when there is no
  // leading sound. A pause of 0 adds no cue.
  const Case cases[] = {
      {7, L"Score.wav", nullptr, 400, {"Score.wav", "*400", "7.wav"}},
      {12, L"Score", L"Points", 0, {"Score.wav", "12.wav", "Points.wav"}},
      {0, nullptr, nullptr, 0, {"0.wav"}},
      {25, nullptr, L"FinalScore.wav", 600, {"*600", "25.wav", "FinalScore.wav"}},
  };
  for (const Case& c : cases) {
    CSoundCueList list;
    list.AddNumber(c.number, c.before, c.after, c.pauseMs);
    EXPECT_EQ(Cues(list), c.cues) << c.number;
  }
}

}  // namespace

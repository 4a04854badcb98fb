// The sounds VK2 plays by name, in one table: the frame, the sessions and the modes name them
// from here, and the install test asks an installed engine for every entry
// (frontend/simulator/tests/installed_sounds.cpp). A sound that a layout, a coaching script or
// the user's settings name is theirs, not in the table.
//
//   m_ports.system.PlaySoundFile(sounds::kRelease, kSoundFile);
//   app.ShotSoundFile = app.InstallFilePath(sounds::kShot);
#pragma once

namespace sounds {

// Where the engine binding looks for a sound.
enum class Place {
  kByName,       // "Sound\" of the install folder, or the voice set's own folder where it has the file
  kInstallPath,  // the name is a path under the install folder
};

struct PlayedSound {
  const wchar_t* name;
  Place place;
};

// The target cycle.
inline constexpr wchar_t kRelease[] = L"release.wav";  // the release, on a call or the countdown
inline constexpr wchar_t kDing[] = L"ding.wav";        // the clay's end
inline constexpr wchar_t kPull[] = L"pull.wav";        // an automatic shot's call
// A shot's result on a duck layout, and the other view's shot shown.
inline constexpr wchar_t kDuckHit[] = L"duckhit.wav";  // also the duck layouts' shot sound
inline constexpr wchar_t kDuckMiss[] = L"duckmiss.wav";
inline constexpr wchar_t kSwitch[] = L"switch.wav";
// The too-far warning, and the arcade's reload.
inline constexpr wchar_t kTooFar[] = L"toofar.wav";
inline constexpr wchar_t kReload[] = L"reload.wav";
// The spoken scores' words.
inline constexpr wchar_t kScore[] = L"Score.wav";
inline constexpr wchar_t kScores[] = L"Scores.wav";
inline constexpr wchar_t kFinalScore[] = L"FinalScore.wav";
inline constexpr wchar_t kFinalScores[] = L"FinalScores.wav";
inline constexpr wchar_t kNextTarget[] = L"NextTarget.wav";
inline constexpr wchar_t kRoundComplete[] = L"RoundComplete.wav";
inline constexpr wchar_t kTimedOut[] = L"timedout.wav";
inline constexpr wchar_t kNextShooter[] = L"NextShooter.wav";
inline constexpr wchar_t kSquadChange[] = L"SquadChange.wav";
inline constexpr wchar_t kAndOut[] = L"AndOut.wav";
// The shot sounds (paths under the install folder): a shotgun's and a rifle's by default, and
// the six the system configuration offers for the shotgun, in the order of its list.
inline constexpr wchar_t kShot[] = L"shot.wav";
inline constexpr wchar_t kRifleShot[] = L"sound\\rifleshot.wav";
inline constexpr const wchar_t* kShotChoices[6] = {L"Sound\\shot(VKV4).wav", L"Sound\\shot(VKV3).wav",
                                                   L"Sound\\shot1.wav",      L"Sound\\shot2.wav",
                                                   L"Sound\\shot3.wav",      L"Sound\\shot4.wav"};
// A score is spoken as "<score>.wav" (by name); the numbers up to this one are shipped, a higher
// score is announced without its number.
inline constexpr int kHighestSpokenNumber = 100;

// Every sound above but the numbers.
inline constexpr PlayedSound kPlayed[] = {
    {kRelease, Place::kByName},
    {kDing, Place::kByName},
    {kPull, Place::kByName},
    {kDuckHit, Place::kByName},
    {kDuckMiss, Place::kByName},
    {kSwitch, Place::kByName},
    {kTooFar, Place::kByName},
    {kReload, Place::kByName},
    {kScore, Place::kByName},
    {kScores, Place::kByName},
    {kFinalScore, Place::kByName},
    {kFinalScores, Place::kByName},
    {kNextTarget, Place::kByName},
    {kRoundComplete, Place::kByName},
    {kTimedOut, Place::kByName},
    {kNextShooter, Place::kByName},
    {kSquadChange, Place::kByName},
    {kAndOut, Place::kByName},
    {kShot, Place::kInstallPath},
    {kRifleShot, Place::kInstallPath},
    {kShotChoices[0], Place::kInstallPath},
    {kShotChoices[1], Place::kInstallPath},
    {kShotChoices[2], Place::kInstallPath},
    {kShotChoices[3], Place::kInstallPath},
    {kShotChoices[4], Place::kInstallPath},
    {kShotChoices[5], Place::kInstallPath},
};

}  // namespace sounds

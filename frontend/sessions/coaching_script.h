// CCoachingScript: a coaching script ("Coaching\bh.dcs" in the install folder) read into lines,
// the page that applies to the current target chosen by the lines' condition prefixes, and the
// page built in the coaching side bar. The script drives the main frame through five coaching
// codes (WM_USER+74) and a few frame members, all behind CoachingFramePort; the side bar's page
// operations are CoachingSideBarPort; sounds and videos go through CoachingMediaPort.
//
//   CCoachingScript script(frame, sideBar, media, L"bh.dcs");   // page 1 shown
//   script.Restart();                                           // a new target: page 1 again
//
// A script line: "[SD!] Key value". '#' in the first column comments a line out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/cstring.h"

// Condition bits of a line's prefix and of the current target.
enum CoachingCondition : unsigned {
  kCoachSingle = 0x1,        // S: no pair
  kCoachPair = 0x2,          // D: both traps set
  kCoachSimultaneous = 0x4,  // P: a simultaneous pair
  kCoachNoFirstTrap = 0x8,   // E: a pair whose record names no first trap
  kCoachReport = 0x10,       // R: a report pair
  kCoachNot = 0x10000,       // '!': the condition negated
};
inline constexpr unsigned kCoachLetterBits = 0x1F;

// The codes posted to the frame window as WM_USER+74 (wParam code, lParam value).
enum CoachingCode : unsigned {
  kCoachRelease = 1,
  kCoachStartRelease = 2,
  kCoachSelectTrap = 3,
  kCoachTakeHold = 4,
  kCoachPreview = 5,
};
inline constexpr unsigned kCoachingMessage = 0x400 + 74;

// A piece of a script line is at most this many characters; a longer line goes on as the next.
inline constexpr int kCoachingPieceLength = 299;

class CCoachingScript;
class CTextFile;

// The side bar's page operations (CCoachingSideBar; native tests record them).
class CoachingSideBarPort {
 public:
  virtual ~CoachingSideBarPort() = default;
  // The side bar's actions go to this script from now on (null: none).
  virtual void SetScript(CCoachingScript* script) = 0;
  // The previous page's controls and pictures go.
  virtual void Clear() = 0;
  // The page's height is known: the scroll range follows.
  virtual void FinishPage() = 0;
  virtual void AddTitle(const CString& text) = 0;
  virtual void AddText(const CString& text) = 0;
  virtual void AddPicture(const CString& file) = 0;
  // speed 100 (or 0 and below): the normal-speed button; else the speed in percent.
  virtual void AddPreviewButton(int speed) = 0;
  virtual void AddNextButton(bool enabled) = 0;
  virtual void AddCheckKillButton() = 0;
  virtual void AddCheckHoldButton() = 0;
  virtual void AddRestartButton() = 0;
  // The countdown's seconds as the script gives them (empty: 10).
  virtual void AddReleaseButton(const CString& seconds) = 0;
  // A generic button (id negative: the next answer id).
  virtual void AddButton(const CString& text, int id) = 0;
  virtual void AddSlider() = 0;
  // The two trap choices with their texts.
  virtual void AddTrapChoices(const CString& trapAText, const CString& trapBText) = 0;
  // The controls made so far are painted at once (before a sound plays).
  virtual void RepaintNow() = 0;
};

// What the script reads and changes of the main frame.
class CoachingFramePort {
 public:
  virtual ~CoachingFramePort() = default;
  // ---- the current target ----
  virtual int TrapA() = 0;
  virtual int TrapB() = 0;
  virtual int TargetKind() = 0;
  virtual int CurrentTarget() = 0;
  // The first-trap value of the current target record (GetStationName); 0 without a record.
  virtual int FirstTrapValue() = 0;
  // The trap's name in the layout (empty when unnamed or missing).
  virtual CString TrapName(int trap) = 0;
  // "Coaching\<name>" and the resources, in the install folder.
  virtual CString InstallFilePath(const CString& name) = 0;
  // ---- stop motion ----
  virtual void SetStopMotionTrap(int trap) = 0;
  virtual bool GetStopMotionPosition(float position[3], int i) = 0;
  // Stop motion left without resuming.
  virtual void LeaveStopMotion() = 0;
  // The main form's stop-motion display brought up to date from its own slider, then slider
  // 1074 of the main form and of the target tools panel set to the position.
  virtual void SetStopMotionSliders(int position) = 0;
  // WM_USER+74 posted to the frame.
  virtual void PostCoachingCode(unsigned code, std::intptr_t value) = 0;
  // ---- the projector ----
  virtual bool HasProjectorWindow() = 0;
  // The projector view's blank screen off, its texts cleared.
  virtual void ProjectorBlankScreenOff() = 0;
  virtual bool HasProjectorViews() = 0;
  virtual void ResetTrack() = 0;
  virtual void AddHoldPoint(int trap, const float position[3]) = 0;
  virtual void AddKillPoint(int trap, const float position[3]) = 0;
  virtual void SetScoreCounts(int target, int value) = 0;
  virtual void RedrawProjectors(bool now) = 0;
};

// Plays a sound or video file to its end; a file that cannot be opened is passed over.
class CoachingMediaPort {
 public:
  virtual ~CoachingMediaPort() = default;
  virtual void PlayMedia(const CString& path) = 0;
};

// One parsed line.
struct CoachingLine {
  CString key;
  CString value;
  unsigned flags = 0;
};

class CCoachingScript {
 public:
  struct TrapPoints {
    float hold[3] = {};
    float kill[3] = {};
  };

  // With a name the script is loaded and, when it was read, page 1 shown.
  CCoachingScript(CoachingFramePort& frame, CoachingSideBarPort& sideBar, CoachingMediaPort& media,
                  const wchar_t* name);
  ~CCoachingScript();
  CCoachingScript(const CCoachingScript&) = delete;
  CCoachingScript& operator=(const CCoachingScript&) = delete;

  // 0 when read, else the open's error number (the lines are empty then).
  int Load(const wchar_t* name);
  // The same from text already in memory (the file's bytes).
  void LoadText(const std::string& bytes);

  static int ParseLine(const CString& line, CString* key, CString* value, unsigned* flags);
  static unsigned ParsePrefix(const CString& line, int* end);
  int FindKey(const wchar_t* key, CString* value, unsigned* flags) const;
  int FindPage(int n, unsigned* flags) const;
  unsigned GetConditions();
  // A line's prefix applies under the conditions; a page's prefix lets the page be shown.
  static bool LineApplies(unsigned flags, unsigned conditions);
  static bool PageApplies(unsigned flags, unsigned conditions);

  void ShowPage(int n);
  int GoToPage(int n);
  int NextPage() { return currentPage < 2147483647 ? GoToPage(currentPage + 1) : 0; }
  void Restart();
  void SelectTrap(int index, bool setFirst);
  void TakeHold();
  void OnSlider(int position);
  void SetHoldKillPoints();
  void Preview(int speed);
  void StartRelease();
  void Release();
  bool IsCurrentTrap(int trap);
  void PlayMedia(const CString& file);

  // The text of a trap choice: the trap's name, or "Trap 1" / "Trap 2".
  static CString TrapChoiceText(const CString& name, bool trapA);

  std::vector<CString> lines;
  int currentPage = 0;
  int pageFlags = 0;
  bool holding = false;
  bool preparing = false;
  int trapIndex = 0;
  int firstTrap = 0;
  float* recordTarget = nullptr;
  TrapPoints trapPoints[2];
  CString resourcePath;

 private:
  CoachingFramePort& m_frame;
  CoachingSideBarPort& m_sideBar;
  CoachingMediaPort& m_media;
  void ReadLines(CTextFile& text);
  void ActOnLine(const CString& key, const CString& value);
  // A picture's or sound's file: the resource path joined with the value, in the install
  // folder when the result is relative.
  CString ResourceFile(const CString& value);
};

// Decimal digits at the start of a value (after blanks); 0 when there are none.
int CoachingNumber(const CString& value);

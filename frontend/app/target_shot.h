// The unit's shots in the frame: the fields of the engine's shot records that the frame reads,
// and the port through which FrameCore's shot handling (target_shot.cpp) reaches the views and
// the unit beyond the target cycle's ports. CMainFrame implements it; native tests give a fake.
//
//   frame.OnEngineEvent(2, &record);   // WM_USER+22 with the evaluated record copied out
//   frame.ShowShotDisplay(0, nullptr); // the target's end: both shots against their clays
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

struct ShotInfo;
struct SimShotSlot;

// What the frame reads of a 460-byte shot record.
struct ShotFields {
  // A raw record (the spot the imager saw).
  int spotX = 0, spotY = 0, spotWidth = 0, spotHeight = 0;
  int head = 0;  // 1 or 2
  // An evaluated record: the clay it was judged against and the unit's result.
  int trap = 0;
  int resultCode = 0;  // 0: evaluated
  bool hit = false, nearHit = false;
  float patternRadius = 0, missDistance = 0;
  float gameValues[2] = {};
  float clayAtImpact[3] = {};  // the clay where the shot reached it (room, m)
};
ShotFields ReadShotFields(const SimShotSlot& record);

// Root messages of the shot handling.
enum ShotMessage : int {
  kReadyMessage = 452,
  kShotTitleMessage = 527,
  kUnitShotErrorMessage = 520,
  kShotResultMessage = 425,
};
// The text of message 520's second item for a unit result code (0 for codes that end nothing).
int UnitShotErrorDetail(int resultCode);

// The display flags ShowShotDisplay gives ProcessShot for one shot.
struct DisplayFlagsInput {
  int mode = 0;  // 0 the target's end, 1 after a shot, 2 a replayed shot
  bool clayHalo = true;
  bool replayOpen = false;
  int autoShotMode = 0;
  bool rifle = false;
  bool gameTarget = false;
  bool slotHit = false;  // the shot slot's hit word
};
unsigned ShotDisplayFlags(const DisplayFlagsInput& in);

class ShotViewPort {
 public:
  virtual ~ShotViewPort() = default;
  enum View { kMainView = 0, kSecondView = 1 };
  // ---- the unit ----
  // The unit told that its clay of the trap was hit: 0 or the engine's error.
  virtual int RegisterHit(int trap) = 0;
  // ---- the views ----
  // The main view's message band.
  virtual void ShowMainViewMessage(const CString& text) = 0;
  // The main and second views show their result panels again (overlay modes 1 and 2), also after
  // the result was hidden or the message cleared.
  virtual void ShowResultOverlays() = 0;
  // The main view's pane alone, its scene copied into the second view; or both panes side by
  // side at half the client width.
  virtual void ShowMainPaneAlone() = 0;
  virtual void ShowPanesSideBySide() = 0;
  virtual void SetMainView() = 0;
  // A view shows first-shot slot 0 or 1 against its clay: 0 or the engine's error; kill: the
  // view counted the clay broken.
  struct Shown {
    int error = -1;
    bool kill = false;
  };
  virtual Shown ProcessShot(int view, int slot, unsigned flags) = 0;
  // The first-shot slot's fields; false when the slot holds no shot.
  virtual bool ShotSlot(int slot, ShotFields* fields) = 0;
  // Title message 527 with its value; the camera along the pose the shot gave, or the one given
  // (six values: eye and look point).
  virtual void ShowShotTitle(int view, unsigned value) = 0;
  virtual void LookAtShot(int view, const double* pose) = 0;
  virtual void ShowResultText(int view, int slot, int message, unsigned flags) = 0;
  virtual void RepaintView(int view) = 0;
  // The view's record of the shot it processed last (target, stand, shot number, the engine's
  // evaluation, its own kill count); false when it holds none.
  virtual bool ViewShotInfo(int view, ShotInfo* info) = 0;
  // ---- sounds and status ----
  // The shot sound loaded into both views' engine bindings (a path of the install folder's
  // sounds, or a file name); a file already loaded is not read again.
  virtual void LoadShotSound(const CString& file) = 0;
  // Status-bar pane 12003 shows icon resource 296 (shot) or 297 (link).
  virtual void ShowStatusIcon(int resource) = 0;
};

// The shot sound of an announced shot, played on the engine's thread inside its event callback:
// an implementation never waits on the window thread. view: the main view's binding for the
// first shot, the second view's for later ones (ShotViewPort::View); nothing when no sound was
// loaded into it.
class ShotSoundPort {
 public:
  virtual ~ShotSoundPort() = default;
  virtual void PlayShotSound(int view) = 0;
};

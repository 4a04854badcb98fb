// TargetFinalPage: the decisions of the target creation final page (side-bar page 314): the
// working target taken up or completed, its direction as the slider's position, the launch mode
// and launch order boxes with the order's explanation, the delay of a followed launch, and
// Finish, which asks the engine about each launcher before the target enters the layout. The
// page's window (win/target_final_dialog) shows what these give; texts are messages of section
// "TargetCreationFinalDialog".
#pragma once
#include <vector>

#include "platform/core/cstring.h"

namespace designer {

class LayoutTarget;
class TrapEngineSource;
class World;

enum FinalPageText : int {
  kFinalRefusedText = 200,
  kFinalRefusedCaption = 201,
  kFinalFirstLauncher = 202,
  kFinalSecondLauncher = 203,
  kFinalNoNameText = 400,
  kFinalNoNameCaption = 401,
  kFinalIncompleteText = 402,
  kFinalOneLauncherMode = 452,
};

// One entry of a box: its message and the value it stands for.
struct BoxEntry {
  int message = 0;
  int value = 0;
};

class TargetFinalPage {
 public:
  explicit TargetFinalPage(World& world) : m_world(world) {}

  // The slider runs from 270 down to 0, then from 360 down to 271.
  static int PositionFromDirection(float direction);
  static float DirectionFromPosition(int position);
  // The launch orders a mode offers, and the explanation of a designator (0 for none).
  static std::vector<BoxEntry> OrderEntries(int mode);
  static int OrderExplanation(int mode, int designator);

  // Takes up the selection's current target: a copy of a layout target (which becomes the
  // World's edited target), else the current target completed.
  void Open();
  LayoutTarget* GetTarget() const { return m_working; }

  // ---- launch mode (box 1800) ----
  std::vector<BoxEntry> ModeEntries() const;
  int GetModeEntry() const;
  bool IsModeBoxEnabled() const;
  // A selection change of 1800 (entry from 0).
  void ModeChanged(int entry);
  bool IsDelayShown() const;
  CString GetDelayText() const;
  void SetDelayText(const CString& text);

  // ---- launch order (box 1139) ----
  // Empty until the first launch-mode change fills it.
  const std::vector<BoxEntry>& GetOrderEntries() const { return m_orderEntries; }
  // -1: no entry selected.
  int GetOrderEntry() const;
  int GetExplanation() const { return OrderExplanation(CurrentMode(), CurrentDesignator()); }
  void OrderChanged(int entry);

  // ---- name and direction ----
  void SetName(const CString& name);
  int GetPosition() const;
  // The slider moved: the direction follows, the view and the 3D preview show it.
  void SetPosition(int position);

  // ---- buttons ----
  // The side bar launches the working target; its answer.
  int Preview();
  // The pages to open next: back to the picker (312), cancel to the list (311).
  int Back();
  int Cancel();

  struct FinishResult {
    enum Kind { kNoName, kIncomplete, kRefused, kDone } kind = kNoName;
    // The launchers refused, as the box's item message (202, 203).
    std::vector<int> refused;
    LayoutTarget* added = nullptr;
  };
  // The target is added, or put in the place of the edited one, only when it has one stand and
  // one or two launchers (an undo may have taken one from the draft: kIncomplete, and the picker
  // takes it up again as Back does) and every launcher can serve it; the page's values stay
  // otherwise.
  FinishResult Finish(TrapEngineSource* engines);

 private:
  int CurrentMode() const;
  int CurrentDesignator() const;

  World& m_world;
  LayoutTarget* m_working = nullptr;
  std::vector<BoxEntry> m_orderEntries;
};

}  // namespace designer

// TargetPicker: the decisions of the target picker page (side-bar page 312), step 1 of making or
// changing a target: the stand and one or two launchers clicked on the canvas, the state texts of
// the three slots, and which of the working and starting targets survives Next or Cancel. The
// page's window (win/target_picker_dialog) hands it the clicks its catching window takes.
#pragma once

namespace designer {

class LayoutTarget;
class World;
class WorldObject;

// The state texts of section "LayoutDesign".
enum PickerText : int {
  kPickStandNone = 300,
  kPickChosen = 301,
  kPickFirstNone = 302,
  kPickSecondNone = 303,
  kPickSecondLeft = 304,
  kPickChangeButton = 311,
  kPickNoSecondGame = 312,
};

class TargetPicker {
 public:
  explicit TargetPicker(World& world) : m_world(world) {}

  // Takes up the selection's current target; a complete one is changed on a copy.
  void Open();
  // A click on the canvas at the view's cursor; false when it hit no stand or launcher.
  bool Pick();
  // The page to open next (314); the working target stays current.
  int Next();
  // The page to open next: 314 back to the starting target, 311 for a new target.
  int Cancel();

  // The texts of 1628, 1629 and 1630.
  int GetStandText() const { return m_standText; }
  int GetFirstText() const { return m_firstText; }
  int GetSecondText() const { return m_secondText; }
  bool CanGoNext() const;
  // An existing target is changed: 1001 reads message 311.
  bool IsChanging() const { return m_starting != nullptr; }
  LayoutTarget* GetWorking() const { return m_working; }

 private:
  void ChooseTrap(WorldObject* trap);
  void ChooseGame(WorldObject* game);

  World& m_world;
  LayoutTarget* m_working = nullptr;
  LayoutTarget* m_starting = nullptr;
  int m_standText = kPickStandNone;
  int m_firstText = kPickFirstNone;
  int m_secondText = kPickSecondNone;
};

}  // namespace designer

// World: the course designer's model of the layout being edited: its objects, its targets and
// their order, its options (shuffle, information text, background image, projection mode), the
// mapping between metres and the canvas's pixels, the rubber band, the selection and the undo
// history. It turns layout text into this model and back (layout_text.cpp). The canvas window
// (win/WorldWindow) draws it and hands it the mouse; objects' windows chain to that window.
//
// Coordinates are metres with the origin at the layout's centre, x to the right and y upwards;
// directions are bearings, clockwise from +y. The layout file keeps mathematical angles instead
// (ToLayoutAngle, FromLayoutAngle).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "data/target_round.h"
#include "designer/designer_ports.h"
#include "designer/layout_target.h"
#include "designer/selection.h"
#include "designer/world_object.h"
#include "foundation/controls/designer_geometry.h"
#include "platform/core/cstring.h"

class FileSystem;

namespace designer {

// The layout file's angle (counter-clockwise from +x) of a bearing, and back. 90 gives 360.
float ToLayoutAngle(float bearing);
float FromLayoutAngle(float angle);

// The display name of a layout file: the name after the last '\', without its extension, with
// every '-' a blank.
CString LayoutDisplayName(const CString& path);

// One stand, one or two launchers and at most three objects in all.
bool IsValidTargetComposition(const LayoutTarget& target);

// What an undo step restores when it is stepped to: the objects to select again (by number,
// from 1) and the code that they restore (308 the height slider's place, 309 the side view
// panel's), with its data.
struct UndoRestoreRecord {
  std::vector<std::int32_t> objects;
  std::optional<std::int32_t> code;
  std::optional<PlanPoint> data;
};

// The limits of the layout: least x, greatest y, greatest x, least y (whole metres).
struct LimitsRect {
  int leastX = 0;
  int greatestY = 0;
  int greatestX = 0;
  int leastY = 0;
};

// The part of the world shown, in metres: left/top is the top-left corner.
struct ViewRect {
  float left = -1.0F;
  float top = -1.0F;
  float width = -1.0F;
  float height = -1.0F;
};

// The lines that the items of game points and traps read. Until an item registers its hook, its
// lines are ignored when read.
struct LayoutLineHooks {
  // "#Game": a game point of the "#Game" line's rest and the texts of its "#Flight" and "Trap"
  // lines; none when invalid. An older point (empty trap text) is placed by its trap here.
  std::unique_ptr<WorldObject> (*readGame)(World& world, const CString& game, const CString& flight,
                                           const CString& trap) = nullptr;
  // "#Clay": the clay name and colour piece of a trap that the line names.
  void (*readClay)(WorldObject& trap, const CString& name, const CString& colour) = nullptr;
};

struct WorldServices {
  FileSystem& files;
  // The data folder's "CDLayouts" folder, without the closing '\'.
  CString layoutsFolder;
  DesignViewHost& view;
  SideBarPort& sideBar;
};

class World : public TargetRoundWorld {
 public:
  static constexpr int kUndoCap = 102;

  enum OpenMode : int { kOpenFile = 0, kOpenText = 1, kOpenEmpty = 2 };

  // Mode 0 opens the layout file at the path, 1 takes the text with the name, any other value
  // starts an empty layout. The opened layout is undo step 0.
  World(const WorldServices& services, const CString& nameOrPath, const CString& text, int mode);
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static void SetLineHooks(const LayoutLineHooks& hooks);
  static const LayoutLineHooks& GetLineHooks();

  // ---- windows -----------------------------------------------------------------------------
  // The canvas window was created (its steps 2 to 4): object windows are made through the port
  // from now on. True when the layout had an "#Anchor" line, whose warning the window shows.
  bool AttachWindows(WorldWindows* windows);
  // The canvas window is going: objects keep no window.
  void DetachWindows();
  WorldWindows* GetWindows() const { return m_windows; }
  DesignViewHost& GetView() const { return m_services.view; }
  SideBarPort& GetSideBar() const { return m_services.sideBar; }
  Selection& GetSelection() { return m_selection; }

  // ---- clearing ----------------------------------------------------------------------------
  void ClearAll();
  void ClearTrapsAndTargets();

  // ---- objects -----------------------------------------------------------------------------
  WorldObject* AddObject(std::unique_ptr<WorldObject> object, bool noUndo);
  // Removes the object from the list, the selection and the copied objects, destroys its window
  // and deletes it; records nothing.
  void RemoveObject(WorldObject* object);
  // Takes every object of the kind out of the list; the caller owns them.
  std::vector<std::unique_ptr<WorldObject>> DetachObjectsOfKind(int kind);
  std::vector<WorldObject*> ObjectsOfKind(int kind) const;
  const std::vector<std::unique_ptr<WorldObject>>& Objects() const { return m_objects; }
  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  WorldObject* GetObjectByNumber(int number) const;
  int GetObjectNumber(const WorldObject* object) const;
  int GetStandNumber(const WorldObject* stand) const;
  int GetTrapNumber(const WorldObject* trap) const;
  // The traps' count plus the position among the game points; 0 when absent.
  int GetGameTrapNumber(const WorldObject* game) const;
  // None outside 1 to the count.
  WorldObject* GetStand(int n) const;
  WorldObject* GetTrap(int n) const;
  WorldObject* GetGameByNumber(int n) const;
  // The first trap, stand or game point under the cursor, in list order; none elsewhere.
  WorldObject* FindObjectUnderCursor() const;

  // ---- targets -----------------------------------------------------------------------------
  LayoutTarget* AddTarget(std::unique_ptr<LayoutTarget> target, bool noUndo);
  bool HasTarget(const LayoutTarget* target) const;
  LayoutTarget* GetTarget(int number) const override;
  int GetTargetNumber(const LayoutTarget* target) const override;
  int GetTargetCount() const { return static_cast<int>(m_targets.size()); }
  std::vector<LayoutTarget*> GetTargets() const;
  std::vector<LayoutTarget*> TargetsReferencing(const WorldObject* object) const;
  // Kind 2: a game launcher in either slot; kind 1 otherwise.
  int CountTargetsOfKind(int kind) const;
  bool HasTrapTargets() const { return CountTargetsOfKind(1) > 0; }
  bool HasGameTargets() const { return CountTargetsOfKind(2) > 0; }
  // Refused (0) with a warning for the last target.
  int DeleteTarget(LayoutTarget* target, bool noUndo);
  // Refused (false) with a warning when every target would go.
  bool DeleteTargets(const std::vector<LayoutTarget*>& targets, bool noUndo);
  // 0-based positions; an undo step.
  bool SwapTargets(int i, int j);
  // Every entry of old in the order refers to the replacement, which takes old's place; old is
  // deleted; an undo step.
  void ReplaceTarget(LayoutTarget* old, std::unique_ptr<LayoutTarget> replacement);
  CTargetRoundList& GetTargetOrder() { return m_order; }
  const CTargetRoundList& GetTargetOrder() const { return m_order; }
  // The target pages' working targets, not in the layout: held here until Finish hands one to
  // AddTarget or ReplaceTarget (TakeDraft) or a page deletes it; the rest go with the World.
  LayoutTarget* HoldDraft(std::unique_ptr<LayoutTarget> draft);
  // None for a target that is not a draft (the layout's own targets are never given away).
  std::unique_ptr<LayoutTarget> TakeDraft(LayoutTarget* draft);
  // Deletes a draft, which stops being current or edited first; false for any other target.
  bool DeleteDraft(LayoutTarget* draft);
  bool IsDraft(const LayoutTarget* target) const;
  int GetDraftCount() const { return static_cast<int>(m_drafts.size()); }
  // An undo step rebuilds every object: the drafts' references, noted as object numbers before,
  // point to the rebuilt objects after it (none where the step has no such object).
  struct DraftReferences {
    const LayoutTarget* draft;
    std::array<int, 5> numbers;  // stand, trap 1, trap 2, game 1, game 2; 0 none
  };
  std::vector<DraftReferences> NoteDraftReferences() const;
  void ResolveDraftReferences(const std::vector<DraftReferences>& noted);
  // A removed object leaves the drafts too.
  void ForgetInDrafts(const WorldObject* object);
  // Every target that launches from the trap gets the game point instead (an older game point
  // placed by its trap).
  void RetargetLauncher(const WorldObject* trap, WorldObject* game);

  // ---- geometry ----------------------------------------------------------------------------
  LimitsRect GetLimitsRect() const;
  LimitsRect ObjectsExtent() const;
  bool IsWithinLimits(float x, float y) const;
  const ViewRect& GetViewRect() const { return m_view; }
  void SetViewRect(const ViewRect& view) { m_view = view; }
  float GetZoom() const { return m_zoom; }
  int GetPixelsPerMetre() const { return m_pixelsPerMetre; }
  float GetGridSpacing() const { return m_gridSpacing; }
  // The grid as the canvas paints it: the x of each vertical line, from the multiple of the
  // spacing nearest the view's left edge rightwards while inside the view, and the y of each
  // horizontal line from the top edge downwards. Counted, not stepped (far from the origin a
  // float no longer grows by the spacing), and never more than kMostGridLines of each.
  static constexpr int kMostGridLines = 8192;
  std::vector<float> GridXs() const;
  std::vector<float> GridYs() const;
  float Scale() const { return static_cast<float>(m_pixelsPerMetre) * m_zoom; }
  PlanPoint ClientToWorld(int x, int y) const;
  ClientPoint WorldToClient(float x, float y) const;
  float PixelsToWorld(float pixels) const { return pixels / Scale(); }
  int WorldToPixels(float length) const { return static_cast<int>(Scale() * length); }
  float ZoomScaled(float x) const { return x / (m_baseZoom / m_zoom); }
  float ZoomUnscaled(float x) const { return (m_baseZoom / m_zoom) * x; }
  bool IsInView(float x, float y) const;
  PlanPoint GetCursorWorldPoint() const;
  // WM_USER+1: the canvas window's rectangle for the area the design view offers (its right and
  // bottom as width and height).
  ClientRect OnLayoutArea(const ClientRect& area);
  void SetZoom(float zoom, float cx, float cy);
  bool IsZoomedIn() const { return m_zoomedIn != 0; }
  void SetZoomedIn(bool zoomedIn) { m_zoomedIn = zoomedIn ? 1 : 0; }

  // ---- the rubber band (the canvas window's mouse) ------------------------------------------
  void OnLButtonDown();
  void OnMouseMove();
  void OnLButtonUp();
  // The anchor and current point while a band is dragged.
  std::optional<ClientPoint> GetBandAnchor() const { return m_bandAnchor; }
  std::optional<ClientPoint> GetBandPoint() const { return m_bandPoint; }

  // ---- name, options, files ----------------------------------------------------------------
  const CString& GetLayoutName() const { return m_layoutName; }
  void SetLayoutName(const CString& name) { m_layoutName = name; }
  const CString& GetInfo() const { return m_info; }
  void SetInfo(const CString& info) { m_info = info; }
  void SetImagePath(const CString& path) { m_imagePath = path; }
  const std::optional<CString>& GetImagePath() const { return m_imagePath; }
  void ClearImagePath() { m_imagePath.reset(); }
  const std::optional<std::int32_t>& GetProjectionMode() const { return m_projection; }
  void SetProjectionMode(std::optional<std::int32_t> mode) { m_projection = mode; }
  bool HasAnchor() const { return m_anchor != 0; }
  // "<CDLayouts>\<name with '-' for blanks>.wdf".
  CString LayoutPathForName(const CString& name) const;
  CString GetLayoutPath() const { return LayoutPathForName(m_layoutName); }
  // The data folder's "CDLayouts" folder, without the closing '\'.
  const CString& GetLayoutsFolder() const { return m_services.layoutsFolder; }

  // ---- the layout text (layout_text.cpp) ---------------------------------------------------
  CString WriteLayout() const;
  // Adds the layout of a file (fromText false; UTF-8) or of the text to the current content.
  void ReadLayout(const CString& source, bool fromText);

  // ---- undo (undo_history.cpp) -------------------------------------------------------------
  void PushUndoState() override { PushUndoState(nullptr); }
  void PushUndoState(std::unique_ptr<UndoRestoreRecord> record);
  void Undo();
  void Redo();
  int GetUndoIndex() const { return m_undoIndex; }
  int GetUndoCount() const { return static_cast<int>(m_undoTexts.size()); }
  const CString& GetUndoText(int step) const { return m_undoTexts.at(static_cast<size_t>(step)); }
  LayoutTarget* GetEditedTarget() const { return m_editedTarget; }
  void SetEditedTarget(LayoutTarget* target) { m_editedTarget = target; }

 private:
  void Init();
  void NameFromPath(const CString& path);
  void DeleteTargetNow(LayoutTarget* target);
  void DestroyWindowOf(WorldObject& object);
  void StepTo(int step);
  void ReadGameLines(const CString& rest, std::vector<CString>& lines, size_t& next, int& games);
  void ReadClayLine(const CString& rest);
  // An object read from a layout text lies where the designer could have put it.
  void HoldWithinLimits(WorldObject& object) const;

  WorldServices m_services;
  WorldWindows* m_windows = nullptr;
  Selection m_selection;
  std::int32_t m_zoomedIn = 0;
  ViewRect m_view;
  CString m_layoutName;
  CString m_info;
  std::optional<CString> m_imagePath;
  std::vector<std::unique_ptr<WorldObject>> m_objects;
  std::vector<std::unique_ptr<LayoutTarget>> m_targets;
  CTargetRoundList m_order;
  LayoutTarget* m_editedTarget = nullptr;
  std::vector<std::unique_ptr<LayoutTarget>> m_drafts;
  std::int32_t m_anchor = 0;
  std::optional<std::int32_t> m_projection;
  float m_width = 500.0F;
  float m_depth = 500.0F;
  float m_zoom = 1.0F;
  std::int32_t m_pixelsPerMetre = 8;
  float m_baseZoom = 1.0F;
  float m_gridSpacing = 1.0F;
  std::optional<ClientPoint> m_bandAnchor;
  std::optional<ClientPoint> m_bandPoint;
  std::vector<CString> m_undoNames;
  std::vector<CString> m_undoTexts;
  std::vector<std::unique_ptr<UndoRestoreRecord>> m_undoRecords;
  std::int32_t m_undoIndex = -1;
};

}  // namespace designer

// LaserAdjustCore: the portable half of the laser adjustment dialog (CLaserAdjustDlg, win/). It
// keeps the unit's saved laser positions: the list's rows, the position being edited, the arrow
// buttons' nudges of each head's correction, the aims that make the lasers follow, and saving
// the list to "velkora.hpa". LaserAnchorAdjustCore is the dialog the user normally sees
// (CLaserAnchorAdjustDlg): one position per anchor point of an anchored layout, whose corrections
// go into the layout's ".custom" settings, or the single laser start position of the unit.
//
//   LaserAdjustCore core(app, view, engine, window, imperial);
//   core.Open();                          // WM_INITDIALOG: fill, select, enabled states
//   core.OnCommand(1010);                 // an arrow button (also each repeat of a held one)
//   core.OnSelectionChanged(row, 1);  core.OnRefusedSelection(row);   // list 1554, WM_USER+10
//   if (core.Ok()) EndDialog(1);
//
// Lengths are metres inside; the edits and texts are metres or inches.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/laser_positions.h"
#include "platform/core/cstring.h"

class CAppData;
class CWorldDefinition;
class GraphView;
class LayoutEngine;
struct AnchorEdit;

enum LaserAdjustControls : int {
  kLaserList = 1554,
  kLaserPositionGroup = 1577,
  kLaserName = 1378,
  kLaserSurface = 1568,
  kLaserOffset = 1433,
  kLaserOffsetUnit = 1560,
  kLaserDirection = 1138,
  kLaserHeight = 1434,
  kLaserHeightUnit = 1561,
  kLaserSurfaceText = 1564,
  kLaserDelete = 1019,
  kLaserDeleteAll = 1020,
  kLaserNew = 1002,
  kLaserApply = 1001,
  kLaserHead1Group = 1563,
  kLaserHead2Group = 1562,
  kLaserCentre1 = 1566,
  kLaserCentre2 = 1569,
  kLaserOneHeadText = 1510,
  kLaserAimBoth = 1576,
  // The anchor dialog's own controls.
  kLaserAnchorIntro = 1580,
  kLaserAnchorGroup = 1579,
  kLaserAnchorLabel = 1578,
  kLaserAnchorText1 = 1379,
  kLaserAnchorText2 = 1380,
  kLaserAnchorName = 1381,
  kLaserAnchorReset = 1122,
  kLaserAnchorAdvanced = 1001,
};

// One arrow button: its head, its step and its glyph.
struct LaserArrow {
  int id;
  int head;
  int a, b;  // the nudge along x and y
  bool large;
  wchar_t glyph;  // Wingdings
};
// The 16 arrow buttons, head 1 first.
const std::vector<LaserArrow>& LaserArrows();
// The buttons of a head's group, arrows and centre.
std::vector<int> LaserHeadControls(int head);

// Items 2 to 7 of the messages that describe a point (131, 132, 133).
struct LaserPointItems {
  CString offset;            // 2: the offset's absolute value, as a distance
  CString height;            // 3: as a distance
  int unitMessage = 50;      // 4: 50 metres, 70 inches
  int sideMessage = 151;     // 5: 150 left, 151 right, 153 along a side wall
  int surfaceMessage = 152;  // 6: 152, 153 for surface 1
  int angle = 0;             // 7
};

struct LaserRow {
  CString name;
  int surfaceMessage = 140;  // 140 + surface
  CString texts[3];          // messages 133, 131, 132 with the items
};

// What the dialog's window shows and does for the core.
class LaserAdjustWindow {
 public:
  virtual ~LaserAdjustWindow() = default;
  // Message n of section "LaserAdjust"; with the point's items set.
  virtual CString Text(int n) = 0;
  virtual CString PointText(int n, const LaserPointItems& items) = 0;
  virtual CString GetItemText(int id) = 0;
  virtual void SetItemText(int id, const CString& text) = 0;
  virtual void ShowItem(int id, bool shown) = 0;
  virtual void EnableItem(int id, bool enabled) = 0;
  // The edit's text selected and the focus on it.
  virtual void FocusItem(int id) = 0;
  // A drop list's entries (message, data) and the entry of the data chosen; its chosen data.
  virtual void FillDropList(int id, const std::vector<std::pair<CString, int>>& entries, int selectData) = 0;
  virtual void SelectDropData(int id, int data) = 0;
  virtual int DropData(int id) = 0;
  // List 1554.
  virtual void InsertRow(int row, const LaserRow& content) = 0;
  virtual void SetRow(int row, const LaserRow& content) = 0;
  virtual void DeleteRow(int row) = 0;
  virtual void ClearRows() = 0;
  virtual void SelectRow(int row, bool selected) = 0;
  // WM_USER+10 with the row.
  virtual void PostRefusal(int row) = 0;
  // A box of section "LaserAdjust" with item 1: MB_ICONEXCLAMATION (OK), or Yes/No with a
  // question icon (true for Yes).
  virtual void ShowMessage(int n) = 0;
  virtual bool AskYesNo(int n, const CString& item1) = 0;
  // The left mouse button is down at this moment (an arrow button is being held).
  virtual bool LeftButtonDown() = 0;
  // The full dialog run over this one (the anchor dialog's advanced button): its result.
  virtual int RunAdvanced() = 0;
};

class LaserAdjustCore {
 public:
  static constexpr int kRefuseEdit = -1;  // StoreEdits: a value that is not a number
  static constexpr int kHeld = 2, kNormal = 1;
  static constexpr std::uint16_t kHeldFlags = 0x101, kNormalFlags = 0x103;

  LaserAdjustCore(CAppData& app, GraphView& view, LayoutEngine& engine, LaserAdjustWindow& window, bool imperial);
  virtual ~LaserAdjustCore();
  LaserAdjustCore(const LaserAdjustCore&) = delete;
  LaserAdjustCore& operator=(const LaserAdjustCore&) = delete;

  // WM_INITDIALOG: the positions filled, the one-head group and the enabled states.
  void Open();
  // Control notifications and commands; true when handled.
  bool OnCommand(int id);
  void OnNameChanged();
  void OnSurfaceChanged();
  // A row became selected (count: the rows now selected).
  void OnSelectionChanged(int row, int selectedCount);
  // WM_USER+10.
  void OnRefusedSelection(int row);
  // OK: true to close with 1. Cancel stops the motion too.
  bool Ok();
  void Cancel();

  // Aims a head (1 or 2) at the current position: mode not positive with the button held
  // sends the held-button state.
  void AimHead(int head, int mode);
  void AimBoth(int mode);

  // The dialog's virtual steps.
  virtual void FillPositions();
  // 0: saved, the dialog may close; -1: it stays open (the failure was reported).
  virtual int SavePositions();
  // 0, an engine error number, or kRefuseEdit.
  virtual int StoreEdits(bool send);

  CLaserPositionList& Positions() { return m_positions; }
  CLaserPosition* Current() const { return m_current; }
  int CurrentRow() const { return m_currentRow; }
  int CurrentAngle() const { return m_angle; }
  int HeadCount();
  LaserRow RowOf(const CLaserPosition& position);
  LaserPointItems ItemsOf(int surface, double offset, double height, int angle) const;
  CString LengthText(double metres) const;  // "%0.2f", metres or inches

 protected:
  CAppData& m_app;
  GraphView& m_view;
  LayoutEngine& m_engine;
  LaserAdjustWindow& m_window;
  bool m_imperial;
  CLaserPositionList m_positions;
  CLaserPosition* m_current = nullptr;
  int m_currentRow = -1;
  int m_angle = 0;
  float m_centre[2][2] = {};
  int m_lastSurface = -1;
  int m_guard = 0;
  // Row i shows the position at m_rows[i].
  std::vector<CLaserPosition*> m_rows;

  void FillList();
  void AddRow(CLaserPosition* position);
  int RowOfPosition(const CLaserPosition* position) const;
  void NewPosition();
  void ShowPosition(int row);
  void FillDirections(int surface, double offset);
  void SetSurfaceText(int surface);
  void TakeCentre();
  virtual void UpdateEnabled();
  void Nudge(const LaserArrow& arrow);
  void DeletePosition();
  void DeleteAllPositions();
  bool ParseLength(const CString& text, double& metres) const;
};

// The anchor points dialog's pending anchor edits, read-only (none from the main frame).
class LaserAnchorAdjustCore : public LaserAdjustCore {
 public:
  LaserAnchorAdjustCore(CAppData& app, GraphView& view, LayoutEngine& engine, LaserAdjustWindow& window, bool imperial,
                        CWorldDefinition& layout, int mode, const std::vector<AnchorEdit>* pending);

  bool AnchorsVariant() const { return m_mode != 0; }
  const wchar_t* HelpPage() const { return AnchorsVariant() ? L"LaserAdjustAnchors" : L"LaserAdjustBasic"; }
  int CaptionMessage() const { return AnchorsVariant() ? 3 : 2; }
  int CurrentAnchor() const { return m_anchor; }

  void FillPositions() override;
  int SavePositions() override;
  int StoreEdits(bool) override { return 0; }  // the anchors' values are the anchor dialog's

  // The anchor drop list's choice, reset (1122) and advanced (1001); true when handled, with
  // close set to the dialog's result when it must end.
  bool OnAnchorCommand(int id, int& close);
  void ShowAnchor(int index);
  void ShowBasicPosition();
  // The anchor's offset (metres) and height as shown, the pending edits first.
  void AnchorPoint(int index, double& offset, double& height, int& wall) const;

 private:
  CWorldDefinition& m_layout;
  int m_mode;
  const std::vector<AnchorEdit>* m_pending;
  int m_anchor = -1;

  void ShowPointTexts(int surface, double offset, double height);
  void UpdateEnabled() override;
};

// Message 39300 of "LaserAdjust": the layout's settings file could not take the corrections.
inline constexpr int kLaserAnchorSaveFailedMessage = 39300;

// AnchorPointsCore: the portable half of the anchor points dialog (CAnchorPointsDlg, win/). It
// edits the anchor values of a layout (mode, shooter height, handicap, each anchor's wall,
// position and height) as pending edits, places the room stands from them through the engine's
// anchor computation, and on OK writes them into the layout's ".custom" settings.
//
//   AnchorPointsCore core(app, layout, engine, reports, imperial);
//   core.ModeEntries(); core.Rows();            // the controls' contents
//   core.EditWall(row, 0);  core.EditPosition(row, L"1.25");   // the list's cell editors
//   core.ApplyPreferredDistance(2.0);          // the preferred distance dialog's OK
//   if (core.Ok(mode, L"1.75", 16) == 1) core.ApplyChanges(layout);
//
// Lengths are metres inside; the texts are metres or inches.
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class CWorldDefinition;
class LayoutEngine;

enum AnchorPointsControls : int {
  kAnchorModeList = 1138,
  kAnchorGroup = 1366,
  kAnchorList = 1363,
  kAnchorTargetGroup = 1367,
  kAnchorTargetList = 1365,
  kAnchorStandGroup = 1368,
  kAnchorStandList = 1364,
  kAnchorShooterGroup = 1369,
  kAnchorHeightLabel = 1424,
  kAnchorHeightEdit = 1045,
  kAnchorHeightUnit = 1141,
  kAnchorHandicapLabel = 1379,
  kAnchorHandicapList = 1046,
  kAnchorReload = 1003,
  kAnchorPreferredGroup = 1370,
  kAnchorPreferredText = 1573,
  kAnchorPreferredButton = 1572,
  kAnchorLaserButton = 1574,
  kAnchorCellEdit = 1381,
  kAnchorCellList = 1002,
};

// The messages the core shows and the errors it reports.
class AnchorPointsReports {
 public:
  virtual ~AnchorPointsReports() = default;
  // Message n of section "AnchorPoints" in a box with an exclamation icon.
  virtual void ShowMessage(int n) = 0;
};

struct AnchorEdit {
  unsigned char flags = 0;  // 1 position, 2 height, 4 wall
  int index = 0;
  double position = 0;  // metres along the wall
  double height = 0;
  int wall = 0;
};

struct RoomStandEdit {
  unsigned flags = 0;  // 1 position, 2 distance
  int index = 0;
  double position = 0;  // metres
  double distance = 0;
};

// One row of the anchor list as shown.
struct AnchorRow {
  CString name;
  int wallMessage = 0;  // 138 front, 139 left (2), 137 right (3)
  CString position;
  CString height;  // empty unless the anchor shows one
};

// A row of the target-anchor list: a target placed from anchor points, and its room stand.
struct TargetAnchorRow {
  CString target;
  CString anchors;  // the anchor points' names, joined by ", "
  CString roomStand;
};

// A row of the room-stand list: the stand as last placed.
struct RoomStandRow {
  CString name;
  CString position;  // along the wall
  CString distance;  // from the wall
};

class AnchorPointsCore {
 public:
  enum Option { kStoredHeight = 1, kStoredHandicap = 2, kQuiet = 4 };
  static constexpr int kAllStands = -1;
  static constexpr int kTrapFlagsAll = 0x1803;
  static constexpr int kTrapFlagsOpening = 0x1003;
  static constexpr int kFirstYards = 16;
  static constexpr int kLastYards = 27;

  // Loads a layout file into a new layout as the reload does (load flag 2); null when it
  // cannot be loaded.
  using Loader = std::function<std::unique_ptr<CWorldDefinition>(const CString& path)>;

  AnchorPointsCore(CAppData& app, CWorldDefinition& layout, LayoutEngine& engine, AnchorPointsReports& reports,
                   bool imperial, Loader loader = nullptr);
  ~AnchorPointsCore();
  AnchorPointsCore(const AnchorPointsCore&) = delete;
  // The dialog opened: stands never placed for this room ("RoomDimensions" 0) are placed.
  void Open();
  AnchorPointsCore& operator=(const AnchorPointsCore&) = delete;

  // ---- what the controls show ----
  // The mode list's entries (message, value) and the index of the layout's mode (else value 1).
  std::vector<std::pair<int, int>> ModeEntries() const;
  int ModeSelection() const;
  // The handicap list holds 16 .. 27 yards; the index of the layout's distance, else 0.
  int HandicapSelection() const;
  CString ShooterHeightText() const;        // "%0.2f", metres or inches
  CString LengthText(double metres) const;  // "%0.3f", metres or inches
  // The rows of the anchor list; an anchor of unknown (negative) height gets one computed and
  // recorded as a pending edit.
  std::vector<AnchorRow> Rows();
  // The wall text's message of a row, its pending wall edit applied.
  int WallMessageOf(int row) const;
  // The lists the dialog keeps filled but never shows: the targets with anchor points, and the
  // room stands with their last placement (LengthText).
  std::vector<TargetAnchorRow> TargetAnchorRows() const;
  std::vector<RoomStandRow> RoomStandRows() const;
  // Message 210 (a preferred distance given) or 211, and its items: 1 the distance, 3 the
  // shooter's distance (or the one unknown anchor height), both as LengthText.
  int PreferredMessage() const;
  CString PreferredDistanceText() const;
  CString ShooterDistanceText() const;
  bool HasAnchors() const { return m_anchorCount > 0; }
  bool IsAmericanTrap() const;
  CWorldDefinition& Layout() { return *m_layout; }

  // ---- what the user changes ----
  // The values the controls hold (set by the dialog before each computation).
  void SetControls(double shooterHeightMetres, int yards) {
    m_controlHeight = shooterHeightMetres;
    m_controlYards = yards;
  }
  // A typed length in metres; false for a text that is not a number.
  bool ParseLength(const CString& text, double& metres) const;

  // A wall chosen for a row: true when kept (the stands placed), with the position's new text.
  bool EditWall(int row, int wall, CString& positionText);
  // A typed position or height: false when refused (not a number, or the stands cannot be
  // placed), with the text to show again.
  bool EditPosition(int row, const CString& text, CString& shown);
  bool EditHeight(int row, const CString& text, CString& shown);
  // The shooter height edit lost focus, or the handicap changed: the stands placed again quietly,
  // and reloaded when they cannot be. False for a height that is not a number.
  bool ShooterHeightChanged(const CString& text);
  void HandicapChanged(int yards);
  // Reload (1003): false when the height is out of range (104) or the file cannot be loaded.
  bool Reload(bool keepPreferred);
  // The preferred distance dialog's OK: every anchor's height from the distance, then the stands.
  int ApplyPreferredDistance(double metres);
  void KeepPreferredDistance(double metres) {
    m_preferred = metres;
    m_preferredSet = true;
  }

  // OK: 1 to close, 0 to stay open (a box said why).
  int Ok(int mode, const CString& heightText, int yards);
  // Writes the edits into the layout's ".custom" settings and reads them back.
  int ApplyChanges(CWorldDefinition& layout);

  // The stands placed from the anchors with the edits (mask bit n: stand n; edited 0 none, 1
  // position, 2 distance); 0 or the failure (kept results restored and reported).
  int ComputeRoomStands(int mask, int edited, int placementFlags, int options);

  const std::vector<AnchorEdit>& AnchorEdits() const { return m_anchorEdits; }
  const std::vector<RoomStandEdit>& StandEdits() const { return m_standEdits; }
  const std::vector<std::pair<float, float>>& StandResults() const { return m_standResults; }
  double HalfWidth() const { return m_halfWidth; }
  int Mode() const { return m_mode; }
  double StoredShooterHeight() const { return m_shooterHeight; }
  double StoredHandicap() const { return m_handicap; }
  bool PreferredSet() const { return m_preferredSet; }
  double Preferred() const { return m_preferred; }
  bool Reloaded() const { return m_own != nullptr; }

  void SetAnchorPosition(int index, double metres);
  void SetAnchorHeight(int index, double metres);
  void SetAnchorWall(int index, double wall);
  void SetStandPosition(int index, double metres);
  void SetStandDistance(int index, double metres);

 private:
  CAppData& m_app;
  CWorldDefinition* m_layout;
  std::unique_ptr<CWorldDefinition> m_own;
  LayoutEngine& m_engine;
  AnchorPointsReports& m_reports;
  bool m_imperial;
  Loader m_loader;
  double m_halfWidth;
  int m_anchorCount = 0;
  int m_mode = 0;
  double m_shooterHeight = 0;
  double m_handicap = 0;
  double m_preferred = 0;
  bool m_preferredSet = false;
  double m_controlHeight = 0;
  int m_controlYards = kFirstYards;
  std::vector<AnchorEdit> m_anchorEdits;
  std::vector<RoomStandEdit> m_standEdits;
  std::vector<std::pair<float, float>> m_standResults;

  AnchorEdit& AnchorEditFor(int index);
  RoomStandEdit& StandEditFor(int index);
  const AnchorEdit* FindAnchorEdit(int index) const;
  // The anchor's values with its pending edits: position (metres), height, wall.
  void CurrentAnchor(int index, double& position, double& height, int& wall) const;
  // The engine's height for an anchor of the list; false (reported) when it cannot give one.
  bool ComputeHeight(int index, double distance, double& height);
  void FillStandResults();
  bool HeightInRange(double metres) const;
};

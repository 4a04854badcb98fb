// CWorldDefinition: one loaded layout, that is one shooting ground: its stands (where the shooter
// stands), traps (where clays come from), targets (which trap or pair of traps the shooter
// meets at which stand), the rounds that order the targets, and the values that fit the ground
// to the user's room.
//
// The layout is one object of fixed tables with counts; entries beyond a count hold stale data
// and are never read. Sessions, views, the projector, score cards and dialogs read it through
// the queries below, every one of which is bounded: a number that came from a layout file
// (a target's stand or traps, a room stand's stand, a round's target) gives null outside its
// table instead of reaching past it.
//
// Trap disciplines that layout files do not spell out target by target (ATA singles, doubles
// and fixed targets, Olympic and universal trench, random doubles) are generated here from the
// layout's traps, angle table and order.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "data/anchor_request_block.h"
#include "data/layout_items.h"
#include "data/layout_services.h"
#include "data/random_source.h"
#include "data/target_round.h"
#include "foundation/app_platform.h"
#include "foundation/text_list.h"
#include "platform/core/cstring.h"

class CAppData;
class CLaserPosition;
class CLaserPositionList;

namespace layout {

constexpr int kNameSize = 120;
constexpr int kClayNameSize = 20;
constexpr int kAnchorIdsSize = 8;
constexpr int kAnchorIdCharacters = kAnchorIdsSize - 1;  // and the terminating zero

constexpr int kMaxStands = 100;
constexpr int kMaxTraps = 200;
constexpr int kMaxTrapImages = 10;
constexpr int kMaxObjects = 100;
constexpr int kMaxTargets = 100;
constexpr int kMaxPreviews = 100;
constexpr int kMaxAnchorPoints = 20;
constexpr int kMaxRoomStands = 20;
constexpr int kMaxRounds = 20;
constexpr int kMaxImages = 99;
constexpr int kAngleRows = 10;
constexpr int kAngleColumns = 15;
constexpr int kOrderSize = 25;
constexpr int kReleaseSize = 5;

// DisciplineFlags: the discipline and option bits of "#OPTIONS" and the layout's name.
enum DisciplineFlag : int {
  kOlympic = 0x2,
  kTrench = 0x4,
  kStar = 0x8,
  kAtaSingle = 0x10,
  kAtaDouble = 0x20,
  kAtaFixed = 0x40,
  kAtaSingle50 = 0x80,
  kWobble = 0x100,  // also "continental"
  kOlympic2013 = 0x200,
  kDoubles = 0x400,
  kSkeet = 0x1000,
  kDuckPond = 0x2000,
  kTestPlate = 0x4000,
  kGame = 0x8000,
  kTraining = 0x10000,
  kUseLibrary = 0x40000,
  kEditable = 0x80000,
  kObject = 0x100000,
  kShuffle = 0x200000,
  kUpload = 0x400000,
  kFov = 0x800000,
  kPopup = 0x1000000,
  kStatic = 0x2000000,
  kLight = 0x4000000,
  kUseImages = 0x10000000,
  kShare = 0x20000000,
  kRandom = 0x40000000,
  // Groups that other parts test.
  kAtaDisciplines = 0x1F0,
  kTrenchDisciplines = 0x206,
  kFiveTrapStands = 0x103F6,
};

// PlayOptions bits.
enum PlayOption : int {
  kAutoRelease = 0x1,
  kAdvance = 0x2,
  kPractical = 0x4,
  kContinental = 0x8,
  kStopClay = 0x10,
};

// Discipline options of "#DISCIPLINE".
enum DisciplineOption : int { kByTarget = 0x1, kSeparateTargets = 0x2 };

enum TargetKind : int { kSingle = 0, kSimultaneousPair = 1, kReportPair = 2, kFollowingPair = 3 };
enum TrapKind : int { kStandardTrap = 1, kRabbitTrap = 2, kNamedClayTrap = 0x1000 };

// The seven trap-discipline values ("sa=" ... "uh=").
enum DisciplineValue : int {
  kStandAngle = 0,
  kAngleRange,
  kDistance,
  kReferenceDistance,
  kReferenceHeight,
  kLowestHeight,
  kHighestHeight,
  kDisciplineValueCount
};

constexpr double kNoSetAngle = 99.0;
constexpr double kNoImageAngle = -10000.0;

// A layout's release delays as the configuration dialog sets them: the shortest delay up to its
// 10 s, the longest up to that plus the 10 s of the random window. A received layout's "#MINDELAY"
// and "#MAXDELAY" (and its settings' MinDelay and MaxDelay) are held to the same: the frame sleeps
// them on its window thread before every launch.
constexpr double kLongestMinimumDelay = 10;
constexpr double kLongestMaximumDelay = 20;

}  // namespace layout

struct LayoutStand {
  wchar_t name[layout::kNameSize];
  double x, y, z;    // metres
  double direction;  // degrees clockwise from north (+y), as the stand camera turns
  double factor;     // always 1.0
};

struct LayoutTrap {
  wchar_t name[layout::kNameSize];
  double x, y, z;    // metres
  double launch[3];  // the trap's throw as the engine's trap statement takes it
  double referenceDistance;
  double referenceHeight;
  double lowestHeight;
  double highestHeight;
  double angleRange;
  double extraValue;
  int kind;         // layout::TrapKind
  double setAngle;  // layout::kNoSetAngle: none
  double alternativeValue;
  int oscillates;
  wchar_t clayName[layout::kClayNameSize];
  int clayColour;  // 24-bit, -1 none
};

// An "#OBJECT" line: the first letter of its kind word and its position (metres).
struct LayoutObject {
  wchar_t kind = 0;
  double position[3] = {};
};

struct LayoutTrapImage {
  wchar_t fileName[layout::kNameSize];
  int firstValue;
  double secondValue;
  int thirdValue;
  int trapMask;  // bit n - 1 for trap n
};

struct LayoutTarget {
  wchar_t name[layout::kNameSize];
  int stand;       // from 1
  int firstTrap;   // from 1
  int secondTrap;  // 0 for a single
  int markedTrap;  // one of the two traps; 0 or -1 for none
  int kind;        // layout::TargetKind
  // Degrees clockwise from north (+y), as the stand camera turns.
  double viewAngle;
  wchar_t anchorIds[layout::kAnchorIdsSize];
  int roomStandId;  // character code
  double pairDelay;
  double pairDelaySpread;
  int firstClayColour, secondClayColour;  // 24-bit, -1 none
};

struct LayoutRoomStand {
  wchar_t name[layout::kNameSize];
  int id;  // character code
  double position;
  double distance;
  int standNumber;
  wchar_t anchorIds[layout::kAnchorIdsSize];
  double layoutPosition;  // position and distance as the layout file gives them
  double layoutDistance;
};

struct LayoutImage {
  int nameIndex;  // entry of the image name list; -1 for no image
  double angle;   // layout::kNoImageAngle: none
  int rect[4];
  float values[3];
  std::int16_t shorts[2];
};

// What GetImage gives besides the file name.
struct LayoutImageInfo {
  double angle = layout::kNoImageAngle;
  int flags = 0;  // bit 0: the angle lies within -360..360; bit 1: both 16-bit values are non-zero
  int rect[4] = {};
  float values[3] = {};
  std::int16_t shorts[2] = {};
};

struct LayoutExtentPoint {
  std::int16_t x, y, value;
};

// One anchor point of a layout: a point on a wall of the room that the lasers and the room
// stands are lined up with.
class CAnchorPoint {
 public:
  CString name;
  int id = 0;             // one character
  double first[3] = {};   // room position used when LaserStartingPosition is 1
  double second[3] = {};  // room position used for any other LaserStartingPosition
  double position = 0;    // along its wall, as a fraction of the usable wall half width
  double height = 0;      // metres; negative: computed by the engine from its absolute value
  int wall = 0;           // 0 front, 2 side wall at negative positions, 3 at positive ones
  int stand = 0;          // the trap stand the anchor is used from
  bool extended = false;  // its line had more than six fields: it shows a height
  // The values of the layout file, which saved room values can be reset to.
  double layoutPosition = 0;
  double layoutHeight = 0;
  int layoutWall = 0;

  // The coordinate set that the setting LaserStartingPosition chooses, as floats.
  void GetPosition(int laserStartingPosition, float out[3]) const;
};

// A room stand's placement: the block that placed it, with the stand's id and both results.
struct LayoutLaunchBlock {
  std::unique_ptr<CAnchorRequestBlock> block;
  int roomStandId = 0;
  float results[2] = {};
};

class CWorldDefinition : public TargetRuleLookup {
 public:
  // The configuration object gives the folders, the room's settings, the root texts and the
  // message boxes; it must outlive the layout.
  explicit CWorldDefinition(CAppData& settings);
  ~CWorldDefinition() override;
  CWorldDefinition(const CWorldDefinition&) = delete;
  CWorldDefinition& operator=(const CWorldDefinition&) = delete;

  // The reader's hooks: every line of a layout file before it is parsed (a non-zero result
  // takes the line away from the parser), and every line that is not a comment after it. The
  // reader passes 0 as context.
  virtual int FilterLine(const wchar_t* line, int context);
  virtual int AfterLine(const wchar_t* line, int context);

  // The random numbers of the generators (0..32767); the process generator unless a test sets
  // its own. The factory that makes the items of "#GAME", "#FLIGHT", "#HITZONE" and "#DRAW"
  // lines; the plain records unless a part sets its own. Both must outlive the layout.
  void SetRandomSource(RandomSource& random) { m_random = &random; }
  void SetItemFactory(LayoutItemFactory& factory) { m_items = &factory; }
  // The ".custom" files and the layouts' message files; the process's defaults unless set.
  void SetProfileFiles(ProfileFileStore& store) { m_profiles = &store; }
  void SetLayoutTexts(LayoutTexts& texts) { m_texts = &texts; }
  LayoutItemFactory& ItemFactory() const { return *m_items; }
  CAppData& Settings() const { return *m_settings; }

  // ---- queries (numbers from 1 unless said) --------------------------------------------
  int GetStandCount() const { return m_standCount; }
  int GetTrapCount() const { return m_trapCount; }
  int GetTrapImageCount() const { return m_trapImageCount; }
  int GetTargetCount() const { return m_targetCount; }
  int GetPreviewCount() const { return m_previewCount; }
  int GetAnchorPointCount() const { return m_anchorPointCount; }
  int GetRoomStandCount() const { return m_roomStandCount; }
  int GetRoundCount() const { return m_roundCount; }

  // Target n; 0 also gives target 1; null outside 0..target count.
  LayoutTarget* GetTarget(int n);
  const LayoutTarget* GetTarget(int n) const;
  // Trap n, or null outside 1..trap count.
  LayoutTrap* GetTrap(int n);
  const LayoutTrap* GetTrap(int n) const;
  // Stand n, or null outside 1..stand count.
  const LayoutStand* GetStand(int n) const;
  LayoutStand* GetStand(int n);
  // The stand of target n, or null when the target or its stand does not exist.
  const LayoutStand* GetTargetStand(int target) const;
  const LayoutTarget* GetPreview(int n) const;
  const LayoutTrapImage* GetTrapImage(int index) const;  // from 0
  LayoutRoomStand* GetRoomStand(int index);              // from 0
  const LayoutRoomStand* GetRoomStand(int index) const;
  CAnchorPoint* GetAnchorPoint(int index);  // from 0, within the anchor count
  const CAnchorPoint* GetAnchorPoint(int index) const;

  // Round n (0..19): when slot n is empty, a round of the targets 1..target count is made and
  // kept in slot n (the round count stays); beyond the round count that round is filled again,
  // as the same object, when the target count changed. Null outside 0..19.
  CTargetRound* GetSquadOrder(int n);
  // Entries of round n, or the target count when there is none.
  int GetSquadOrderLength(int n) const;
  // Shots of round n: 1 for a single, 2 for a pair (a second trap); over all targets when the
  // round is empty or missing. Entries that name no target count nothing.
  int CountShotsInSquadOrder(int n) const;

  // The first game rule for the target (rules for target 0 or below serve every target) and
  // trap; null when target lies outside 1..target count, trap is below 1 or there is none.
  // count, when given, receives the number of rules.
  GameRule* FindScoringRule(int target, int trap, int* count) const;
  GameRule* FindScoringRule(int target, int trap) const override { return FindScoringRule(target, trap, nullptr); }
  int GetTargetTrapA(int target) const override;
  bool HasScoringRules() const { return !m_gameRules.empty(); }
  int CountWildcardScoringRules() const;
  int CountUnsetScoringRules() const;
  int GetScoringRuleCount() const { return static_cast<int>(m_gameRules.size()); }
  GameRule* GetScoringRule(int index) const;  // from 0

  // Image n (1..99): its file name (null when none), the rest in info; null and an empty info
  // for other n.
  const CString* GetImage(int n, LayoutImageInfo* info) const;
  // The first trap image whose mask holds trap n (1..32), or null.
  const LayoutTrapImage* FindHitZone(int trap) const;
  // The first "#OBJECT" of the kind letter, or null.
  const LayoutObject* FindObject(wchar_t kind) const;
  // The trap is a rabbit: its kind is 2, or a named clay exactly "Rabbit".
  bool IsRabbitTarget(int trap) const;
  // The trap exists and its three launch values are 0.
  bool TrapHasFixedDirection(int trap) const;
  bool IsCdLayout() const;

  // Room stand launch blocks (from 0), or null.
  CAnchorRequestBlock* GetRound(int index) const;
  int GetLaunchBlockCount() const { return static_cast<int>(m_launchBlocks.size()); }
  // Index of the launch block of a room stand id, with its two results; -1 when none.
  int FindRoomStand(int id, float results[2]) const;
  // The room stand of target index (from 0), or null; null while anchor mode is off.
  const LayoutRoomStand* FindRoomStandForStand(int targetIndex) const;
  int FindRoomStandIndex(int targetIndex) const;
  // The anchor point with that id, or null.
  CAnchorPoint* FindAnchorPoint(int id) const;

  HitZoneItem* FindHitZoneByName(const wchar_t* name) const;
  // The first announcement that covers the target, or null.
  const CAnnouncementItem* FindAnnouncement(int target) const;
  LayoutPanel* GetDrawItem(int index) const;  // from 0
  int CountDrawItems() const { return static_cast<int>(m_drawItems.size()); }
  GameFlightItem* GetFlight(int index) const;  // from 0
  int CountFlights() const { return static_cast<int>(m_flights.size()); }
  HitZoneItem* GetHitZoneItem(int index) const;  // from 0
  int CountHitZoneItems() const { return static_cast<int>(m_hitZones.size()); }
  int CountAnnouncements() const { return static_cast<int>(m_announcements.size()); }

  // The layout's views for the stand list of the side panel: layouts define none.
  int GetViewCount() const { return 0; }

  // ---- values -------------------------------------------------------------------------
  int DisciplineFlags() const { return m_disciplineFlags; }
  int PlayOptions() const { return m_playOptions; }
  double GetDisciplineValue(int which) const;  // layout::DisciplineValue
  int GetSimulatorAngle() const { return m_simulatorAngle; }
  // The test plate's position, metres back from the far end of its 60 m range.
  double GetPlatePosition() const { return m_platePosition; }
  double GetMinimumDelay() const { return m_minimumDelay; }
  double GetMaximumDelay() const { return m_maximumDelay; }
  int GetAnchorMode() const { return m_anchorMode; }
  int GetPlacementResult() const { return m_placementResult; }
  int GetTrapStandDistance() const { return m_trapStandDistance; }
  int GetTrenchTable() const { return m_trenchTable; }
  bool NoMarkedTrap() const { return m_noMarkedTrap != 0; }
  int GetChangeFlags() const { return m_changeFlags; }
  int GetGunType() const { return m_gunType; }
  int GetOlympicAngleRows() const { return m_olympicAngleRows; }
  int GetTrenchAngleRows() const { return m_trenchAngleRows; }
  // Angle table cell (row 0..9, column 0..14); 0 outside.
  double GetAngle(int row, int column) const;
  int GetOrder(int index) const;            // 0..24; 0 outside
  int GetRelease(int index) const;          // 0..4; 0 outside
  int GetLayoutViewAngle(int index) const;  // from 0; 0 outside the target table
  const LayoutExtentPoint* GetExtentPath() const { return m_extentPath; }
  const int* GetLimits() const { return m_limits; }
  int GetScoringValue(int i) const { return i >= 0 && i < 4 ? m_scoring[i] : 0; }
  int GetSquaddingValue(int i) const { return i >= 0 && i < 3 ? m_squadding[i] : 0; }
  int GetProjectionValue(int i) const { return i >= 0 && i < 3 ? m_projection[i] : 0; }
  double GetAnchorShooterHeight() const { return m_anchorShooterHeight; }
  double GetAnchorHandicap() const { return m_anchorHandicap; }
  int GetLastLineKind() const { return m_lastLineKind; }
  int GetDisciplineOptions() const { return m_disciplineOptions; }

  const CString& GetInfoText() const { return m_infoText; }
  const CString& GetSecondInfoText() const { return m_secondInfoText; }
  const CString& GetPath() const { return m_path; }
  const CString& GetLayoutName() const { return m_layoutName; }
  const CString& GetTitle() const { return m_title; }
  const CString& GetCaption() const { return m_caption; }
  const CString& GetDiscipline() const { return m_discipline; }
  const CString& GetCustomSettingsPath() const { return m_customSettingsPath; }
  const CTextList& GetImageNames() const { return m_imageNames; }

  // ---- building a layout (the reader, the settings, tests) --------------------------------
  // The next entry of a table, zeroed (a trap as a new trap line makes it), counted; null when
  // the table is full.
  LayoutStand* AddStand();
  // The stand count becomes n, held to 1..100: new stands are zeroed, and targets are added
  // (zeroed) until there are at least n.
  void SetStandCount(int n);
  LayoutTrap* AddTrap();
  LayoutTarget* AddTarget();
  LayoutTarget* AddPreview();
  LayoutTrapImage* AddTrapImage();
  LayoutRoomStand* AddRoomStand();
  CAnchorPoint* AddAnchorPoint();
  // A round with a name is appended while fewer than 20 exist (false otherwise); a round without
  // one replaces round 0. Rounds without targets are not kept (false).
  bool AddRound(std::unique_ptr<CTargetRound> round);
  void AddGameRule(std::unique_ptr<GameRule> rule);
  void AddFlight(std::unique_ptr<GameFlightItem> flight);
  void AddHitZone(std::unique_ptr<HitZoneItem> zone);
  void AddDrawItem(std::unique_ptr<LayoutPanel> item);
  void AddAnnouncement(std::unique_ptr<CAnnouncementItem> item);
  void AddLaunchBlock(std::unique_ptr<CAnchorRequestBlock> block, int roomStandId, const float results[2]);
  void FreeLaunchBlocks() { m_launchBlocks.clear(); }
  // Image n (1..99) takes a file name of the image name list and its values; false outside.
  bool SetImage(int n, const CString& fileName, const LayoutImageInfo& info);

  void SetDisciplineFlags(int flags) { m_disciplineFlags = flags; }
  void SetPlayOptions(int options) { m_playOptions = options; }
  // The "#SQUADDING" values: mode, count, rounds.
  void SetSquadding(int mode, int count, int rounds) {
    m_squadding[0] = mode;
    m_squadding[1] = count;
    m_squadding[2] = rounds;
  }
  // The "#SCORING" values: points of the first clay, the second, both, and the score message.
  void SetScoring(int first, int second, int both, int message) {
    m_scoring[0] = first;
    m_scoring[1] = second;
    m_scoring[2] = both;
    m_scoring[3] = message;
  }
  void SetDisciplineValue(int which, double value);
  void SetAngle(int row, int column, double value);  // ignored outside the table
  void SetOrder(int index, int value);               // ignored outside 0..24
  void SetRelease(int index, int value);             // ignored outside 0..4
  void SetSimulatorAngle(int angle) { m_simulatorAngle = angle; }
  void SetPlatePosition(double position) { m_platePosition = position; }
  void SetGunType(int type) { m_gunType = type; }
  // Held to 0..kLongestMinimumDelay and 0..kLongestMaximumDelay.
  void SetDelays(double minimum, double maximum);
  void SetAnchorMode(int mode) { m_anchorMode = mode; }
  void SetPlacementResult(int result) { m_placementResult = result; }
  void SetAnchorValues(double shooterHeight, double handicap) {
    m_anchorShooterHeight = shooterHeight;
    m_anchorHandicap = handicap;
  }
  void SetPath(const CString& path) { m_path = path; }
  void SetLayoutName(const CString& name) { m_layoutName = name; }
  void SetTitle(const CString& title) { m_title = title; }

  // The layout's file: its path, its name (the file name without folder and without ".wdf" or
  // ".wdf.comp"), its title (the name) and its ".custom" settings file in the data folder
  // ("CDLayouts\" for layouts of that folder).
  void SetPathAndNames(const CString& path);
  void SetCustomSettingsPath(const CString& path) { m_customSettingsPath = path; }

  // ---- reading a layout file --------------------------------------------------------------
  // Reads a layout file (or, with kLoadText, the layout's text itself) into this layout:
  // kLoadOk when read and completed, kLoadOldVersion when its version is below 3 (the tables as
  // read, nothing completed), kLoadNoFile when the file cannot be opened (a box shows the path).
  enum LoadFlag : int {
    kLoadTiltMessage = 0x1,   // a changed tilt angle is announced at the head of the second info
    kLoadKeepTilt = 0x2,      // the room's TiltAngle is left alone
    kLoadReportErrors = 0x4,  // lines that cannot be read are reported in boxes
    kLoadCustom = 0x8,        // the ".custom" settings are applied
    kLoadText = 0x10,         // the argument is the text; path and names stay as they are
  };
  enum LoadResult : int { kLoadOk = 0, kLoadOldVersion = 1, kLoadNoFile = 2 };
  int Load(const wchar_t* pathOrText, int flags);

  // ---- the ".custom" settings (section null: "VelkoraSystem") ----------------------------
  // At most 200 characters, or the fallback when the key is missing.
  CString ReadSetting(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) const;
  // The value when present and not empty, else the fallback.
  int ReadSettingInt(const wchar_t* section, const wchar_t* key, int fallback) const;
  double ReadSettingDouble(const wchar_t* section, const wchar_t* key, double fallback) const;
  // The four integers of "%d,%d,%d,%d"; all 0 when missing or fewer than four.
  void ReadSettingRect(const wchar_t* section, const wchar_t* key, int rect[4]) const;
  // False when the file cannot be written.
  bool WriteSettingText(const wchar_t* section, const wchar_t* key, const wchar_t* value);
  bool WriteSettingInt(const wchar_t* section, const wchar_t* key, int value);
  bool WriteSettingDouble(const wchar_t* section, const wchar_t* key, double value);
  bool WriteSettingRect(const wchar_t* section, const wchar_t* key, const int rect[4]);
  // Removes the key.
  bool WriteSetting(const wchar_t* section, const wchar_t* key);

  // Layout values kept per layout.
  void LoadDelays();
  void SaveDelays(double minimum, double maximum);
  // The simulator angle := SimAngle when present; returns it.
  int LoadSimAngle();
  void SaveSimAngle(int angle);
  int LoadLaserStart() const;
  // A negative value writes the setting LaserStartingPosition.
  void SaveLaserStart(int value);
  // Target index's (from 0) view angle := ViewAngle_<index + 1> of the section, by default the
  // layout's view angle of the target; returns it (0 for an index outside the targets).
  int LoadViewAngle(int index, const wchar_t* section);
  void SaveViewAngle(int n, const wchar_t* section, int value);
  bool ReadRoomDimensions() const;
  // Item n + 1 of the blank-separated Precision list as two integers a and b: pair (a, b) and
  // b * 65536 + (a & 0xFFFF); (0, 0) and 0 when it is not exactly two integers.
  int GetPrecision(int n, int pair[2]) const;

  // Room settings. LoadRoomSettings returns the anchor mode; a non-zero flag argument shows
  // root message 543 when the room has been measured again since the anchors were set up.
  int LoadRoomSettings(int flags);
  void SaveAnchorSettings(int mode, double shooterHeight, double handicap);
  // Discards the saved room values and puts the layout's own back.
  void SaveRoomSettings();
  void SetRoomStandValues(int index, double value1, double value2, double distance);
  int CountActiveAnchorPoints() const;
  // The four adjustment values of HeadAdjustment_<anchor index>.<serial>: -2 for an index that
  // is no anchor point, 1 when the key is missing or empty, -1 when it holds fewer than four
  // values, 0 when read. Fill bit 0: the position also takes the anchor's name, wall, place on
  // the wall and height (the setting ShooterHeight when the anchor has none).
  int LoadHeadAdjustment(int anchorIndex, std::uint32_t serial, CLaserPosition& position, int fill) const;
  // False when the index is no anchor point or the settings file could not be written.
  bool SaveHeadAdjustment(int anchorIndex, std::uint32_t serial, const CLaserPosition& position);
  // With anchor mode on: the anchor points' saved positions for the unit, appended.
  void LoadLaserPositions(std::uint32_t serial, CLaserPositionList& list) const;

  // Room stands placed from the anchor points. The anchor's height (negative: unknown) computed
  // by the engine; error receives the engine's number (or kBadStation).
  float ComputeAnchorHeight(LayoutEngine& engine, const CAnchorPoint& anchor, double shooterHeight, int yards,
                            double distance, int* error) const;
  // Places the room stands; a positive height first sets every anchor's height to be computed
  // from it. A failure is reported once, kept as the placement result, and turns anchor mode
  // off (and "0" into AnchorMode).
  void GetRoomStandPosition(LayoutEngine& engine, double height);
  // After the system configuration: when the room was measured again since the layout's room
  // values were saved ("RoomDimensions", default 1, against the configuration's
  // DimensionChanges) or the laser starting position changed, the room values go back to the
  // layout's own, the room stands are placed again at the preferred distance from the wall
  // (with active anchor points "PreferredDistanceFromWall", else 5 m), and the measure and the
  // starting position are written. Without an engine (the unit is not open) the stands are placed
  // when a target first needs them. A layout without room stands is left alone. True when the
  // layout's room settings were rewritten.
  bool ApplyRoomConfiguration(LayoutEngine* engine, bool laserStartChanged);
  // The launch blocks, placed first when anchor mode is on and nothing is placed or failed yet;
  // 0 when anchor mode is off or a placement failed.
  int CountRoomStands(LayoutEngine& engine);

  // ---- texts -----------------------------------------------------------------------------
  // Text n of the layout message file of a file name (default: this layout's name), from the
  // section of the program's language (and "_" + kind when a kind is given); false, out
  // unchanged, when there is none.
  bool GetLayoutText(int n, CString& out, const wchar_t* fileName, const wchar_t* kind) const;
  // Text 3 of that message file, else the name with its first letter in upper case and every
  // "-" a blank.
  void GetLayoutDisplayName(CString& out, const wchar_t* fileName) const;
  CString GetDisplayName() const;
  // Rewrites the seven trap-discipline setting lines of the data folder's copy of the layout
  // file (nothing else changes; the old file is kept as ".bak"). False, with the file as it
  // was, when anything fails or the layout file is empty.
  bool RewriteLayoutSettings(double sa, double ta, double td, double id, double ih, double lh, double uh);

  // Message number of section "WdfErrors" in a box captioned with the layout's name: item 1 the
  // line (or "-" below 1), item 2 the text (or "<in memory layout>").
  void ReportError(void* owner, int number, int line, const wchar_t* text) const;

  // ---- setters used outside the reader ---------------------------------------------------
  // Every following pair becomes a report pair; when any changed, root message 563 is shown in
  // an information box captioned with the layout's name.
  void ResetDisabledTargets();
  // For trench layouts only: target i's first trap := low 16 bits of pairs[i], second trap :=
  // high 16 bits, for the first min(count, target count) targets.
  void SetTargetTraps(const int* pairs, int count);

  // ---- the trap disciplines --------------------------------------------------------------
  // The five trap stands on a circle of yards around the trap.
  void BuildTrapStands(int yards);
  void BuildAmericanFixedTargets(int yards);
  void BuildAmericanTargets(int yards, int perStandCount, int markedTrap);
  void BuildAmericanDoubleTargets(int yards);
  // 25 targets of an Olympic or universal trench table (1..10). Each target's trap goes to out
  // (capacity entries at most; out may be null). False, with nothing changed, for a table
  // outside 1..10 or a trap that the layout does not have.
  bool BuildOlympicTrapTargets(int table, bool noMark, int* out, int capacity);
  bool BuildUniversalTrenchTargets(int table, bool noMark, int* out, int capacity);
  // Random doubles over the layout's targets; each target's pair (first trap, second trap x
  // 65536) goes to out. False, with nothing changed, when the layout has fewer than 3 traps.
  bool BuildRandomTrapTargets(int* out, int capacity);
  // The trap stand for yards and stand: for ATA layouts the generated stand 1..5 (false for
  // other stands), otherwise a copy of the layout's stand (false when there is none).
  bool GetTrapStandPosition(int yards, int stand, LayoutStand* out) const;

 private:
  struct LoadState;
  void ResetForLoad();
  void ReadLine(const CString& line, LoadState& state);
  bool ReadKeywordLine(const CString& line, LoadState& state);
  void ReadTrapLine(const std::vector<CString>& fields);
  void ReadTargetLine(const std::vector<CString>& fields, LayoutTarget& target, bool preview);
  void ReadObjectLine(const std::vector<CString>& fields);
  void ReadAnchorLine(const std::vector<CString>& fields);
  bool ReadRoomStandLine(const std::vector<CString>& fields, LoadState& state);
  void ReadImageLine(const std::vector<CString>& fields);
  void ReadInfoLine(const CString& line);
  void SetLimits(const std::vector<CString>& fields);
  void CompleteLayout(LoadState& state);
  void DropRoundEntriesOutsideTargets(LoadState& state);
  void ReportLoadError(const LoadState& state, int number, int line, const wchar_t* text = nullptr) const;

  AppPlatform& Platform() const;
  CString RootMessage(unsigned n, const std::vector<CString>& items) const;
  void NameGeneratedTarget(LayoutTarget& target, unsigned message, const std::vector<CString>& items) const;
  void PlaceGeneratedStand(int yards, int stand, LayoutStand& out) const;
  bool BuildTrenchTargets(int table, bool noMark, int* out, int capacity, bool olympic);
  void SetRound0(std::unique_ptr<CTargetRound> round);
  // Round n takes the targets of round, in the object already there (the frame and the sessions
  // hold it) or in a new one when there is none; not counted as made by GetSquadOrder.
  void FillRound(int n, CTargetRound round);

  ProfileFile& Custom() const;
  CString MessageFilePath(const wchar_t* fileName) const;
  void StopPlacement(LayoutEngine& engine, int result, const wchar_t* name);

  CAppData* m_settings;
  RandomSource* m_random;
  LayoutItemFactory* m_items;
  ProfileFileStore* m_profiles;
  LayoutTexts* m_texts;

  int m_standCount = 0;
  int m_trapCount = 0;
  int m_trapImageCount = 0;
  int m_targetCount = 0;
  int m_previewCount = 0;
  int m_anchorPointCount = 0;
  int m_roomStandCount = 0;
  int m_roundCount = 0;
  int m_trapStandDistance = 0;
  int m_trenchTable = 0;
  std::uint8_t m_noMarkedTrap = 0;
  int m_changeFlags = 0;
  int m_gunType = 0;
  int m_olympicAngleRows = 0;
  int m_trenchAngleRows = 0;
  int m_simulatorAngle = 0;
  double m_platePosition = 0;
  double m_minimumDelay = 0;
  double m_maximumDelay = 0;
  int m_anchorMode = 0;
  int m_placementResult = 0;
  double m_disciplineValues[layout::kDisciplineValueCount] = {};
  LayoutExtentPoint m_extentPath[9] = {};
  LayoutStand m_stands[layout::kMaxStands] = {};
  int m_layoutViewAngles[layout::kMaxTargets] = {};
  LayoutTrap m_traps[layout::kMaxTraps] = {};
  LayoutTrapImage m_trapImages[layout::kMaxTrapImages] = {};
  std::vector<LayoutObject> m_objects;
  LayoutTarget m_targets[layout::kMaxTargets] = {};
  LayoutTarget m_previews[layout::kMaxPreviews] = {};
  double m_angles[layout::kAngleRows][layout::kAngleColumns] = {};
  int m_order[layout::kOrderSize] = {};
  int m_release[layout::kReleaseSize] = {};
  std::vector<std::unique_ptr<CAnchorPoint>> m_anchorPoints;
  LayoutRoomStand m_roomStands[layout::kMaxRoomStands] = {};
  LayoutImage m_images[layout::kMaxImages] = {};
  std::vector<std::unique_ptr<GameRule>> m_gameRules;
  std::unique_ptr<CTargetRound> m_rounds[layout::kMaxRounds];
  // The target count a round made by GetSquadOrder was filled for (-1: not made there), so that
  // an order set since (an exercise's target list) is kept until the targets change.
  int m_roundFilledFor[layout::kMaxRounds];
  std::vector<std::unique_ptr<GameFlightItem>> m_flights;
  CString m_infoText, m_secondInfoText;
  CString m_path, m_layoutName, m_title, m_caption, m_discipline;
  int m_disciplineOptions = 0;
  CString m_customSettingsPath;
  int m_limits[4] = {};
  int m_disciplineFlags = 0;
  int m_playOptions = 0;
  int m_scoring[4] = {1, 1, 2, 10};
  int m_squadding[3] = {2, 1, 1};
  double m_anchorShooterHeight = 1.65;
  double m_anchorHandicap = 14.6304;  // 16 yards
  int m_projection[3] = {0, 1, 0};
  int m_lastLineKind = -1;
  std::vector<LayoutLaunchBlock> m_launchBlocks;
  CTextList m_imageNames;
  std::vector<std::unique_ptr<LayoutPanel>> m_drawItems;
  std::vector<std::unique_ptr<CAnnouncementItem>> m_announcements;
  std::vector<std::unique_ptr<HitZoneItem>> m_hitZones;
};

// The fields of a layout line (field 0 the keyword). Mode 1: a line beginning with '#' is a
// keyword line, whose first field ends at a blank; mode 2: the same for any line (the engine's
// "stand" lines); mode 0: no keyword. Fields are separated by commas; a colon outside quotes
// (and outside a keyword) ends the fields, the rest being the engine's. A field beginning with a
// double quote runs to the next one and keeps its opening quote. Blanks before a field are
// skipped, blanks after it kept; an empty field between two commas counts, an empty last one not.
std::vector<CString> SplitLayoutFields(const wchar_t* line, int mode);
// "RRGGBB" (hexadecimal, any other character counting 0) as RR + GG * 256 + BB * 65536.
int ParseHexColour(const wchar_t* text);

// The process's random numbers (the C library's generator, 0..32767), seeded once at start-up.
RandomSource& ProcessRandomSource();
void SeedProcessRandom(unsigned seed);

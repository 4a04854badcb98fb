// A game target: an animated bird or animal that a layout sends across the room instead of a
// clay. It has a sprite of one or more frames, a size in metres, a flight, hit zones, the engine
// trap that carries it and a sequence of shooter-position codes ("S" standing, "K" kneeling,
// "P" prone, "+" between runs). The layout builds one per "#GAME" line:
//
//   #GAME id, trap, name, delay, r0[/r1[/model]], image, frames, width, aim x, aim y,
//         [start x, start y, start z,] launch offset, bound 1, bound 2, angle A, angle B,
//         factor, fall image, shot mode, codes or shot total
//
// (the start position only in a line of 14 fields or more). The main window attaches its
// flight, has the engine launch it (GameLaunchServices), shows the highlight pictures and
// scores shots against its hit zones; the projector draws and tumbles its picture.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "data/game_launch.h"
#include "data/layout_items.h"
#include "modes/game_context.h"
#include "modes/game_flight.h"
#include "modes/target_shapes.h"
#include "platform/core/cstring.h"
#include "vkgraph.h"

class CWorldDefinition;
struct LayoutTrap;

class CGameTarget : public GameRule, public GameLaunchServices {
 public:
  static constexpr int kMaxCodes = 100;
  // Frames of a sprite: layouts come from sharing, and each frame is a picture loaded.
  static constexpr int kMaxFrames = 100;

  // Without fields, a target of defaults (the designer and the flight editor fill it). With the
  // fields of a "#GAME" line (field 0 the keyword; at least 11 fields), read from them, with the
  // layout's traps and hit models when a layout is given.
  CGameTarget(const GameModeContext& context, const CWorldDefinition* layout, const std::vector<CString>* fields);
  ~CGameTarget() override;
  CGameTarget(const CGameTarget&) = delete;
  CGameTarget& operator=(const CGameTarget&) = delete;

  // ---- GameRule ----
  int GetTargetNumber() const override { return m_id; }
  int GetTrapNumber() const override { return m_trap; }
  CString GetImageName() const override { return m_imageName; }
  bool HasFlight() const override { return m_flight != nullptr; }
  // A target chosen: the bird flies with its own trap again until told to follow (FollowTrap).
  void SetTargetRecord(LayoutTarget* target) override;
  LayoutTarget* GetTargetRecord() const override { return m_targetRecord; }
  CGameTarget* AsGameTarget() override { return this; }

  // ---- GameLaunchServices ----
  int FillTargetRecord(TrapDefinition* definition) override;
  const GameFlightHeader* PrepareLaunch(double direction, double heading, double offset) override;
  const GameData* GetLaunchRequest(const CGunDetails* gun) override;

  const CString& GetName() const { return m_name; }
  // A temporary target standing in for another (the flight editor's preview): its id, trap,
  // name and start position.
  void CopyIdentity(const CGameTarget& other);
  void SetPicture(const CString& image, int frames, double width, double x, double y);
  // Takes the layout's flight of the target's name when it has points, else loads its own from
  // the file. The flight's point count, or -1 when the target has no name.
  int AttachFlight(const CWorldDefinition* layout);
  CGameFlight* NewEmptyFlight();
  void SetFlightCopy(const CGameFlight* flight);
  // The designer's own flight (copied); the least form of giving a target a flight.
  void SetFlight(const CGameFlight* flight) { SetFlightCopy(flight); }
  // The designer's picture and size: SetPicture at the own set's aim point.
  void SetAppearance(const CString& image, int frames, double width);
  int SaveFlight();
  CGameFlight* GetFlight() const { return m_flight; }

  bool HasMotion() const;
  // ---- its flight ----
  // The projector's animation loop moves the bird's time on its thread while the window thread
  // hits it, counts the birds that fall and draws it: each call below takes the bird's flight lock
  // and sees the flight whole.
  bool HasStarted() const;
  // A new flight: at time 0, not hit, not down.
  void ResetFlightTime();
  // The pair's time (seconds): the bird's own flight time is that less its follow delay, and it
  // stands at its start until then.
  void SetFlightTime(double pairTime);
  // A one-head unit shows the second bird of a pair after the first clay: its flight starts that
  // many seconds into the pair (0: with it). Kept over new flights of the same target.
  void FollowTrap(double seconds);
  double GetFollowDelay() const;
  void SetFlightEndTime(double t);
  // Hit at start (seconds of its flight): it falls, and is down once its time passes end (an end
  // of 0 or less: it falls until its flight ends).
  void Fall(double start, double end);
  // Hit and not yet down.
  bool IsFalling() const;
  double GetFallTime() const;
  double GetElapsedTime() const;
  double GetFallStart() const;
  double GetLandingTime() const;
  double GetFallEndTime() const;

  double GetImageWidth() const { return m_width; }
  double GetImageHeight();
  // Flags bit 1: the highlight set whatever is selected.
  const GamePicture* GetImage(int index, unsigned flags) const;
  // The picture at time t (15 frames a second); a hit target that moves tumbles (flags bit 0
  // clear). Shared, so the picture lives while its drawing ends even when the next call
  // replaces it.
  std::shared_ptr<const GamePicture> GetImageAt(double t, unsigned flags);
  std::shared_ptr<const GamePicture> GetCurrentImage(unsigned flags) { return GetImageAt(GetElapsedTime(), flags); }
  // False when the index names no frame of a many-frame target (path unchanged).
  bool GetImageFileName(int index, CString& path) const;
  void ShowHighlightImages();
  // The window thread switches the sets at a target's presentation and its shots while the
  // projector's loop draws the bird: the choice is atomic.
  void ShowNormalImages() { m_normalSelected = true; }
  bool NormalImagesSelected() const { return m_normalSelected.load(); }
  void LoadImages();
  void FreeImages();

  // An evaluated shot against the hit zones: 1 hit, 0 miss, -1 without zones. The shot's point
  // is the pattern's centre less the target's position at impact, on the plane facing the
  // shooter (x to his right, y up); a zone is hit when its edge lies within the pattern's radius.
  int TestShot(const ShotRecord& shot, int radiusSet);
  // The shot's point as TestShot takes it.
  static void ShotPoint(const ShotRecord& shot, float& x, float& y);

  // The next shooter-position code ('S' without codes); mode 0 restarts, 1 moves on (the last
  // code repeats).
  int NextSequenceCode(int mode);

  // ---- fields as read ----
  double GetStartDelay() const { return m_startDelay; }
  // The designer's game point without a flight shows after its own delay, seconds.
  void SetStartDelay(double seconds) { m_startDelay = seconds; }
  bool HasNoHitRadius() const { return m_noHitRadius; }
  int GetFrameCount() const { return m_frames; }
  const float* GetStartPosition() const { return m_start; }
  double GetLaunchOffset() const { return m_launchOffset; }
  double GetAngleA() const { return m_angleA; }
  double GetAngleB() const { return m_angleB; }
  double GetBound1() const { return m_bound1; }
  double GetBound2() const { return m_bound2; }
  double GetFactor() const { return m_factor; }
  int GetShotMode() const { return m_shotMode; }
  int GetSequenceTotal() const { return m_sequenceTotal; }
  double GetHitRadius(int set) const { return set == 1 ? m_radius1 : m_radius0; }
  double GetLaunchDirection() const { return m_direction; }
  const CString& GetFallImageName() const { return m_fallImageName; }
  CTargetShapeSet* GetHitModel() const { return m_hitModel; }
  CTargetShapeSet& OwnHitSet() { return m_ownSet; }
  const LayoutTrap* GetTrapRecord() const { return m_trapRecord; }
  const std::vector<char>& Codes() const { return m_codes; }

 private:
  void ReadFields(const CWorldDefinition* layout, const std::vector<CString>& fields);
  void ReadCodes(const CString& text);
  void BuildHighlightImages();
  CString PicturePath(const CString& file) const;
  void DropOwnFlight();

  const GameModeContext& m_context;
  int m_id = 0;
  int m_trap = 0;
  double m_startDelay = 0;
  bool m_noHitRadius = true;
  CString m_imageName;
  CString m_name;
  int m_frames = 1;
  double m_width = 0;
  double m_height = -1;
  float m_start[3] = {0, 0, 0};
  double m_launchOffset = 0;
  double m_angleA = 0, m_angleB = 0;
  double m_bound1 = 0, m_bound2 = 0;
  double m_factor = 1.0;
  int m_shotMode = 1;
  int m_sequenceTotal = 10000;
  double m_radius0 = 0, m_radius1 = 0;
  CTargetShapeSet* m_hitModel = nullptr;
  std::vector<char> m_codes;  // empty: none; else ends with 0
  int m_codePosition = 0;
  const LayoutTrap* m_trapRecord = nullptr;
  LayoutTarget* m_targetRecord = nullptr;
  double m_direction = 0;
  std::vector<std::shared_ptr<GamePicture>> m_images;
  std::vector<std::shared_ptr<GamePicture>> m_highlights;
  CTargetShapeSet m_ownSet;
  // The flight: written and read under m_flightLock only.
  struct FlightState {
    double elapsed = 0;
    double fallStart = -1, landing = -1, fallEnd = -1;
  };
  FlightState FlightNow() const;
  mutable std::mutex m_flightLock;
  FlightState m_state;
  double m_followDelay = 0;  // under m_flightLock
  CGameFlight* m_flight = nullptr;
  std::unique_ptr<CGameFlight> m_ownFlight;
  std::shared_ptr<GamePicture> m_rotated;
  CString m_fallImageName;
  std::shared_ptr<GamePicture> m_fallPicture;
  std::atomic<bool> m_normalSelected{true};
};

// CTrapHouses: where the clays come from on a projector view. It chooses the trap-house style
// and pictures for the current targets (trap house, bunker, sporting and rabbit traps, skeet
// towers with their pole), places them at the traps' projected launch points, sizes them from
// the projection, and plans them as picture steps; the layout's game traps draw their own
// pictures instead. It also chooses the clays' colours for the clay pictures.
//
//   CTrapHouses& houses = view.TrapHouses();  houses.SetLayout(&framePort);
//   houses.PlaceTrapHouses(trapA, trapB, -1, true);   // when the targets change
//   if (houses.DrawTrapHouses(steps) == 0) houses.DrawTrapHousePictures(steps);
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "projector/projector_steps.h"

class CAppData;
class CProjectorView;
class ProjectorViewHost;
struct LayoutTarget;
struct LayoutTrap;

// What the trap houses read of the loaded layout and the current target besides the view's frame.
class TrapHouseLayout {
 public:
  virtual ~TrapHouseLayout() = default;
  // A layout with scoring rules shows no trap houses.
  virtual bool HasScoringRules() = 0;
  // The layout's own trap-house style.
  virtual int TrapHouseOption() = 0;
  // The layout's stand flag: true when trap stands are not drawn.
  virtual bool SuppressTrapStands() = 0;
  // The current target's station number (from 1).
  virtual int StationNumber() = 0;
  virtual bool LaunchesRabbits(int trap) = 0;
  // Where the trap's clay is at time 0 (room metres).
  virtual bool ClayStart(int trap, float position[3]) = 0;
  // The foot of the skeet tower's pole (the layout's first object of kind "S").
  virtual bool TowerPole(float position[3]) = 0;
  // The layout's game traps: a picture name and its size (metres) for a trap.
  virtual bool HasGameTraps() = 0;
  virtual bool GameTrap(int trap, CString& picture, double& size) = 0;
};

class CTrapHouses {
 public:
  static constexpr int kUnplaced = -999;
  enum Style : int { kTrapHouse = 1, kBunker = 2, kSporting = 3, kSkeetTowers = 4 };

  CTrapHouses(CAppData& app, CProjectorView& view, ProjectorViewHost& host) : m_app(app), m_view(view), m_host(host) {}

  void SetLayout(TrapHouseLayout* layout) { m_layout = layout; }
  // The style: 0 with scoring rules; the setting unless -1, else the layout's own. Without the
  // frame's layout the stored style, else the setting (then stored).
  int GetTrapOption(bool withFrame);
  // Places the houses of trap a and trap b (0: none) in the style (negative: GetTrapOption);
  // with show the pictures are chosen. Answers the placed bits (bit 0 A, bit 1 B).
  unsigned PlaceTrapHouses(int trapA, int trapB, int style, bool show);
  // The rectangle of the shared house (which 0), trap A's (1) or trap B's (2) for a picture
  // (null: the chosen one) and a size in metres (0: the stored scale); false when none.
  bool GetTrapHouseRect(PixelRect& out, int which, const CString* picture, double size);
  // The layout's game-trap pictures: bit 1 for trap A, bit 2 for trap B when drawn.
  unsigned DrawTrapHouses(std::vector<ProjectorStep>& steps);
  void DrawTrapHousePictures(std::vector<ProjectorStep>& steps);
  // The stand under a house's picture, a high; crossed in sections as high as the picture.
  static void DrawTrapStand(std::vector<ProjectorStep>& steps, const PixelRect& picture, int trap, int a);
  // The game picture's path when the file is a picture with a width, else empty.
  CString LoadGameImage(const CString& name);

  // ---- measuring ----
  // The pixels the box wd x dp (metres) at the point covers across or down; -1 when the
  // point cannot be projected.
  double ProjectedSize(int trap, const float point[3], double wd, double dp);
  // How far the trap's foot lies below it on the screen (pixels), else 0.
  int TrapHeightOffset(int trap);
  // The pixels a length along x covers at the point (known: its pixel), at least 1; the fallback
  // when the point is off the client area or a projection fails.
  int ProjectedWidth(int trap, const float point[3], const PixelPoint* known, int fallback, double length);

  // The clays' colours (COLORREF) from the target's two colours, else the traps'; -1 stands for
  // the setting; the clay pictures are made again in them.
  void LoadTrapImages(const LayoutTarget* target, const LayoutTrap* trapA, const LayoutTrap* trapB);
  std::uint32_t ClayColour(int index) const;

  // ---- state ----
  int Style() const { return m_style; }
  unsigned Bits() const { return m_bits; }
  PixelPoint Anchor(int index) const { return m_anchor[index == 1 ? 1 : 0]; }
  PixelPoint PoleFoot() const { return m_poleFoot; }
  const CString& Picture(int index) const { return m_picture[index == 1 ? 1 : 0]; }
  bool HasPicture() const { return !m_picture[0].IsEmpty(); }
  double Scale(int index) const { return m_scale[index == 1 ? 1 : 0]; }
  int ForcedWidth() const { return m_forcedWidth; }
  unsigned RabbitBits() const { return m_rabbitBits; }
  int HeightOffset(int index) const { return m_heightOffset[index == 1 ? 1 : 0]; }
  int HighHouse() const { return m_highHouse; }

 private:
  bool PictureSize(const CString& path, int& width, int& height);
  CString InstallPicture(const wchar_t* name) const;
  void InvalidatePlaced();
  bool TrapPosition(int trap, float position[3]);

  CAppData& m_app;
  CProjectorView& m_view;
  ProjectorViewHost& m_host;
  TrapHouseLayout* m_layout = nullptr;

  int m_style = -1;
  unsigned m_bits = 0;
  int m_trap[2] = {};
  PixelPoint m_anchor[2] = {{kUnplaced, kUnplaced}, {kUnplaced, kUnplaced}};
  PixelPoint m_poleFoot{kUnplaced, kUnplaced}, m_poleTop{kUnplaced, kUnplaced};
  CString m_picture[2];  // for style 4: the high tower's and the low tower's
  double m_scale[2] = {-1.0, -1.0};
  int m_forcedWidth = -1;
  unsigned m_rabbitBits = 0;
  int m_heightOffset[2] = {};
  int m_highHouse = 1;
  // Written on the window thread, read by the animation's steps.
  std::atomic<std::uint32_t> m_clayColour[2] = {};
  std::atomic<bool> m_coloursLoaded{false};  // until then the setting's colour
};

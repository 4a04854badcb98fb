// CDrawList: what one animation step changes on the projected scene (rectangles to restore from
// the background, the clay at its new place, the aim mark, the break burst, shot squares,
// pictures), merged into clusters 60 pixels apart so that nearby changes are redrawn once. The
// list plans each cluster's steps here; the window side copies the background's cluster area,
// executes the steps and copies the cluster to the window (win/projector_painter.h).
//
//   CDrawList list(client);
//   list.AddOutline(lastClay, lastSize + 2);  list.AddClay(clay, size, clayType, slot);
//   std::vector<PixelRect> clusters;  list.MergeRects(clusters, CDrawList::kMaxItems);
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "projector/projector_steps.h"

class CGameTarget;
struct DrawStep;

enum DrawItemKind : int {
  kDrawErase = 0,
  kDrawClayA = 1,
  kDrawClayB = 2,
  kDrawAimMark = 3,
  kDrawPicture = 4,
  kDrawBurst = 5,
  kDrawRoundClay = 6,
  kDrawEdgeLeft = 7,
  kDrawEdgeUpLeft = 8,
  kDrawEdgeUp = 9,
  kDrawEdgeUpRight = 10,
  kDrawEdgeRight = 11,
  kDrawCircle = 12,
  kDrawShotSquare = 13,
  kDrawHitZones = 14,
};

struct DrawItem {
  int kind = kDrawErase;
  PixelRect rect;
  int flag = 0;
  int cluster = -1;
  int value = 0;
  std::uint32_t colour = 0;  // COLORREF
  ProjectorPicture picture = ProjectorPicture::kNone;
  std::shared_ptr<const GamePicture> gamePicture;  // kind 4: a game target's picture
  CGameTarget* gameTarget = nullptr;               // kind 14: whose hit zones (borrowed)
};

class CDrawList {
 public:
  static constexpr int kMaxItems = 64;
  static constexpr int kClusterMargin = 60;

  // The client rectangle of the window the list is made for (empty: no clamping).
  explicit CDrawList(const PixelRect& client = PixelRect());

  // Each adder appends one item and answers its index, or -1 when the list is full.
  int AddErase(PixelPoint centre, int width, int height);
  int AddErase(const PixelRect& rect);
  int AddClampedErase(const PixelRect& rect);
  int AddOutline(PixelPoint centre, int radius);
  int AddClay(PixelPoint centre, int size, int clayType, int slot);
  int AddAimMark(PixelPoint centre, bool flag);
  int AddBurst(PixelPoint centre, int elapsedMs, double angleDegrees, std::uint32_t colour);
  int AddPicture(const PixelRect& rect, ProjectorPicture picture);
  int AddPicture(const PixelRect& rect, std::shared_ptr<const GamePicture> picture);
  // The target's hit zones drawn into the rectangle with the radius set of the mode.
  int AddHitZones(const PixelRect& rect, CGameTarget* target, int mode);
  int AddShotSquare(PixelPoint centre, int value);
  int AddCircle(PixelPoint centre, int radius);

  // Clay pictures of kinds 1, 2 and 6 (kNone: not loaded); a missing kind 2 or 6 picture
  // falls back to the kind 1 picture.
  void SetClayPictures(ProjectorPicture clayA, ProjectorPicture roundClay, ProjectorPicture clayB);

  // Moves an item that lies off the screen back onto its edge; a clay becomes an edge marker.
  // Answers whether the item moved.
  bool ClampToScreen(DrawItem& item) const;
  // Clusters of the items (each item's cluster number set); the number of clusters.
  int MergeRects(std::vector<PixelRect>& clusters, int limit, int inflation = kClusterMargin);
  // The steps of one cluster's items of non-zero kind in list order, relative to its top-left.
  // claySteps: draw the clay ellipse of a kind without a picture in brushArgb (outlined in
  // outlineArgb when it is not 0).
  void PlanCluster(int cluster, const PixelRect& rect, bool claySteps, std::uint32_t brushArgb,
                   std::uint32_t outlineArgb, std::vector<ProjectorStep>& steps) const;

  int Count() const { return static_cast<int>(m_items.size()); }
  const DrawItem& Item(int index) const { return m_items[static_cast<std::size_t>(index)]; }
  const PixelRect& Client() const { return m_client; }

 private:
  int Append(const DrawItem& item);
  void PlanItem(const DrawItem& item, int dx, int dy, bool claySteps, std::uint32_t brushArgb,
                std::uint32_t outlineArgb, std::vector<ProjectorStep>& steps) const;

  std::vector<DrawItem> m_items;
  PixelRect m_client;
  ProjectorPicture m_clayPictures[3] = {ProjectorPicture::kNone, ProjectorPicture::kNone, ProjectorPicture::kNone};
};

// The hit zones' draw steps (modes' DrawStep) as the projector's, moved by (-dx, -dy).
void AppendShapeSteps(const std::vector<DrawStep>& shapes, float dx, float dy, std::vector<ProjectorStep>& steps);

// Rectangle helpers of the projector.
PixelRect InflatedRect(const PixelRect& rect, int by);
// True when the two rectangles share area.
bool RectsMeet(const PixelRect& a, const PixelRect& b);
PixelRect UnionRect(const PixelRect& a, const PixelRect& b);
PixelRect CentredRect(PixelPoint centre, int width, int height);

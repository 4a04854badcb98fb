// What a cartridge view draws, without GL: the blended geometry and the two meshes rebuilt from
// it, and the drawing rules that need no GL (pixel-format choice, camera, frustum, the order of
// the models, materials, the stamp's flash).
#pragma once

#include "ballistics/cartridge_mesh.h"
#include "ballistics/cartridge_view.h"

#include <cstdint>
#include <vector>

namespace trajex {

class CartridgeModel : public IViewModel {
 public:
  // The drawn geometry starts as the records (nothing to blend from).
  CartridgeModel(const BulletData& bullet, const CaseData& caseData);

  double TakeRecords(const BulletData& bullet, const CaseData& caseData, uint32_t changed) override;
  void AdvanceBlend(double progress) override;
  void Rebuild(uint32_t changed) override;

  const CartridgeMesh& Mesh() const { return mesh_; }
  const GeometryBlend& Blend() const { return blend_; }
  // Whether the model's mesh has anything to draw, and a number that changes with every rebuild
  // (the drawing side rebuilds its display list when it differs).
  bool Built(int model) const { return built_[model]; }
  unsigned Generation(int model) const { return generation_[model]; }

 private:
  void Build(uint32_t bits);

  GeometryBlend blend_;
  CartridgeMesh mesh_;
  uint32_t later_ = 0;  // models whose new records wait for their next rebuild
  bool built_[2] = {false, false};
  unsigned generation_[2] = {0, 0};
};

// One pixel format as the window system describes it.
struct PixelFormatInfo {
  bool drawToWindow = false;
  bool supportsOpenGl = false;
  bool doubleBuffer = false;
  bool stereo = false;
  bool needsPalette = false;
  bool rgba = false;
  bool generic = false;             // the system's software format
  bool genericAccelerated = false;  // a generic format with a driver's acceleration
  int colourBits = 0;
  int depthBits = 0;
};
// The score of a format for a screen of the colour depth; negative when it does not fit.
int ScorePixelFormat(const PixelFormatInfo& f, int screenDepth);
// The index (0-based) of the best of the formats (the first of equals), or -1 when none fits.
int ChoosePixelFormat(const std::vector<PixelFormatInfo>& formats, int screenDepth);

// Column-major 4x4 matrices, as GL loads them.
struct Matrix4 {
  float m[16];
};
// The eye circling the vertical axis at the angle (turns), looking at the origin.
Matrix4 CameraMatrix(double angleTurns);
// The frustum's half extents at the near plane (0.05) for a window: 50 degrees across the larger
// dimension.
struct ViewFrustum {
  double halfWidth, halfHeight, nearPlane, farPlane;
};
ViewFrustum FrustumOf(int width, int height);

// The background picture drawn over the window: zoom and the centred part that fits.
struct BackgroundFit {
  double zoom = 1;
  int skipX = 0, skipY = 0;   // picture pixels cut from the left and the bottom
  int width = 0, height = 0;  // picture pixels drawn
};
BackgroundFit FitBackground(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// Which model is drawn first: kCaseModel or kBulletModel.
int FirstModelDrawn(float caseTransparency, float bulletTransparency, double angleTurns, float caseX, float bulletX);

struct Material {
  float ambient[4], diffuse[4], specular[4];
  float shininess;
};
const Material& MaterialOf(int number);

// The colour scale of the stamp while a stamp change runs at progress f: brighter toward the
// middle of the change.
double StampFlashScale(double f);
// The stamp slot shown (role 0 current, 1 previous) at the stamp progress.
int StampRoleShown(double f);

}  // namespace trajex

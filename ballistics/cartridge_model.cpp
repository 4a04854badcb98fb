/*
 * Keeps the cartridge mesh in step with its records and computes the numbers for drawing it.
 * CartridgeModel hands new records to the blend, and changed bits tell Build which mesh to make
 * again; changes to a model that is not shown wait in later_ until Rebuild. The free functions
 * keep no changing state: they choose a pixel format, place the camera, crop the background, order
 * the models and supply materials and stamp values.
 */
#include "ballistics/cartridge_model.h"
#include "angles.h"

#include <algorithm>
#include <cmath>

namespace trajex {

namespace {

constexpr double kHalfField = 25 * kPi / 180;  // half of the 50-degree field
constexpr double kNear = 0.05;
constexpr double kFar = 10;

}  // namespace

CartridgeModel::CartridgeModel(const BulletData& bullet, const CaseData& caseData) {
  uint32_t later = 0;
  blend_.Start(bullet, caseData, false, false, &later);
  blend_.Apply(1);
  // Both bits are set whatever Start reported, so the first Rebuild covers both models even if a
  // record equals the empty one.
  later_ = kTransitionCaseChanged | kTransitionBulletChanged;
}

double CartridgeModel::TakeRecords(const BulletData& bullet, const CaseData& caseData, uint32_t changed) {
  uint32_t later = 0;
  const double measure = blend_.Start(bullet, caseData, (changed & kTransitionCaseChanged) != 0,
                                      (changed & kTransitionBulletChanged) != 0, &later);
  // Added to the earlier bits, as several records may arrive before the next Rebuild.
  later_ |= later;
  return measure;
}

void CartridgeModel::AdvanceBlend(double progress) { Build(blend_.Apply(progress)); }

void CartridgeModel::Rebuild(uint32_t changed) {
  Build(changed | later_);
  later_ = 0;
}

void CartridgeModel::Build(uint32_t bits) {
  // A record not set yet (an index that does not show the model) has no length: nothing to draw.
  if (bits & kTransitionCaseChanged) {
    const CaseGeometry& g = blend_.Case();
    built_[kCaseModel] = g.record.caseLength > 0 && g.record.headDiameter > 0 && mesh_.BuildCase(g);
    ++generation_[kCaseModel];
  }
  if (bits & kTransitionBulletChanged) {
    const BulletData& b = blend_.Bullet();
    built_[kBulletModel] = b.length > 0 && b.diameter > 0 && mesh_.BuildBullet(b);
    ++generation_[kBulletModel];
  }
}

int ScorePixelFormat(const PixelFormatInfo& f, int screenDepth) {
  if (!f.drawToWindow || !f.supportsOpenGl || !f.doubleBuffer || f.stereo || f.needsPalette || !f.rgba) return -1;
  if (f.colourBits != screenDepth || f.depthBits < 16) return -1;
  // Depths of 16, 24 and 32 bits give 8, 16 and 24. A plain generic format thus stays below the
  // other kinds, which start at 38.
  int score = f.depthBits - 8;
  if (score > 24) score = 10;
  if (!f.generic)
    score += 40;
  else if (f.genericAccelerated)
    score += 30;
  return score;
}

int ChoosePixelFormat(const std::vector<PixelFormatInfo>& formats, int screenDepth) {
  int best = -1, bestScore = -1;
  for (size_t i = 0; i < formats.size(); ++i) {
    const int s = ScorePixelFormat(formats[i], screenDepth);
    // Strictly greater, so the first of equal formats wins and -1 remains when none is usable.
    if (s > bestScore) {
      bestScore = s;
      best = static_cast<int>(i);
    }
  }
  return best;
}

Matrix4 CameraMatrix(double angleTurns) {
  const double s = std::sin(2 * kPi * angleTurns), c = std::cos(2 * kPi * angleTurns);
  // About 1.183: from there a sphere of radius 0.5 round the origin just touches the edges of the
  // field.
  const double d = 0.5 / std::sin(kHalfField);
  Matrix4 m{};
  // Rows (c, 0, -s, 0), (0, 1, 0, 0), (s, 0, c, -d), (0, 0, 0, 1), stored by columns.
  m.m[0] = static_cast<float>(c);
  m.m[8] = static_cast<float>(-s);
  m.m[5] = 1;
  m.m[2] = static_cast<float>(s);
  m.m[10] = static_cast<float>(c);
  m.m[14] = static_cast<float>(-d);
  m.m[15] = 1;
  return m;
}

ViewFrustum FrustumOf(int width, int height) {
  // The longer side keeps the full field: at 800 by 600 halfHeight becomes three quarters of
  // halfWidth.
  const double extent = kNear * std::tan(kHalfField);
  ViewFrustum f{extent, extent, kNear, kFar};
  if (width <= 0 || height <= 0) return f;
  if (width >= height)
    f.halfHeight = extent * height / width;
  else
    f.halfWidth = extent * width / height;
  return f;
}

BackgroundFit FitBackground(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
  BackgroundFit fit;
  if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return fit;
  // The larger ratio fills the window, and the excess is cut from both sides. A 1000 by 500
  // picture in an 800 by 600 window gets zoom 1.2 and shows 667 by 500 pixels from column 166.
  fit.zoom =
      std::max(static_cast<double>(windowWidth) / pictureWidth, static_cast<double>(windowHeight) / pictureHeight);
  // The 1e-9 keeps a rounding error just above a whole number from adding a pixel.
  fit.width = std::min(pictureWidth, static_cast<int>(std::ceil(windowWidth / fit.zoom - 1e-9)));
  fit.height = std::min(pictureHeight, static_cast<int>(std::ceil(windowHeight / fit.zoom - 1e-9)));
  fit.skipX = (pictureWidth - fit.width) / 2;
  fit.skipY = (pictureHeight - fit.height) / 2;
  return fit;
}

int FirstModelDrawn(float caseTransparency, float bulletTransparency, double angleTurns, float caseX, float bulletX) {
  const bool caseClear = caseTransparency != 0, bulletClear = bulletTransparency != 0;
  if (caseClear != bulletClear) return caseClear ? kBulletModel : kCaseModel;  // the opaque one first
  // Looking along the x axis, the nearer model is drawn last: from +x near a quarter turn, from
  // -x near three quarters.
  const bool fromPlusX = std::fabs(angleTurns - 0.25) < 0.1;
  const bool fromMinusX = std::fabs(angleTurns - 0.75) < 0.1;
  if ((fromPlusX && bulletX > caseX) || (fromMinusX && bulletX < caseX)) return kCaseModel;
  return kBulletModel;
}

const Material& MaterialOf(int number) {
  static const Material kMaterials[3] = {
      {{0.165f, 0.112f, 0.014f, 1}, {0.78f, 0.568f, 0.114f, 1}, {0.397f, 0.376f, 0.323f, 1}, 30},
      {{0.23f, 0.088f, 0.028f, 1}, {0.551f, 0.212f, 0.066f, 1}, {0.697f, 0.268f, 0.084f, 1}, 40},
      {{0.192f, 0.192f, 0.192f, 1}, {0.507f, 0.507f, 0.507f, 1}, {0.508f, 0.508f, 0.508f, 1}, 10},
  };
  return kMaterials[number < 0 || number > 2 ? 0 : number];
}

// Rises from 1 to 1.55 at half way and falls back; at 0.25 it is about 1.245.
double StampFlashScale(double f) { return std::pow(1.55, 2 * std::min(f, 1 - f)); }

// The role changes at 0.5, just where StampFlashScale peaks.
int StampRoleShown(double f) { return f < 0.5 ? 1 : 0; }

}  // namespace trajex

/*
 * Turns case and bullet records into triangle meshes and blends old records into new ones while a
 * move runs. GeometryBlend holds an old, a new and a drawn geometry: Start fills them, Apply
 * writes the drawn one for a progress value. BuildCase and BuildBullet walk a profile of distances
 * and diameters; Segment and Subdivide cut its pieces into bands, Band sweeps them round the x
 * axis and AddVertex stores or reuses vertices. Both models share the buffers, so a build runs
 * between BeginModel, which removes the old mesh, and EndModel, which records the new ranges.
 */
#include "ballistics/cartridge_mesh.h"
#include "angles.h"

#include <algorithm>
#include <cmath>

namespace trajex {

namespace {

constexpr float kEndBand = 0.0002f;  // the narrow bands that keep a corner's normals to a strip
constexpr float kLongPiece = 0.0004f;
constexpr int kSteps = 30;

// The standard heads in metres, for their reference diameters.
struct MetreTable {
  float reference;
  float pairs[10][2];
};
// The second number is an offset from the head diameter, so the closing pair with offset 0 ends
// the head at full diameter. Shorter profiles repeat that pair up to ten entries.
const MetreTable kMetreTables[5] = {
    {0.01195f,
     {{0, -0.00074f},
      {0.0004f, 0.00006f},
      {0.00137f, 0.00006f},
      {0.00137f, -0.00156f},
      {0.00277f, -0.00156f},
      {0.00384f, 0},
      {0.00384f, 0},
      {0.00384f, 0},
      {0.00384f, 0},
      {0.00384f, 0}}},
    {0.01168f,
     {{0, 0.00124f},
      {0.0004f, 0.00204f},
      {0.00163f, 0.00204f},
      {0.00163f, -0.001f},
      {0.0023f, -0.001f},
      {0.0023f, 0},
      {0.0023f, 0},
      {0.0023f, 0},
      {0.0023f, 0},
      {0.0023f, 0}}},
    {0.01195f,
     {{0, -0.00174f},
      {0.0004f, -0.00094f},
      {0.00137f, -0.00094f},
      {0.00137f, -0.00256f},
      {0.00277f, -0.00256f},
      {0.004f, 0},
      {0.004f, 0},
      {0.004f, 0},
      {0.004f, 0},
      {0.004f, 0}}},
    {0.01168f,
     {{0, 0.00014f},
      {0.0004f, 0.00054f},
      {0.00163f, 0.00054f},
      {0.00163f, -0.001f},
      {0.0023f, -0.001f},
      {0.0023f, 0},
      {0.0023f, 0},
      {0.0023f, 0},
      {0.0023f, 0},
      {0.0023f, 0}}},
    {0.01303f,
     {{0, -0.00033f},
      {0.0003f, 0.00047f},
      {0.00125f, 0.00047f},
      {0.00125f, -0.00143f},
      {0.00225f, -0.00143f},
      {0.0032f, 0.00047f},
      {0.00556f, 0.00047f},
      {0.00556f, 0},
      {0.00556f, 0},
      {0.00556f, 0}}},
};

// Built once, as the library does when it is loaded.
const HeadTable* StandardTables() {
  static const struct Tables {
    HeadTable t[5];
    Tables() : t() {
      for (int type = 0; type < 5; ++type) {
        // CaseOutline multiplies by the root of the real head diameter: at the reference diameter
        // the metres come back, and a head four times as wide gets offsets twice as large.
        const float root = std::sqrt(kMetreTables[type].reference);
        for (int i = 0; i < 10; ++i) {
          t[type].x[i] = kMetreTables[type].pairs[i][0] / root;
          t[type].y[i] = kMetreTables[type].pairs[i][1] / root;
        }
      }
    }
  } tables;
  return tables.t;
}

}  // namespace

const HeadTable& StandardHeadTable(int caseType) { return StandardTables()[std::clamp(caseType, 0, 4)]; }

HeadTable HeadTableOf(const CaseData& c) {
  if (c.caseType != 5) return StandardHeadTable(c.caseType);
  HeadTable t{};
  for (int i = 0; i < 10; ++i) {
    t.x[i] = c.headProfile[i].x;
    t.y[i] = c.headProfile[i].diameter;
  }
  return t;
}

CaseGeometry CaseGeometryOf(const CaseData& c) {
  CaseGeometry g;
  g.record = c;
  g.head = HeadTableOf(c);
  g.pocketDiameter = c.headVariant == 0 ? 0.00439f : 0.005268f;
  g.pocketDepth = c.headVariant == 0 ? 0.00305f : 0.0033f;
  return g;
}

// With table 0 and D 0.01195 the first point has diameter 0.01195 - 0.00074 = 0.01121, the same
// face edge that BuildCase computes.
std::vector<ProfilePoint> CaseOutline(const CaseGeometry& g) {
  const float D = g.record.headDiameter;
  const float q = std::sqrt(D);
  std::vector<ProfilePoint> out;
  ProfilePoint prev{0, D + g.head.y[0] * q};
  out.push_back(prev);
  for (int i = 1; i < 10; ++i) {
    const ProfilePoint p{g.head.x[i] * q, D + g.head.y[i] * q};
    if (p.x == prev.x && p.d == prev.d) continue;
    out.push_back(p);
    prev = p;
  }
  const float length = g.record.caseLength;
  const ProfilePoint body[3] = {{g.record.point1Distance, g.record.point1Diameter},
                                {g.record.point2Distance, g.record.point2Diameter},
                                {length, g.record.neckDiameter}};
  for (const ProfilePoint& b : body) {
    // Distance 0 means the record has no such point. A point at or past the case length is pulled
    // back to it and ends the outline, so nothing sticks out beyond the mouth.
    if (b.x == 0) continue;
    out.push_back({std::min(b.x, length), b.d});
    if (b.x >= length) break;
  }
  return out;
}

namespace {

constexpr uint32_t kCaseBit = 0x2000, kBulletBit = 0x4000;

// The blended fields of each model.
float* CaseField(CaseGeometry& g, int i) {
  // The order matters: Apply blends index 1, the length, harmonically, and GiveMissingPoint takes
  // 3 or 5 as a distance and writes the diameter at the next index.
  CaseData& c = g.record;
  float* const fields[] = {&c.overallLength,  &c.caseLength,     &c.headDiameter, &c.point1Distance, &c.point1Diameter,
                           &c.point2Distance, &c.point2Diameter, &c.neckDiameter, &g.pocketDiameter, &g.pocketDepth};
  return fields[i];
}
constexpr int kCaseFields = 10;
float* BulletField(BulletData& b, int i) {
  float* const fields[] = {&b.diameter,       &b.length,       &b.noseLength,     &b.ogiveRadius,
                           &b.boattailLength, &b.baseDiameter, &b.meplatDiameter, &b.jacketExtent};
  return fields[i];
}
constexpr int kBulletFields = 8;

// The diameter of a case's own outline at a distance: from the end of its head at the head
// diameter through its profile points to the neck.
float OutlineDiameterAt(const CaseGeometry& g, float x) {
  const float D = g.record.headDiameter;
  std::vector<ProfilePoint> pts = {{g.head.x[9] * std::sqrt(D), D}};
  // Only positive distances count, so a point that GiveMissingPoint added with a minus sign does
  // not shape the outline for the next one.
  if (g.record.point1Distance > 0) pts.push_back({g.record.point1Distance, g.record.point1Diameter});
  if (g.record.point2Distance > 0) pts.push_back({g.record.point2Distance, g.record.point2Diameter});
  pts.push_back({g.record.caseLength, g.record.neckDiameter});
  if (x <= pts.front().x) return pts.front().d;
  for (size_t i = 1; i < pts.size(); ++i)
    if (x <= pts[i].x)
      return pts[i].x > pts[i - 1].x
                 ? pts[i - 1].d + (pts[i].d - pts[i - 1].d) * (x - pts[i - 1].x) / (pts[i].x - pts[i - 1].x)
                 : pts[i].d;
  return pts.back().d;
}

// A profile point that only the other side has is added to this one, negated.
void GiveMissingPoint(CaseGeometry& lacking, const CaseGeometry& having, int distanceField) {
  float* distance = CaseField(lacking, distanceField);
  CaseGeometry copy = having;
  const float other = *CaseField(copy, distanceField);
  // Nothing is added when this side has the point or neither side does. The minus sign marks a
  // point made for the blend: Apply uses its magnitude during the move and makes it 0, no point,
  // at progress 1.
  if (*distance != 0 || other == 0) return;
  const float x = std::min(std::fabs(other), lacking.record.caseLength);
  *CaseField(lacking, distanceField + 1) = OutlineDiameterAt(lacking, x);
  *distance = -x;
}

}  // namespace

GeometryBlend::GeometryBlend() { drawnCase_ = oldCase_ = newCase_ = CaseGeometryOf(CaseData{}); }

double GeometryBlend::Start(const BulletData& bullet, const CaseData& caseData, bool showCase, bool showBullet,
                            uint32_t* rebuildLater) {
  // A move that interrupts another starts from the geometry last blended, not from the earlier
  // target, so the shape does not jump.
  oldCase_ = drawnCase_;
  oldBullet_ = drawnBullet_;
  newCase_ = CaseGeometryOf(caseData);
  newBullet_ = bullet;
  typeChanged_ = oldCase_.record.caseType != caseData.caseType;
  const bool variantChanged = oldCase_.record.headVariant != caseData.headVariant;
  // Both directions are needed: afterwards a profile point exists on both sides or on neither, so
  // its distance and diameter each have two values to blend between.
  GiveMissingPoint(oldCase_, newCase_, 3);
  GiveMissingPoint(oldCase_, newCase_, 5);
  GiveMissingPoint(newCase_, oldCase_, 3);
  GiveMissingPoint(newCase_, oldCase_, 5);
  double measure = 0;
  bool caseDiffers = typeChanged_ || variantChanged;
  for (int i = 0; i < kCaseFields; ++i) {
    const float o = *CaseField(oldCase_, i), n = *CaseField(newCase_, i);
    if (o == n) continue;
    caseDiffers = true;
    const float scale = std::min(oldCase_.record.headDiameter, newCase_.record.headDiameter);
    // Changes are measured against the smaller head diameter, and skipped when that is 0 to avoid
    // dividing by it. A neck 0.006 wider on a 0.012 head gives 0.5, which the factor below turns
    // into 0.05.
    if (showCase && scale > 0) measure = std::max(measure, std::fabs(static_cast<double>(n) - o) / scale);
  }
  bool bulletDiffers = false;
  for (int i = 0; i < kBulletFields; ++i) {
    const float o = *BulletField(oldBullet_, i), n = *BulletField(newBullet_, i);
    if (o == n) continue;
    bulletDiffers = true;
    const float scale = std::min(oldBullet_.diameter, newBullet_.diameter);
    if (showBullet && scale > 0) measure = std::max(measure, std::fabs(static_cast<double>(n) - o) / scale);
  }
  measure *= 0.1;
  // A new head type or pocket variant can leave the sizes nearly equal, so while the case is shown
  // it counts for at least 0.05.
  if (showCase && (typeChanged_ || variantChanged)) measure = std::max(measure, 0.05);
  measure = std::min(measure, 0.5);
  // What is not blended is the new record's from the start; the blended fields start from the
  // old values.
  drawnCase_ = newCase_;
  drawnBullet_ = newBullet_;
  Apply(0);
  *rebuildLater = 0;
  if (!showCase && caseDiffers) {
    // With old equal to new, later Apply calls find no difference in the case and leave its bit
    // clear.
    oldCase_ = newCase_;
    typeChanged_ = false;
    *rebuildLater |= kCaseBit;
  }
  if (!showBullet && bulletDiffers) {
    oldBullet_ = newBullet_;
    *rebuildLater |= kBulletBit;
  }
  if (*rebuildLater) {
    // Those take their new values at once (a point added only for the blend is dropped again).
    const CaseGeometry keepCase = drawnCase_;
    const BulletData keepBullet = drawnBullet_;
    // Apply(1) finishes both models, so a model that is shown gets its starting geometry back
    // afterwards.
    Apply(1);
    if (showCase) drawnCase_ = keepCase;
    if (showBullet) drawnBullet_ = keepBullet;
  }
  return measure;
}

uint32_t GeometryBlend::Apply(double f) {
  uint32_t changed = 0;
  auto blend = [f](float o, float n, bool harmonic) {
    if (f >= 1) return n < 0 ? 0.0f : n;
    // Linear in 1/length: half way from 0.05 to 0.10 the reciprocal is 15 and the length 0.0667,
    // not 0.075. A zero on either side falls through to the linear form, as it has no reciprocal.
    if (harmonic && o > 0 && n > 0) return static_cast<float>(1.0 / ((1.0 / n - 1.0 / o) * f + 1.0 / o));
    return static_cast<float>((std::fabs(n) - std::fabs(o)) * f + std::fabs(o));
  };
  for (int i = 0; i < kCaseFields; ++i) {
    const float o = *CaseField(oldCase_, i), n = *CaseField(newCase_, i);
    // Equal fields need no work during the move, but at progress 1 none is skipped, because points
    // marked with a minus sign still have to become 0.
    if (o == n && f < 1) continue;
    const float v = blend(o, n, i == 1);
    if (*CaseField(drawnCase_, i) != v) changed |= kCaseBit;
    *CaseField(drawnCase_, i) = v;
  }
  if (typeChanged_) {
    for (int i = 0; i < 10; ++i) {
      drawnCase_.head.x[i] = static_cast<float>(oldCase_.head.x[i] + (newCase_.head.x[i] - oldCase_.head.x[i]) * f);
      drawnCase_.head.y[i] = static_cast<float>(oldCase_.head.y[i] + (newCase_.head.y[i] - oldCase_.head.y[i]) * f);
    }
    changed |= kCaseBit;
  }
  for (int i = 0; i < kBulletFields; ++i) {
    const float o = *BulletField(oldBullet_, i), n = *BulletField(newBullet_, i);
    if (o == n && f < 1) continue;
    const float v = blend(o, n, i == 1);
    if (*BulletField(drawnBullet_, i) != v) changed |= kBulletBit;
    *BulletField(drawnBullet_, i) = v;
  }
  return changed;
}

// The new mesh goes to the end of the buffers, behind the other model. With the case in vertices 0
// to 999 and the bullet from 1000, rebuilding the case moves the bullet to 0 and lowers each of
// its indices by 1000.
void CartridgeMesh::BeginModel(int model) {
  MeshRange& r = ranges_[model];
  MeshRange& other = ranges_[1 - model];
  vertices_.erase(vertices_.begin() + static_cast<std::ptrdiff_t>(r.firstVertex * 3),
                  vertices_.begin() + static_cast<std::ptrdiff_t>((r.firstVertex + r.vertexCount) * 3));
  normals_.erase(normals_.begin() + static_cast<std::ptrdiff_t>(r.firstVertex * 3),
                 normals_.begin() + static_cast<std::ptrdiff_t>((r.firstVertex + r.vertexCount) * 3));
  texCoords_.erase(texCoords_.begin() + static_cast<std::ptrdiff_t>(r.firstVertex * 2),
                   texCoords_.begin() + static_cast<std::ptrdiff_t>((r.firstVertex + r.vertexCount) * 2));
  indices_.erase(indices_.begin() + static_cast<std::ptrdiff_t>(r.firstIndex),
                 indices_.begin() + static_cast<std::ptrdiff_t>(r.firstIndex + r.indexCount));
  batches_.erase(batches_.begin() + static_cast<std::ptrdiff_t>(r.firstBatch),
                 batches_.begin() + static_cast<std::ptrdiff_t>(r.firstBatch + r.batchCount));
  // The other model moves down over the gap.
  if (other.firstVertex > r.firstVertex) {
    other.firstVertex -= r.vertexCount;
    for (size_t i = 0; i < other.indexCount; ++i) {
      // The buffer has already shrunk while other.firstIndex still holds its old place, so the gap
      // is subtracted here; the field itself is corrected only after this loop.
      uint16_t& index = indices_[other.firstIndex - (other.firstIndex > r.firstIndex ? r.indexCount : 0) + i];
      index = static_cast<uint16_t>(index - r.vertexCount);
    }
  }
  if (other.firstIndex > r.firstIndex) {
    other.firstIndex -= r.indexCount;
    for (size_t b = 0; b < other.batchCount; ++b)
      batches_[other.firstBatch - (other.firstBatch > r.firstBatch ? r.batchCount : 0) + b].firstIndex -= r.indexCount;
  }
  if (other.firstBatch > r.firstBatch) other.firstBatch -= r.batchCount;
  r = MeshRange();
  r.firstVertex = vertices_.size() / 3;
  r.firstIndex = indices_.size();
  r.firstBatch = batches_.size();
  building_ = model;
  // Vertices are shared only from here on, so the first band cannot reuse one of the other model.
  previousBandStart_ = bandStart_ = r.firstVertex;
  overflow_ = false;
}

bool CartridgeMesh::EndModel() {
  MeshRange& r = ranges_[building_];
  // The counts are stored before the overflow test, because BeginModel needs them to cut a partial
  // mesh out again.
  r.vertexCount = vertices_.size() / 3 - r.firstVertex;
  r.indexCount = indices_.size() - r.firstIndex;
  r.batchCount = batches_.size() - r.firstBatch;
  const int model = building_;
  building_ = -1;
  if (!overflow_) return true;
  BeginModel(model);  // too big for 16-bit indices: left empty, not drawn
  building_ = -1;
  return false;
}

void CartridgeMesh::StartBatch(int material, int flags) {
  batches_.push_back(MeshBatch{material, flags, indices_.size(), 0});
}

uint16_t CartridgeMesh::AddVertex(float x, float y, float z, const float n[3], float s) {
  const size_t count = vertices_.size() / 3;
  // A shared ring can only lie in the previous band or this one, so the search goes no further
  // back. Neighbouring bands must pass identical distances, diameters and steps, as the match is
  // exact. Adding the normals smooths the shading over the shared edge; the sums are not unit
  // length.
  for (size_t v = previousBandStart_; v < count; ++v) {
    if (vertices_[v * 3] == x && vertices_[v * 3 + 1] == y && vertices_[v * 3 + 2] == z) {
      for (int k = 0; k < 3; ++k) normals_[v * 3 + k] += n[k];
      return static_cast<uint16_t>(v);
    }
  }
  // The highest 16-bit index is 65535, and the vertices of both models count towards it. The 0
  // only lets the caller carry on until EndModel drops the mesh.
  if (count >= 65536) {
    overflow_ = true;
    return 0;
  }
  vertices_.insert(vertices_.end(), {x, y, z});
  normals_.insert(normals_.end(), {n[0], n[1], n[2]});
  // Maps a disc of diameter s onto the unit texture square: z = s/2 with y = 0 gives (1, 0.5).
  // Untextured vertices store a pair too, because BeginModel cuts the buffers by common vertex
  // numbers.
  if (s != 0)
    texCoords_.insert(texCoords_.end(), {z / s + 0.5f, 0.5f - y / s});
  else
    texCoords_.insert(texCoords_.end(), {0.0f, 0.0f});
  return static_cast<uint16_t>(count);
}

// The order of the ends picks the visible side: rising x faces outward, falling x faces the axis,
// and a flat ring faces -x when its diameter grows and +x when it shrinks. Triangles wind
// counter-clockwise seen from that side.
void CartridgeMesh::Band(float x1, float d1, float x2, float d2, int steps, float s) {
  previousBandStart_ = bandStart_;
  bandStart_ = vertices_.size() / 3;
  const float k = x2 > x1 ? (d1 - d2) / (x2 - x1) : 0;
  auto vertex = [&](float x, float d, double angle) {
    const float r = d / 2;
    const float y = static_cast<float>(r * std::sin(angle));
    const float z = static_cast<float>(r * std::cos(angle));
    float n[3];
    if (x1 == x2) {
      n[0] = d2 <= d1 ? 1.0f : -1.0f, n[1] = 0, n[2] = 0;
    } else if (x1 < x2) {
      n[0] = k * d, n[1] = y, n[2] = z;  // the vertex less its ring's axis point (x - k d, 0, 0)
    } else {
      n[0] = 0, n[1] = -y, n[2] = -z;  // seen from inside
    }
    return AddVertex(x, y, z, n, s);
  };
  for (int step = 0; step < steps; ++step) {
    const double a0 = -2 * kPi * step / steps;
    const double a1 = -2 * kPi * (step + 1) / steps;
    // An end of diameter 0 is a single point, so one triangle per step is enough; the second would
    // have no area.
    if (d2 == 0) {
      const uint16_t p = vertex(x1, d1, a0), q = vertex(x1, d1, a1), w = vertex(x2, d2, a0);
      indices_.insert(indices_.end(), {p, q, w});
    } else if (d1 == 0) {
      const uint16_t p = vertex(x1, d1, a0), u = vertex(x2, d2, a1), w = vertex(x2, d2, a0);
      indices_.insert(indices_.end(), {p, u, w});
    } else {
      const uint16_t p = vertex(x1, d1, a0), q = vertex(x1, d1, a1), u = vertex(x2, d2, a1), w = vertex(x2, d2, a0);
      indices_.insert(indices_.end(), {p, q, u, p, u, w});
    }
  }
  if (!batches_.empty()) batches_.back().indexCount = indices_.size() - batches_.back().firstIndex;
}

// Rings and inward walls stay one band. Other pieces are cut at a quarter of the larger diameter:
// a length of 0.040 at diameter 0.012 gives thirteen bands of 0.003 and one of 0.001.
void CartridgeMesh::Subdivide(float x1, float d1, float x2, float d2, int steps, float s) {
  if (!(x1 < x2)) {
    Band(x1, d1, x2, d2, steps, s);
    return;
  }
  const float step = std::max(d1, d2) / 4;
  float x = x1, d = d1;
  while (step > 0 && x2 - x > step) {
    const float nx = x + step;
    // Computed from the original ends each time so that rounding does not add up; the closing band
    // uses x2 and d2 themselves, which the next piece must match exactly.
    const float nd = d1 + (d2 - d1) * (nx - x1) / (x2 - x1);
    Band(x, d, nx, nd, steps, s);
    x = nx, d = nd;
  }
  Band(x, d, x2, d2, steps, s);
}

void CartridgeMesh::Segment(float x1, float d1, float x2, float d2, int steps, float s) {
  if (std::fabs(x2 - x1) > kLongPiece) {
    const float dir = x2 > x1 ? 1.0f : -1.0f;
    const float slope = (d2 - d1) / (x2 - x1);
    const float xa = x1 + dir * kEndBand, xb = x2 - dir * kEndBand;
    const float da = d1 + slope * (xa - x1), db = d1 + slope * (xb - x1);
    Band(x1, d1, xa, da, steps, s);
    Subdivide(xa, da, xb, db, steps, s);
    Band(xb, db, x2, d2, steps, s);
  } else if (x1 == x2 && std::fabs(d2 - d1) > kLongPiece) {
    const float dir = d2 > d1 ? 1.0f : -1.0f;
    Band(x1, d1, x1, d1 + dir * kEndBand, steps, s);
    Subdivide(x1, d1 + dir * kEndBand, x1, d2 - dir * kEndBand, steps, s);
    Band(x1, d2 - dir * kEndBand, x1, d2, steps, s);
  } else {
    Subdivide(x1, d1, x2, d2, steps, s);
  }
}

bool CartridgeMesh::BuildCase(const CaseGeometry& g) {
  BeginModel(kCaseModel);
  const float D = g.record.headDiameter;
  const float q = std::sqrt(D);
  const float P = g.pocketDiameter, Pd = g.pocketDepth;
  const float F = D + g.head.y[0] * q;
  // The head face carries the stamp, which spans the face diameter.
  StartBatch(kMaterialCase, kBatchTextured);
  Segment(0, P, 0, F, kSteps, F);
  StartBatch(kMaterialCase);
  Segment(0.001f, P + 0.0001f, 0.001f, F - 0.001f, 20);
  // The floor is a ring of growing diameter, so it faces the head end. The wall then runs from the
  // floor back to the face, and the falling x makes Band turn it towards the axis.
  Segment(Pd, 0.0015f, Pd, P, kSteps);
  Segment(Pd, P, 0, P, kSteps);
  const std::vector<ProfilePoint> outline = CaseOutline(g);
  for (size_t i = 1; i < outline.size(); ++i)
    Segment(outline[i - 1].x, outline[i - 1].d, outline[i].x, outline[i].d, kSteps);
  return EndModel();
}

void CartridgeMesh::BulletSegment(float x1, float d1, float x2, float d2, float shift, float jacket, bool* split) {
  // A piece that crosses the jacket's end is split there; grey metal from there on.
  if (!*split && jacket > 0 && ((x1 < jacket && x2 > jacket) || (x1 > jacket && x2 < jacket))) {
    // Both halves use this diameter, so the cut leaves no gap: from 0.0070 at 0 to 0.0078 at
    // 0.004, a cut at 0.001 gets 0.0072.
    const float dj = d1 + (d2 - d1) * (jacket - x1) / (x2 - x1);
    Segment(x1 + shift, d1, jacket + shift, dj, kSteps);
    StartBatch(kMaterialGrey);
    *split = true;
    Segment(jacket + shift, dj, x2 + shift, d2, kSteps);
    return;
  }
  if (!*split && jacket > 0 && x1 >= jacket && x2 >= jacket && x1 != x2) {
    StartBatch(kMaterialGrey);
    *split = true;
  }
  Segment(x1 + shift, d1, x2 + shift, d2, kSteps);
}

bool CartridgeMesh::BuildBullet(const BulletData& b) {
  BeginModel(kBulletModel);
  const float D = b.diameter, L = b.length, N = b.noseLength, Ro = b.ogiveRadius, B = b.boattailLength;
  const float Db = b.baseDiameter, Dm = b.meplatDiameter, J = b.jacketExtent;
  const float shift = -L;  // the tip at x = 0
  // True once the change to grey is done. A bullet without a jacket is grey from the start, so it
  // counts as split already and no further batch is opened.
  bool split = J == 0;
  StartBatch(J != 0 ? kMaterialJacket : kMaterialGrey);
  BulletSegment(0, 0, 0, Db, shift, J, &split);
  if (B != 0) BulletSegment(0, Db, B, D, shift, J, &split);
  BulletSegment(B, D, L - N, D, shift, J, &split);

  // The ogive: the circle of radius Ro through the shank edge (0, 0) and the meplat edge (N, hm),
  // in (distance into the nose, radial drop) coordinates.
  const double hm = D / 2.0 - Dm / 2.0;
  // c is the chord and e the distance from its middle to the centre, on the axis side. With N
  // 0.020, hm 0.004 and Ro 0.052, e / c is 2.5 and the centre is (0, 0.052), so the nose leaves
  // the shank without a kink. For Ro below c / 2, e is not a number.
  const double c = std::sqrt(hm * hm + static_cast<double>(N) * N);
  const double e = std::sqrt(static_cast<double>(Ro) * Ro - c * c / 4);
  const double ca = N / 2.0 - e * hm / c, ch = hm / 2.0 + e * N / c;
  double a = 0, h = 0, guess = 0;
  bool first = true;
  for (int guard = 0; guard < 100000; ++guard) {
    double na = a + D / 4.0;
    // The guessed drop is the last drop plus the last correction, 0 at first; the point is then
    // pulled onto the circle along its radius. With the numbers above and D 0.008, the first guess
    // (0.002, 0) lands at about (0.0019985, 0.0000384).
    double nh = first ? 0 : 2 * h - guess;
    const double g = nh;
    const double da = na - ca, dh = nh - ch;
    const double len = std::sqrt(da * da + dh * dh);
    na = ca + Ro * da / len;
    nh = ch + Ro * dh / len;
    // A radius too small for the chord or any other fault of the arithmetic ends the march.
    if (!std::isfinite(na) || !std::isfinite(nh)) break;
    const bool last = na >= N || nh >= hm;
    if (last) na = N, nh = hm;
    const float x1 = static_cast<float>(L - N + a), x2 = static_cast<float>(L - N + na);
    const float d1 = static_cast<float>(D - 2 * h), d2 = static_cast<float>(D - 2 * nh);
    // The ogive calls Band directly, without Segment's end bands, so the normals blend from band
    // to band along the curve.
    if (!split && J > 0 && x1 < J && x2 > J) {
      const float dj = d1 + (d2 - d1) * (J - x1) / (x2 - x1);
      Band(x1 + shift, d1, J + shift, dj, kSteps, 0);
      StartBatch(kMaterialGrey);
      split = true;
      Band(J + shift, dj, x2 + shift, d2, kSteps, 0);
    } else {
      if (!split && J > 0 && x1 >= J) {
        StartBatch(kMaterialGrey);
        split = true;
      }
      Band(x1 + shift, d1, x2 + shift, d2, kSteps, 0);
    }
    guess = g;
    a = na, h = nh;
    first = false;
    if (last) break;
  }
  if (Dm != 0) {
    previousBandStart_ = bandStart_ = vertices_.size() / 3;  // the meplat shares no vertices
    if (L > J) {
      if (!split && J > 0) StartBatch(kMaterialGrey);
      Segment(0, Dm, 0, 0, kSteps);
    } else {
      Segment(-0.0005f, 0, -0.0005f, Dm, kSteps);
    }
  }
  return EndModel();
}

}  // namespace trajex

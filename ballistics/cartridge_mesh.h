// The cartridge view's meshes: the case and the bullet as surfaces of revolution from their
// records, in buffers that the two models share (vertices, normals, texture coordinates, 16-bit
// indices and draw batches), ready for GL 1.1 arrays. Portable: no GL here.
#pragma once

#include "ballistics/trajex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trajex {

enum MeshMaterial : int { kMaterialCase = 0, kMaterialJacket = 1, kMaterialGrey = 2 };
constexpr int kBatchTextured = 0x200;
constexpr int kCaseModel = 0;
constexpr int kBulletModel = 1;

struct MeshBatch {
  int material;
  int flags;  // kBatchTextured for the head face
  size_t firstIndex;
  size_t indexCount;
};

struct MeshRange {
  size_t firstVertex = 0, vertexCount = 0;
  size_t firstIndex = 0, indexCount = 0;
  size_t firstBatch = 0, batchCount = 0;
};

// A head table: ten (x, y) pairs in their stored form (metres divided by the square root of the
// reference head diameter); a head of diameter D has the point (x sqrt(D), D + y sqrt(D)).
struct HeadTable {
  float x[10];
  float y[10];
};
// The standard tables of case types 0 to 4; type 5 (the record's own table) through HeadTableOf.
const HeadTable& StandardHeadTable(int caseType);
HeadTable HeadTableOf(const CaseData& caseData);

// What the case mesh is built from: the record's fields, the head table in use and the primer
// pocket (diameter, depth) of the head variant.
struct CaseGeometry {
  CaseData record{};
  HeadTable head{};
  float pocketDiameter = 0;
  float pocketDepth = 0;
};
CaseGeometry CaseGeometryOf(const CaseData& caseData);

// One point of a profile: distance along the axis and diameter.
struct ProfilePoint {
  float x;
  float d;
};
// The case's outline from the head face on: the face edge, the head table's points and the body.
std::vector<ProfilePoint> CaseOutline(const CaseGeometry& g);

// The geometry drawn while a move runs: the old records blend into the new ones by the move's
// progress. Lengths blend harmonically, everything else linearly; a profile point that only one
// side has is given to the other at the same distance on its own outline, so that it grows out
// of the profile (or sinks into it) instead of appearing at once.
class GeometryBlend {
 public:
  GeometryBlend();
  // Starts a blend from what is drawn to the new records. Fields of a model that the move does
  // not show take their new values at once; *rebuildLater gets that model's changed bit
  // (kTransitionCaseChanged 0x2000, kTransitionBulletChanged 0x4000). Answers the case-change
  // measure (0 to 0.5).
  double Start(const BulletData& bullet, const CaseData& caseData, bool showCase, bool showBullet,
               uint32_t* rebuildLater);
  // The drawn geometry at progress f (0 to 1); answers the changed bits of the models it moved.
  uint32_t Apply(double f);
  const CaseGeometry& Case() const { return drawnCase_; }
  const BulletData& Bullet() const { return drawnBullet_; }

 private:
  CaseGeometry oldCase_, newCase_, drawnCase_;
  BulletData oldBullet_{}, newBullet_{}, drawnBullet_{};
  bool typeChanged_ = false;
};

class CartridgeMesh {
 public:
  // Rebuilds a model: its old vertices, indices and batches leave, everything after them moves
  // down (the other model's ranges, the stored indices and the batches' first indices with it),
  // and the new mesh is appended. False when the mesh does not fit 16-bit indices (the model is
  // then left empty and not drawn).
  bool BuildCase(const CaseGeometry& g);
  bool BuildBullet(const BulletData& b);

  const std::vector<float>& Vertices() const { return vertices_; }
  const std::vector<float>& Normals() const { return normals_; }
  const std::vector<float>& TexCoords() const { return texCoords_; }
  const std::vector<uint16_t>& Indices() const { return indices_; }
  const std::vector<MeshBatch>& Batches() const { return batches_; }
  const MeshRange& Range(int model) const { return ranges_[model]; }

  // The building primitives (public for tests): a band swept in n angle steps with a texture
  // scale (0: no texture coordinates), and a segment made of bands.
  void Band(float x1, float d1, float x2, float d2, int steps, float textureScale);
  void Segment(float x1, float d1, float x2, float d2, int steps, float textureScale = 0);
  void StartBatch(int material, int flags = 0);
  void BeginModel(int model);
  bool EndModel();

 private:
  uint16_t AddVertex(float x, float y, float z, const float normal[3], float textureScale);
  void Subdivide(float x1, float d1, float x2, float d2, int steps, float textureScale);
  void BulletSegment(float x1, float d1, float x2, float d2, float shift, float jacket, bool* split);

  std::vector<float> vertices_, normals_, texCoords_;
  std::vector<uint16_t> indices_;
  std::vector<MeshBatch> batches_;
  MeshRange ranges_[2];
  int building_ = -1;
  size_t previousBandStart_ = 0;  // shared vertices are looked for from here on
  size_t bandStart_ = 0;
  bool overflow_ = false;
};

}  // namespace trajex

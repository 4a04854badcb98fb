#include "ballistics/cartridge_mesh.h"

#include "ballistics/drag.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace trajex {
namespace {

using testing::Bullet;
using testing::Case;

// The bullet as the library holds it: checked, with its ogive radius worked out.
BulletData Checked(BulletData b) {
  BulletShape shape;
  char message[256];
  EXPECT_EQ(ValidateBullet(b, shape, message, sizeof message), kOk) << message;
  return b;
}

// True when the mesh has a vertex at x whose distance from the axis is the radius.
bool HasRing(const CartridgeMesh& m, int model, float x, float diameter) {
  const MeshRange& r = m.Range(model);
  for (size_t v = r.firstVertex; v < r.firstVertex + r.vertexCount; ++v) {
    const float* p = &m.Vertices()[v * 3];
    if (std::fabs(p[0] - x) < 1e-7f && std::fabs(std::hypot(p[1], p[2]) - diameter / 2) < 1e-7f) return true;
  }
  return false;
}

TEST(CartridgeMesh, TypeZeroHeadHasItsFaceAndGroove) {
  CaseData c = Case();
  c.caseType = 0;
  c.headDiameter = 0.01195f;
  const CaseGeometry g = CaseGeometryOf(c);
  const std::vector<ProfilePoint> outline = CaseOutline(g);
  ASSERT_GE(outline.size(), 5u);
  EXPECT_NEAR(outline[0].d, 0.01121f, 1e-7f);  // the face
  EXPECT_NEAR(outline[3].x, 0.00137f, 1e-7f);
  EXPECT_NEAR(outline[3].d, 0.01039f, 1e-7f);  // the groove
  EXPECT_NEAR(outline[4].x, 0.00277f, 1e-7f);
  EXPECT_NEAR(outline[4].d, 0.01039f, 1e-7f);
  EXPECT_NEAR(outline.back().x, c.caseLength, 1e-7f);
  EXPECT_NEAR(outline.back().d, c.neckDiameter, 1e-7f);
  CartridgeMesh m;
  ASSERT_TRUE(m.BuildCase(g));
  EXPECT_TRUE(HasRing(m, kCaseModel, 0, 0.01121f));
  EXPECT_TRUE(HasRing(m, kCaseModel, 0.00137f, 0.01039f));
  EXPECT_TRUE(HasRing(m, kCaseModel, 0.00277f, 0.01039f));
  // The head face is the one textured batch, its stamp spanning the face diameter.
  ASSERT_GE(m.Batches().size(), 2u);
  EXPECT_EQ(m.Batches()[0].flags, kBatchTextured);
  EXPECT_EQ(m.Batches()[1].flags, 0);
  // A larger head scales the table by the square root of its diameter.
  c.headDiameter = 0.0132f;
  const std::vector<ProfilePoint> big = CaseOutline(CaseGeometryOf(c));
  EXPECT_NEAR(big[3].x, 0.00137f * std::sqrt(0.0132f / 0.01195f), 1e-7f);
}

TEST(CartridgeMesh, BandNormalsTrianglesAndSharedVertices) {
  struct Case {
    float x1, d1, x2, d2;
    float nx;        // the x part of the first vertex's normal
    bool inward;     // the radial part points at the axis
    size_t indices;  // per step
  } cases[] = {
      {0, 0.004f, 0, 0.010f, -1, false, 6},  // a flat ring growing outward faces -x
      {0, 0.010f, 0, 0.004f, 1, false, 6},     {0, 0.010f, 0.002f, 0.010f, 0, false, 6},  // a cylinder
      {0.003f, 0.004f, 0, 0.004f, 0, true, 6},  // seen from inside (a pocket wall)
      {0, 0.010f, 0, 0, 1, false, 3},           // a disc closing to the axis
      {0, 0, 0, 0.010f, -1, false, 3},
  };
  for (const Case& c : cases) {
    CartridgeMesh m;
    m.BeginModel(kCaseModel);
    m.StartBatch(kMaterialCase);
    m.Band(c.x1, c.d1, c.x2, c.d2, 10, 0);
    ASSERT_TRUE(m.EndModel());
    EXPECT_EQ(m.Indices().size(), 10 * c.indices) << c.x1 << " " << c.d1;
    const float* p = &m.Vertices()[0];
    const float* n = &m.Normals()[0];
    EXPECT_EQ((n[0] > 0) - (n[0] < 0), static_cast<int>(c.nx));  // normals are summed, not normalised
    if (c.x1 != c.x2) {
      EXPECT_EQ(p[1] * n[1] + p[2] * n[2] < 0, c.inward);
    }
  }
  // Two bands in a row share their common ring: its normals are summed.
  CartridgeMesh m;
  m.BeginModel(kCaseModel);
  m.StartBatch(kMaterialCase);
  m.Band(0, 0.01f, 0.001f, 0.01f, 8, 0);
  const size_t one = m.Vertices().size() / 3;
  m.Band(0.001f, 0.01f, 0.002f, 0.01f, 8, 0);
  ASSERT_TRUE(m.EndModel());
  EXPECT_LT(m.Vertices().size() / 3 - one, one) << "the shared ring is not added again";
  // A cone's normal at a vertex is the vertex less its ring's axis point.
  CartridgeMesh cone;
  cone.BeginModel(kCaseModel);
  cone.StartBatch(kMaterialCase);
  cone.Band(0, 0.012f, 0.004f, 0.008f, 4, 0);
  ASSERT_TRUE(cone.EndModel());
  const float* cn = &cone.Normals()[0];
  EXPECT_NEAR(cn[0] / std::hypot(cn[1], cn[2]), (0.012f - 0.008f) / 0.004f * 0.012f / (0.012f / 2), 1e-4f);
}

TEST(CartridgeMesh, TextureCoordinatesSpanTheScale) {
  CartridgeMesh m;
  m.BeginModel(kCaseModel);
  m.StartBatch(kMaterialCase, kBatchTextured);
  m.Band(0, 0.004f, 0, 0.010f, 4, 0.010f);
  ASSERT_TRUE(m.EndModel());
  for (size_t v = 0; v < m.Vertices().size() / 3; ++v) {
    const float y = m.Vertices()[v * 3 + 1], z = m.Vertices()[v * 3 + 2];
    EXPECT_FLOAT_EQ(m.TexCoords()[v * 2], z / 0.010f + 0.5f);
    EXPECT_FLOAT_EQ(m.TexCoords()[v * 2 + 1], 0.5f - y / 0.010f);
    EXPECT_GE(m.TexCoords()[v * 2], 0.0f);
    EXPECT_LE(m.TexCoords()[v * 2], 1.0f);
  }
}

TEST(CartridgeMesh, JacketDecidesTheBulletsMaterials) {
  struct Case {
    float jacket;
    std::set<int> materials;
    bool meplatInset;
  } cases[] = {
      {0, {kMaterialGrey}, false},
      {0.0315f, {kMaterialJacket}, true},  // up to the tip
      {0.05f, {kMaterialJacket}, true},    // past it
      {0.02f, {kMaterialJacket, kMaterialGrey}, false},
  };
  for (const Case& c : cases) {
    BulletData b = Bullet();
    b.jacketExtent = c.jacket;
    b = Checked(b);
    CartridgeMesh m;
    ASSERT_TRUE(m.BuildBullet(b));
    std::set<int> materials;
    for (const MeshBatch& batch : m.Batches())
      if (batch.indexCount > 0) materials.insert(batch.material);
    EXPECT_EQ(materials, c.materials) << c.jacket;
    // The meplat disc closes to the axis at the tip, or 0.0005 m inside it under a full jacket.
    EXPECT_EQ(HasRing(m, kBulletModel, -0.0005f, 0), c.meplatInset) << c.jacket;
    EXPECT_EQ(HasRing(m, kBulletModel, 0, 0), !c.meplatInset) << c.jacket;
    EXPECT_TRUE(HasRing(m, kBulletModel, 0, b.meplatDiameter)) << "the ogive ends at the meplat edge";
    // The base sits at -length, the ogive reaches the meplat edge at the tip.
    EXPECT_TRUE(HasRing(m, kBulletModel, -b.length, b.baseDiameter));
    float lowest = 0, highest = -1;
    for (size_t v = 0; v < m.Vertices().size() / 3; ++v) {
      lowest = std::min(lowest, m.Vertices()[v * 3]);
      highest = std::max(highest, m.Vertices()[v * 3]);
    }
    EXPECT_NEAR(lowest, -b.length, 1e-7f);
    EXPECT_NEAR(highest, 0, 1e-7f);
  }
}

TEST(CartridgeMesh, AnOgiveRadiusTooSmallForTheNoseStopsTheMarch) {
  BulletData b = Checked(Bullet());
  b.ogiveRadius = 0.001f;  // shorter than half the chord: no circle
  CartridgeMesh m;
  EXPECT_TRUE(m.BuildBullet(b));
  EXPECT_GT(m.Indices().size(), 0u);  // base, boattail and shank are still there
}

// Both models share the buffers: rebuilding one moves the other down without changing it.
TEST(CartridgeMesh, IndicesStayConsistentWhenEachModelIsRebuiltInTurn) {
  auto consistent = [](const CartridgeMesh& m) {
    size_t batchTotal = 0;
    for (int model = 0; model < 2; ++model) {
      const MeshRange& r = m.Range(model);
      for (size_t i = r.firstIndex; i < r.firstIndex + r.indexCount; ++i)
        if (m.Indices()[i] < r.firstVertex || m.Indices()[i] >= r.firstVertex + r.vertexCount) return false;
      size_t covered = 0;
      for (size_t b = r.firstBatch; b < r.firstBatch + r.batchCount; ++b) {
        const MeshBatch& batch = m.Batches()[b];
        if (batch.firstIndex != r.firstIndex + covered) return false;
        covered += batch.indexCount;
      }
      if (covered != r.indexCount) return false;
      batchTotal += r.batchCount;
    }
    return batchTotal == m.Batches().size() &&
           m.Vertices().size() / 3 == m.Range(0).vertexCount + m.Range(1).vertexCount;
  };
  auto modelVertices = [](const CartridgeMesh& m, int model) {
    const MeshRange& r = m.Range(model);
    std::vector<float> v;
    for (size_t i = r.firstIndex; i < r.firstIndex + r.indexCount; ++i) {
      const size_t k = m.Indices()[i];
      v.insert(v.end(), {m.Vertices()[k * 3], m.Vertices()[k * 3 + 1], m.Vertices()[k * 3 + 2]});
    }
    return v;
  };
  CartridgeMesh m;
  CaseData c = Case();
  ASSERT_TRUE(m.BuildCase(CaseGeometryOf(c)));
  ASSERT_TRUE(m.BuildBullet(Checked(Bullet())));
  ASSERT_TRUE(consistent(m));
  const std::vector<float> bullet = modelVertices(m, kBulletModel);
  c.caseType = 4;
  c.headDiameter = 0.0132f;
  ASSERT_TRUE(m.BuildCase(CaseGeometryOf(c)));  // the bullet moves down
  EXPECT_TRUE(consistent(m));
  EXPECT_EQ(m.Range(kBulletModel).firstVertex, 0u);
  EXPECT_EQ(modelVertices(m, kBulletModel), bullet);
  const std::vector<float> caseVertices = modelVertices(m, kCaseModel);
  BulletData b = Bullet();
  b.jacketExtent = 0.02f;
  ASSERT_TRUE(m.BuildBullet(Checked(b)));  // the case moves down
  EXPECT_TRUE(consistent(m));
  EXPECT_EQ(m.Range(kCaseModel).firstVertex, 0u);
  EXPECT_EQ(modelVertices(m, kCaseModel), caseVertices);
}

}  // namespace
}  // namespace trajex

namespace trajex {
namespace {

TEST(GeometryBlend, AProfilePointOnlyInTheNewCaseGrowsOutOfTheOldProfile) {
  CaseData oldCase = testing::Case();
  oldCase.point2Distance = 0;  // the old case has no second profile point
  oldCase.point2Diameter = 0;
  GeometryBlend blend;
  uint32_t later = 0;
  blend.Start(testing::Bullet(), oldCase, true, true, &later);
  blend.Apply(1);
  const CaseData newCase = testing::Case();
  blend.Start(testing::Bullet(), newCase, true, true, &later);
  EXPECT_EQ(later, 0u);
  // At the start the new point lies on the old outline, between point 1 and the neck.
  const float x = newCase.point2Distance;
  const float onOld = oldCase.point1Diameter + (oldCase.neckDiameter - oldCase.point1Diameter) *
                                                   (x - oldCase.point1Distance) /
                                                   (oldCase.caseLength - oldCase.point1Distance);
  EXPECT_NEAR(blend.Case().record.point2Distance, x, 1e-7f);
  EXPECT_NEAR(blend.Case().record.point2Diameter, onOld, 1e-7f);
  blend.Apply(0.5);
  EXPECT_NEAR(blend.Case().record.point2Diameter, (onOld + newCase.point2Diameter) / 2, 1e-7f);
  blend.Apply(1);
  EXPECT_EQ(blend.Case().record.point2Diameter, newCase.point2Diameter);
  // And back: the point sinks into the profile and is gone at the end.
  blend.Start(testing::Bullet(), oldCase, true, true, &later);
  blend.Apply(0.999);
  EXPECT_GT(blend.Case().record.point2Distance, 0);
  blend.Apply(1);
  EXPECT_EQ(blend.Case().record.point2Distance, 0);
}

TEST(GeometryBlend, LengthsBlendHarmonicallyAndTheMeasureIsBounded) {
  GeometryBlend blend;
  uint32_t later = 0;
  blend.Start(testing::Bullet(), testing::Case(), true, true, &later);
  blend.Apply(1);
  CaseData longer = testing::Case();
  longer.caseLength = 0.0635f;
  const double measure = blend.Start(testing::Bullet(), longer, true, true, &later);
  EXPECT_NEAR(measure, 0.1 * (0.0635 - 0.0513) / 0.01194, 1e-6);
  blend.Apply(0.5);
  EXPECT_NEAR(blend.Case().record.caseLength, 1.0 / ((1 / 0.0635 - 1 / 0.0513) * 0.5 + 1 / 0.0513), 1e-7);
  blend.Apply(1);
  // A new case type is at least 0.05; a huge change at most 0.5.
  CaseData other = longer;
  other.caseType = 3;
  EXPECT_NEAR(blend.Start(testing::Bullet(), other, true, true, &later), 0.05, 1e-9);
  blend.Apply(1);
  other.caseLength = 1.0f;
  EXPECT_EQ(blend.Start(testing::Bullet(), other, true, true, &later), 0.5);
}

TEST(GeometryBlend, AModelNotShownTakesItsNewRecordAtOnce) {
  GeometryBlend blend;
  uint32_t later = 0;
  blend.Start(testing::Bullet(), testing::Case(), true, true, &later);
  blend.Apply(1);
  CaseData longer = testing::Case();
  longer.caseLength = 0.0635f;
  BulletData heavier = testing::Bullet();
  heavier.length = 0.035f;
  const double measure = blend.Start(heavier, longer, false, true, &later);
  EXPECT_EQ(later, 0x2000u);
  EXPECT_EQ(blend.Case().record.caseLength, 0.0635f);          // at once
  EXPECT_EQ(blend.Bullet().length, testing::Bullet().length);  // blends from the old one
  EXPECT_NEAR(measure, 0.1 * (0.035 - 0.0315) / 0.00782, 1e-6);
}

}  // namespace
}  // namespace trajex

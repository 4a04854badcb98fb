/*
 * Checks a bullet, reduces its measurements to calibre ratios and supplies the drag curves a
 * flight reads. ValidateBullet has to run first, because it normalises the bullet in place and
 * fills the shape that the estimators and Prepare rely on. Prepare then selects a standard table,
 * scaled if there is a second model, or fills block_ by running the estimators over a Mach grid.
 * During the flight Cd and Yaw merely interpolate, so the long formulas stay out of the
 * integration loop.
 */
#include "ballistics/drag.h"
#include "angles.h"

#include "ballistics/fault_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace trajex {

namespace {

// Model number + 2 -> table: GS, GI, none, G1, G2, none, none, G5, G6, G7, G8.
constexpr int kTableOfIndex[11] = {0, 1, -1, 2, 3, -1, -1, 4, 5, 6, 7};

float Pow(float a, float b) { return std::pow(a, b); }
float Sq(float a) { return a * a; }

}  // namespace

const float* StandardTableAt(int index) {
  if (index < 0 || index > 10 || kTableOfIndex[index] < 0) return nullptr;
  return kStandardDragTables[kTableOfIndex[index]];
}

float LookUpTable(const float* table, float mach) {
  const float x = mach / 0.05f;
  int i = 0;
  // i stays within 0 to 99, so the last row read is 100. The bound is applied before the cast
  // because a huge float does not fit an int; a NaN leaves i at 0 and comes out as NaN. Mach 5.2
  // gives x = 104 and f = 5, hence -4 * table[99] + 5 * table[100].
  if (x > 0.0f) i = x < 99.0f ? static_cast<int>(x) : 99;
  const float f = x - static_cast<float>(i);
  return (1.0f - f) * table[i] + f * table[i + 1];
}

// The order matters, as later steps divide by values that earlier checks have shown to be
// positive. On an error the bullet and shape may already be partly changed, and an unavailable
// drag model returns its code without writing message.
int ValidateBullet(BulletData& b, BulletShape& s, char* message, size_t messageSize) {
  auto fail = [&](int error, const char* text) {
    std::snprintf(message, messageSize, "%s", text);
    return error;
  };
  const float D = b.diameter, L = b.length, LN = b.noseLength;
  // Written as "not valid" so that a NaN fails the check instead of slipping through.
  if (!(D > 0) || !(LN > 0) || !(b.boattailLength >= 0) || !(b.meplatDiameter >= 0) || !(b.baseDiameter > 0) ||
      !(b.ogiveRadius >= 0) || !(b.jacketExtent >= 0) || !(b.jacketThickness >= 0) || !(b.jacketDensity > 0))
    return fail(kBulletDimensionInvalid, "Bullet physical dimension is invalid");
  if (!(b.rtr >= 0 && b.rtr <= 1)) return fail(kRtRInvalid, "Rt/R nose shape is invalid.  Must range from 0 to 1.");
  if (!(L > LN + b.boattailLength))
    return fail(kNoseAndBoattailTooLong, "Combined length of nose and boattail is longer than bullet");
  if (!(b.meplatDiameter < D) || !(b.baseDiameter <= D))
    return fail(kMeplatOrBaseTooWide, "Meplat or base diameter is greater than bullet diameter");
  if (!(2.0f * b.jacketThickness < D)) return fail(kJacketTooThick, "Jacket is thicker than bullet diameter");

  const float h = (D - b.meplatDiameter) / 2.0f;
  // Radius of an arc that joins the body without a corner, from R^2 = (R - h)^2 + LN^2: h = 1 and
  // LN = 5 give 13. The meplat check above keeps h positive.
  const float rt = (h + LN * LN / h) / 2.0f;
  s.tangentRadius = rt;
  // A radius of 0 means it is derived from Rt/R. Towards a cone that quotient runs to infinity, so
  // 100 m is used instead.
  if (b.ogiveRadius == 0.0f) {
    b.ogiveRadius = b.rtr >= 0.001f ? rt / b.rtr : 100.0f;
  } else if (b.ogiveRadius < rt) {
    // A shortfall of up to a tenth is raised to the tangent radius. With rt = 50 mm, 46 mm becomes
    // 50 mm, while 44 mm is 12 % short and refused.
    if ((rt - b.ogiveRadius) / rt > 0.1f) {
      std::snprintf(message, messageSize,
                    "Ogive radius is too small.  Minimum (for tangent ogive) for this bullet is %.4g calibres.",
                    static_cast<double>(rt / D));
      return kOgiveRadiusTooSmall;
    }
    b.ogiveRadius = rt;
  }
  // Afterwards a boattail has both a length and a reduced base, or neither. The estimators count
  // on this where they divide by LBT or by 1 - DB * DB.
  if (b.baseDiameter == D)
    b.boattailLength = 0.0f;
  else if (b.boattailLength == 0.0f)
    b.baseDiameter = D;
  if (b.jacketExtent == 0.0f)
    b.jacketThickness = 0.0f;
  else if (b.jacketThickness == 0.0f)
    b.jacketExtent = 0.0f;

  s.ld = L / D;
  s.lnd = LN / D;
  s.lbtd = b.boattailLength / D;
  s.dbd = b.baseDiameter / D;
  s.dmd = b.meplatDiameter / D;
  if (s.ld > 7.0f)
    return fail(kBulletTooLong, "Bullet length is too long for accurate modelling.  Maximum length is 7 calibres.");
  if (s.lnd < 1.5f)
    return fail(kNoseTooShort,
                "Bullet nose length is too short for accurate modelling.  Minimum length is 1.5 calibres.");

  s.d2 = D * D;
  s.model1Index = b.dragModel + 2;
  if (!StandardTableAt(s.model1Index)) return kDragModelNotAvailable;
  s.model2Index = b.secondModel + 2;
  if (s.model2Index != 2 && !StandardTableAt(s.model2Index)) return kDragModelNotAvailable;

  bool finite = AllFinite({b.mass, b.bc, b.ogiveRadius, s.ld, s.lnd, s.lbtd, s.dbd, s.dmd, s.d2, rt, b.jacketExtent,
                           b.jacketThickness, b.jacketDensity});
  if (s.model2Index != 2) finite = finite && std::isfinite(b.scaleMach);
  if (!finite) return fail(kFloatingPointFault, "Bad bullet data!");
  return kOk;
}

// Sums five separately fitted parts, with lengths in calibres. M must be above 0 because M2 and
// sqrt(re) are divisors, which is why Prepare passes 0.0001 for the first row.
float EstimateZeroYawDrag(const BulletData& b, const BulletShape& s, float M) {
  const float M2 = M * M;
  const float LN = s.lnd, L = s.ld, LBT = s.lbtd, DB = s.dbd, DM = s.dmd, RtR = b.rtr;

  // Skin friction.
  const float swn = 1.5708f * LN * (1.0f + 1.0f / (8.0f * LN * LN)) * (1.0f + (0.333f + 0.02f / (LN * LN)) * RtR);
  const float swc = kPiF * (L - LN);
  const float sw = swn + swc;
  const float re = 23296300.0f * M * L * b.diameter;
  const float laminar = 1.328f * Pow(1.0f + 0.12f * M2, -0.12f) / std::sqrt(re);
  const float turbulent = 0.455f * Pow(1.0f + 0.21f * M2, -0.32f) / Pow(std::log10(re), 2.58f);
  // Value 0 is laminar over the whole bullet, 1 is laminar on the nose and turbulent behind it,
  // and other values are turbulent throughout.
  const float cn = b.boundaryLayer == 0 || b.boundaryLayer == 1 ? laminar : turbulent;
  const float cb = b.boundaryLayer == 0 ? laminar : turbulent;
  const float sn = 1.2732f * sw * cn, sb = 1.2732f * sw * cb;
  const float friction = (sn * swn + sb * swc) / sw;

  // Base drag.
  const float k = M >= 1.0f ? 0.0345f * M2 + 0.2477f : 0.0531f * M2 + 0.1875f;
  float pb = (1.0f + 0.09f * M2 * (1.0f - std::exp(LN - L))) * (1.0f + 0.25f * M2 * (1.0f - DB)) / (1.0f + k * M2);
  pb = std::max(pb, 0.0f);
  const float base = 1.4286f * DB * DB * (1.0f - pb) / M2;

  // Meplat.
  const float pr = M > 1.0f ? Pow(1.2f * M2, 3.5f) * Pow(6.0f / (7.0f * M2 - 1.0f), 2.5f) : Pow(1.0f + 0.2f * M2, 3.5f);
  const float cm = 1.122f * (pr - 1.0f) * DM * DM / M2;
  const float C = (M2 - 1.0f) / (2.4f * M2);
  float meplat = 0.0f;
  if (M >= 1.41f)
    meplat = 0.85f * cm;
  else if (M > 0.91f)
    meplat = (0.254f + 2.88f * C) * cm;

  // Head wave.
  const float tr = (1.0f - DM) / LN;
  float B = 0.0f, cdh = 0.0f;
  if (M > 1.0f) {
    const float a1 = RtR * (0.595f * RtR - 0.5313f) + 0.7156f;
    const float a2 = 0.0779f * RtR + 0.0796f;
    const float a3 = 0.049f * RtR + 1.587f;
    const float a4 = 0.1658f * RtR + 0.1122f;
    B = std::sqrt(M2 - 1.0f);
    const float mc = 1.0f + 0.368f * Pow(tr, 1.85f);
    // B tends to 0 just above Mach 1 and the division by z * z would blow up, so below mc the
    // value for mc is held.
    const float z = mc <= M ? B : std::sqrt(mc * mc - 1.0f);
    cdh = (a1 - a2 * tr * tr) * Pow(z * tr, a4 * tr + a3) / (z * z);
  } else if (M > 1.0f / std::sqrt(1.0f + 0.552f * Pow(tr, 0.8f))) {
    // At the Mach number where this branch begins, C is -0.23 * tr^0.8, so the two terms cancel
    // and the wave drag starts from 0.
    cdh = 0.368f * Pow(tr, 1.8f) + 1.6f * tr * C;
  }
  const float head = cdh + meplat;

  // Boattail.
  float boattail = 0.0f;
  if (M > 0.85f && LBT != 0.0f) {
    const float ff = (1.0f - DB) / (2.0f * LBT);
    // B is small just above Mach 1 and 0 below it, so the form dividing by B is kept for higher
    // speeds. The two transonic forms meet at Mach 1, where C = 0 leaves the factors 1.774 and 1 /
    // 0.564 = 1.773.
    if (M > 1.101f) {
      const float X = Pow(tr * M, 1.6f);
      const float e1 = std::exp(-1.1952f * (L - LN - LBT) / M);
      const float y = B / 0.85f;
      const float e2 = std::exp(-LBT / y);
      const float K = 2.0f * ff / B +
                      e1 * (1.0f - 0.6f * RtR / M) * ((0.25f * tr + 5.0f / (6.0f * B)) * tr - 0.7435f * X / M2) -
                      (2.4f * M2 * M2 - 4.0f * (M2 - 1.0f)) * ff * ff / (2.0f * Sq(M2 - 1.0f));
      boattail = 4.0f * ff * K * y * ((1.0f - e2) + 2.0f * ff * ((LBT + y) * e2 - y));
    } else {
      const float f3 = ff * (ff * ff + 2.0f * ff);
      const float e = std::exp(-2.0f * LBT);
      const float g = (1.0f - e) + 2.0f * ff * (e * (LBT + 0.5f) - 0.5f);
      boattail = M > 1.0f ? 2.0f * f3 * g * (1.774f - 9.3f * C) : 2.0f * f3 * g / (1250.0f * C * C + 0.564f);
    }
  }
  return std::max(head, 0.0f) + std::max(friction, 0.0f) + std::max(boattail, 0.0f) + std::max(base, 0.0f);
}

// Finds the nose's normal force, takes off the boattail's loss, then places both along the bullet
// to get the overturning moment. Lift and yaw drag are fitted from the same net force cn. Moment
// arms start at the tip of a nose extended to a sharp point.
YawCoefficients EstimateYawCoefficients(const BulletData& b, const BulletShape& s, float xcg, float M) {
  const float M2 = M * M;
  const float LN = s.lnd, L = s.ld, LBT = s.lbtd, DB = s.dbd, DM = s.dmd, RtR = b.rtr;
  const float LA = L - LN;

  // Effective nose length and nose class.
  int noseClass;
  float sEff;
  if (RtR < 0.1f) {
    noseClass = 3;
    sEff = LN / (1.0f - DM);
  } else {
    // Length of a tangent ogive carried on to a point; with DM = 0 it gives back LN. Shapes
    // between cone and tangent ogive use the mean of both lengths.
    const float s0 = std::sqrt((Sq(1.0f - DM) / 4.0f + LN * LN) / (1.0f - DM) - 0.25f);
    if (RtR > 0.8f) {
      noseClass = 2;
      sEff = s0;
    } else {
      noseClass = 1;
      sEff = (LN / (1.0f - DM) + s0) / 2.0f;
    }
  }
  const float B = std::sqrt(std::fabs(M2 - 1.0f));
  const float B95 = std::sqrt(std::fabs(M2 - 0.9025f));
  const float q = M2 / sEff;

  // Nose normal force.
  float cna;
  if (M <= 1.19f) {
    if (q <= 0.25f)
      cna = 0.856f * q - 0.044f * LA + 1.963f;
    else if (q <= 0.35f)
      cna = (0.43f * q - 0.1515f) * LA + 2.202f - 0.1f * q;
    else if (q <= 0.4f)
      cna = 0.573f * q + (0.104f - 0.3f * q) * LA + 1.9665f;
    else
      cna = (0.12f * q - 0.064f) * LA - 0.227f * q + 2.2865f;
  } else {
    cna = 0.921f * B / sEff + 1.974f;
  }

  // Boattail loss.
  float cnb;
  if (M <= 0.951f && LBT >= 0.48f) {
    const float db75 = Pow(DB, 0.75f);
    cnb = (71.14601f * LBT + (15.083f * LBT * LBT - 21.106f * LBT + 3.115f) * B95 - 47.3f * LBT * LBT - 18.303f) *
          db75 * (1.0f - db75);
  } else {
    // Past a ratio of 3 the power would get a negative base, so its limit of 2 applies. The B95
    // test covers Mach 0.95, where the ratio cannot be formed.
    if (B95 == 0.0f || LBT / B95 > 3.0f)
      cnb = 2.0f * (1.0f - DB * DB);
    else
      cnb = (2.0f - Pow(3.0f - LBT / B95, 3.2439f) / 17.649f) * (1.0f - DB * DB);
    if (M >= 0.951f) {
      if (M <= 1.4f)
        cnb *= 0.5f * M + 0.41f;
      else if (M < 2.0f)
        cnb *= 1.3662f - 0.1833f * M;
    }
  }
  if (M >= 1.01f) {
    const float c = 0.25f / B + 0.34f;
    if (c <= LBT) {
      // t is the diameter reached c calibres down the boattail, and the loss is cut to the share
      // of area gone by there. With c = 0.5, LBT = 1 and DB = 0.8, t is 0.9 and the share 0.19 /
      // 0.36 = 0.53.
      const float t = 1.0f - (1.0f - DB) * c / LBT;
      cnb = cnb * (1.0f - t * t) / (1.0f - DB * DB);
    }
  }
  const float cn = cna - cnb;

  // Nose centre of pressure.
  float P;
  if (M >= 1.01f) {
    if (B < 0.6f)
      P = 0.05f * B + (0.166f * B + 1.12f) * sEff + 0.14f;
    else if (B < 1.0f)
      P = 4.575f * B + (2.045f - 1.375f * B) * sEff - 2.575f;
    else
      P = 1.7f * B + (0.82f - 0.15f * B) * sEff + 0.3f;
  } else {
    if (B <= 0.3f)
      P = 1.1f * B + (1.12f - 0.233f * B) * sEff + 0.14f;
    else if (B <= 0.65f)
      P = 2.286f * B + (1.304f - 0.846f * B) * sEff - 0.216f;
    else
      P = 0.5f * B + (1.304f - 0.846f * B) * sEff + 0.945f;
  }
  if (noseClass == 2) P *= 0.456f / 0.557f;
  if (noseClass == 3) P *= 0.667f / 0.557f;

  // The grid contains Mach 1, where B is 0 and LBT / B is unusable, so fixed numbers replace the
  // formulas around it.
  const bool sonic = std::fabs(M - 1.0f) < 0.005f;
  const float k = sonic ? 0.5f : 0.66f - 0.041f * LBT / B;
  const float w = M < 0.951f ? 0.163f * M + 0.73f : (sonic ? 0.84f : 0.82f);

  YawCoefficients out;
  // P acts as the nose's moment about the extended tip, less the boattail's loss times its arm.
  // Dividing by cn gives the centre of pressure; the result is positive when that lies ahead of
  // the centre of gravity.
  out.overturning = w * cn * ((sEff - LN + xcg) - (P - (k * LBT + sEff + LA - LBT) * cnb) / cn);

  // Lift.
  float kl = M <= 1.0f ? 0.038f * M + 0.96f : (M <= 1.11f ? 1.0f : 1.09f - 0.057f * M);
  if (LA < 1.5f) kl -= 0.12f * Sq(1.5f - LA);
  const float cl = M < 1.0f ? 0.22f * M2 / std::sqrt(1.0f - M2) : 0.431f / M - 0.1f;
  out.lift = (cl * Sq(LBT / DB) + kl) * cn;

  // Yaw drag.
  const float E = LBT * (DB + 1.0f) / 2.0f + sEff / 2.0f + LA - LBT;
  const float cn2e = cn * cn * E;
  float Y;
  if (M > 1.3f)
    Y = cn2e * (0.1458f * M - 0.1594f) + 9.825f - 3.95f * M;
  else if (M > 1.0f)
    Y = cn2e * (0.606f - 0.443f * M) + 9.467f * M - 7.617f;
  else if (M > 0.8f)
    Y = cn2e * (0.3825f * M - 0.2195f) + 1.85f;
  else
    Y = cn2e * 0.08649999f + 0.467f * M + 1.476f;
  if (M > 2.0f)
    Y *= 1.41f - 0.18f * M;
  else if (M > 1.25f)
    Y *= 0.133f * M + 0.784f;
  else if (M >= 1.0f)
    Y *= 1.2f - 0.2f * M;
  if (M >= 0.8f && M <= 0.9f)
    Y *= 1.8f - M;
  else if (M > 0.9f && M <= 0.95f)
    Y *= 2.0f * M - 0.9f;
  out.yawDrag = 1.33f * Y;
  return out;
}

// An existing block is reused unless rebuild is set, even if the options differ. The caller must
// therefore ask for a rebuild when the bullet, the centre of gravity or the columns needed change.
int DragModel::Prepare(const BulletData& b, const BulletShape& s, unsigned options, float xcg, bool rebuild) {
  const bool geometry = (options & kOptionGeometryDrag) != 0;
  const bool yaw = (options & (kOptionLift | kOptionYawDrag | kOptionMagnus)) != 0;
  if ((geometry || yaw) && (rebuild || !block_)) {
    if (!block_) {
      block_.reset(new (std::nothrow) float[4 * kDragTableRows]);
      if (!block_) return kOutOfMemory;
    }
    std::fill(block_.get(), block_.get() + 4 * kDragTableRows, 0.0f);
    for (int i = 0; i < kDragTableRows; ++i) {
      const float mach = i == 0 ? 0.0001f : static_cast<float>(i) * 0.05f;
      if (geometry) block_[i] = EstimateZeroYawDrag(b, s, mach);
      if (yaw) {
        const YawCoefficients c = EstimateYawCoefficients(b, s, xcg, mach);
        block_[kDragTableRows + i] = c.lift;
        block_[2 * kDragTableRows + i] = c.overturning;
        block_[3 * kDragTableRows + i] = c.yawDrag;
      }
    }
  }
  scale_ = 1.0f;
  if (geometry) {
    // current_ now points into block_, so after Release Cd must not be called until Prepare has
    // run again.
    current_ = block_.get();
    return kOk;
  }
  current_ = StandardTableAt(s.model1Index);
  if (s.model2Index != 2) {
    const float* second = StandardTableAt(s.model2Index);
    // Makes the second curve meet the first at scaleMach: readings of 0.30 and 0.25 there give
    // 1.2, and Cd then multiplies the second table by it.
    scale_ = LookUpTable(current_, b.scaleMach) / LookUpTable(second, b.scaleMach);
    current_ = second;
  }
  return kOk;
}

YawCoefficients DragModel::Yaw(float mach) const {
  YawCoefficients c;
  // These zeros include overturning, by which Derive divides, so Prepare must have seen a yaw
  // option before a flight that uses yaw.
  if (!block_) return c;
  c.lift = LookUpTable(block_.get() + kDragTableRows, mach);
  c.overturning = LookUpTable(block_.get() + 2 * kDragTableRows, mach);
  c.yawDrag = LookUpTable(block_.get() + 3 * kDragTableRows, mach);
  return c;
}

}  // namespace trajex

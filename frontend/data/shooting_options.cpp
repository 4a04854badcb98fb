/*
 * Converts option values between stored metres and the units shown, and builds the range checks
 * that apply to them in between. The flow is to show the values, run the checks through
 * FirstRefusedField, then store; the storing functions check nothing themselves. Some limits
 * depend on another shown value, so the checks must be built from the current field contents.
 * Apart from HitCriteria, which holds its own values, the functions keep no state.
 */
#include "data/shooting_options.h"

#include "foundation/units.h"

namespace {

// FirstRefusedField returns one of these for a failed field and 0 for success, so no label may be
// 0.
enum ShootingOptionMessages {
  kPreferredDistanceLabel = 101,
  kAtaStandAngleLabel = 102,
  kAtaAngleRangeLabel = 103,
  kAtaDistanceLabel = 104,
  kAtaReferenceDistanceLabel = 105,
  kAtaReferenceHeightLabel = 106,
  kAtaLowestHeightLabel = 111,
  kAtaHighestHeightLabel = 112,
  kHitCriteriaNearestLabel = 182,
  kHitCriteriaFarthestLabel = 183,
};

constexpr double kHitCriteriaFarthest = 50.0;

// Rounds for display only: 0.0508 m shows as "0.05", so the text cannot give back the exact stored
// value.
CString TwoDecimals(double value) {
  CString text;
  text.Format(L"%0.2f", value);
  return text;
}

}  // namespace

// ---- hit criteria ----------------------------------------------------------------------------

HitCriteria HitCriteria::Defaults(bool imperial) {
  HitCriteria criteria;
  // Metric keeps the member initialisers, which are round metre values and not conversions of the
  // imperial ones: 25 yd is 22.86 m, not 25 m.
  if (imperial) {
    criteria.size = 2 * kMetresPerInch;
    criteria.nearest = 25 * kMetresPerYard;
    criteria.farthest = 35 * kMetresPerYard;
  }
  return criteria;
}

CString HitCriteria::SizeText(bool imperial) const { return TwoDecimals(imperial ? size / kMetresPerInch : size); }
CString HitCriteria::NearestText(bool imperial) const {
  return TwoDecimals(imperial ? nearest / kMetresPerYard : nearest);
}
CString HitCriteria::FarthestText(bool imperial) const {
  return TwoDecimals(imperial ? farthest / kMetresPerYard : farthest);
}

// Reverses the conversions of the text methods: a size of 2 shown in inches is stored as 0.0508.
void HitCriteria::Store(int newMode, double shownSize, double shownNearest, double shownFarthest, bool imperial) {
  mode = newMode;
  size = imperial ? shownSize * kMetresPerInch : shownSize;
  nearest = imperial ? shownNearest * kMetresPerYard : shownNearest;
  farthest = imperial ? shownFarthest * kMetresPerYard : shownFarthest;
}

int NextHitCriteriaMode(int mode) { return mode == 1 ? 0 : 1; }

std::vector<OptionFieldCheck> HitCriteriaChecks(int mode, double shownNearest) {
  if (mode == 0) return {};
  // The farthest distance may not be below the nearest one shown. The limit of 50 applies in the
  // unit shown, so it means 50 yards when imperial, about 45.7 m.
  return {{IDC_HIT_CRITERIA_NEAREST, kHitCriteriaNearestLabel, 0, kHitCriteriaFarthest},
          {IDC_HIT_CRITERIA_FARTHEST, kHitCriteriaFarthestLabel, shownNearest, kHitCriteriaFarthest}};
}

// ---- ATA trap values ------------------------------------------------------------------------

namespace {

// Lengths from the distance on; the distance in yards, the others in feet.
double AtaLengthFactor(int index) { return index == 2 ? kAtaYardsPerMetre : kAtaFeetPerMetre; }

}  // namespace

// Indexes 0 and 1 are angles and pass unchanged. A distance of 30 m shows as about 32.81 yards, a
// height of 2 m as about 6.56 feet.
void AtaShownValues(const double values[kAtaValueCount], bool imperial, double shown[kAtaValueCount]) {
  for (int i = 0; i < kAtaValueCount; ++i) shown[i] = imperial && i >= 2 ? values[i] * AtaLengthFactor(i) : values[i];
}

std::vector<OptionFieldCheck> AtaTrapChecks(const double shown[kAtaValueCount], bool wobble, bool imperial) {
  // In feet when imperial: the shortest reference distance, the heights' ranges; the reference
  // distance runs up to the distance (yards) in feet.
  const double shortestReference = imperial ? 20 : 6;
  // A distance of 50 yards allows a reference distance of up to 150 feet.
  const double longestReference = imperial ? shown[2] * 3 : shown[2];
  const double highest = imperial ? 20 : 6;
  std::vector<OptionFieldCheck> checks = {
      {IDC_ATA_STAND_ANGLE, kAtaStandAngleLabel, 0, 40},
      {IDC_ATA_ANGLE_RANGE, kAtaAngleRangeLabel, 0, 80},
      {IDC_ATA_DISTANCE, kAtaDistanceLabel, 30, 100},
      {IDC_ATA_REFERENCE_DISTANCE, kAtaReferenceDistanceLabel, shortestReference, longestReference},
  };
  if (wobble) {
    checks.push_back({IDC_ATA_LOWEST_HEIGHT, kAtaLowestHeightLabel, imperial ? 2 : 0.6, highest});
    // Starting at the lowest height shown keeps the two heights in order.
    checks.push_back({IDC_ATA_HIGHEST_HEIGHT, kAtaHighestHeightLabel, shown[5], highest});
  } else {
    checks.push_back({IDC_ATA_REFERENCE_HEIGHT, kAtaReferenceHeightLabel, imperial ? 5 : 0.6, highest});
  }
  return checks;
}

void AtaStoredValues(const double shown[kAtaValueCount], bool wobble, bool imperial, double values[kAtaValueCount]) {
  for (int i = 0; i < kAtaValueCount; ++i) values[i] = imperial && i >= 2 ? shown[i] / AtaLengthFactor(i) : shown[i];
  // Must follow the loop, as it averages heights already in metres and replaces the converted
  // reference height: 1.0 and 2.0 give 1.5.
  if (wobble) values[4] = (values[5] + values[6]) / 2;
}

// ---- preferred distance, skeet options ------------------------------------------------------

OptionFieldCheck PreferredDistanceCheck(bool imperial) {
  return imperial ? OptionFieldCheck{IDC_OPTION_VALUE, kPreferredDistanceLabel, 36, 180}
                  : OptionFieldCheck{IDC_OPTION_VALUE, kPreferredDistanceLabel, 1, 5};
}

// A stored 0 means off, yet the field offers 0.2 so that switching on starts from a usable time.
CString SkeetBlinkText(double blinkTime) { return TwoDecimals(blinkTime > 0 ? blinkTime : 0.2); }

double SkeetBlinkStored(bool on, double shown) { return on ? shown : 0; }

// Trajex: the rifle ballistics library's interface.
//
// Every record is owned by the caller and begins with its size and version (32-bit each); the
// library checks both before it reads anything else. Units are SI, temperatures in degrees C,
// angles in degrees. Every export answers a 16-bit error number in the low half of its result
// (0 = success). The layouts below are fixed: the static_asserts hold them for every build.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define RFAPI __stdcall
#else
#define RFAPI
#endif

extern "C" {

struct LocationData {
  int32_t size;     // 24
  int32_t version;  // 0
  float latitude;   // degrees, north positive
  float azimuth;    // of fire, degrees clockwise from north
  float altitude;   // above sea level (m)
  float roughness;  // terrain roughness class, 0 to about 4
};

struct MeteorologyData {
  int32_t size;         // 32
  int32_t version;      // 0
  float temperature;    // degrees C
  float pressure;       // station pressure (Pa); 0 = from the altitude; the value used is written back
  float humidity;       // relative, percent
  float windDirection;  // where the wind comes from, degrees clockwise from the line of fire
  float windSpeed;      // m/s
  float windHeight;     // height of the wind measurement (m); 0 = the same wind at every height
};

struct RifleData {
  int32_t size;        // 32
  int32_t version;     // 6
  float barrelLength;  // from the bolt face (m)
  float twist;         // m per turn
  int16_t rightHand;   // non-zero = right-hand twist
  int16_t reserved;
  float extraTravel;    // added to the bullet travel in the burn simulation (m)
  float boreArea;       // m2
  float massAllowance;  // percent added to the bullet mass in the burn simulation
};

struct SightsData {
  int32_t size;     // 44
  int32_t version;  // 0
  int16_t unused;
  int16_t reserved;
  float eyeToMuzzle;  // along the line of sight (m)
  float sightHeight;  // line of sight above the bore (m)
  float click1;       // horizontal axis, degrees per click
  float click2;       // vertical axis, degrees per click
  float reticle[4];   // r1 to r4
};

struct BulletData {
  int32_t size;           // 72
  int32_t version;        // 1
  float mass;             // kg
  float diameter;         // reference diameter D (m)
  float length;           // overall (m)
  float noseLength;       // ogive (m)
  float ogiveRadius;      // m; 0 = from the Rt/R ratio
  float rtr;              // tangent-ogive radius / ogive radius, 0 to 1
  float boattailLength;   // m
  float baseDiameter;     // m
  float meplatDiameter;   // m
  float jacketExtent;     // from the base (m); 0 = no jacket
  float jacketThickness;  // m
  float jacketDensity;    // kg/m3
  int16_t boundaryLayer;  // 0 laminar, 1 laminar nose and turbulent body, else turbulent
  int16_t reserved1;
  float bc;             // ballistic coefficient for the standard table (lb/in2)
  int16_t dragModel;    // 1, 2, 5, 6, 7, 8 standard tables; -1, -2 the GI and GS tables
  int16_t secondModel;  // shape model scaled to the first; 0 = none
  float scaleMach;      // Mach at which the second model agrees with the first
};

struct CasePoint {
  float x;
  float diameter;
};

struct CaseData {
  int32_t size;          // 132
  int32_t version;       // 2
  float overallLength;   // cartridge (m)
  float caseLength;      // m
  float capacity;        // water volume (m3)
  float headDiameter;    // m
  float point1Distance;  // from the head (m)
  float point1Diameter;
  float point2Distance;
  float point2Diameter;
  float neckDiameter;
  CasePoint headProfile[10];  // custom head profile, case type 5
  int16_t caseType;           // 0 to 5
  int16_t headVariant;        // 0 = small primer pocket
  float shotStartPressure;    // Pa
};

struct PowderData {
  int32_t size;         // 48
  int32_t version;      // 0
  float charge;         // kg
  float solidDensity;   // kg/m3
  float bulkDensity;    // kg/m3
  float vivacity;       // per second per bar
  float progressivity;  // form function factor a
  float zB;             // burnt fraction where the form function changes law
  float force;          // specific energy (J/kg)
  float unused;
  float gamma;     // ratio of specific heats
  float covolume;  // m3/kg; 0 = 1 / solid density, written back
};

struct CalculationData {
  int32_t size;     // 12
  int32_t version;  // 0
  uint8_t options;  // CalculationOption bits
  uint8_t unused[3];
};

struct ShotQuery {
  int32_t size;         // 40
  int32_t version;      // 3
  float speed;          // measured bullet speed (m/s)
  float speedDistance;  // where it was measured (m); 0 or less = at the muzzle
  float range;          // straight-line distance from the muzzle (m)
  float groundHeight;   // of the ground-reference point above the ground (m)
  float inclination;    // of the line of sight, degrees, uphill positive
  float cant;           // degrees
  int32_t clicks1;      // set on the horizontal axis
  int32_t clicks2;      // set on the vertical axis
};

struct ShotResult {
  int32_t size;     // 84
  int32_t version;  // 4
  float offsetH;    // aim minus impact along the right-hand axis (m)
  float offsetV;    // aim minus impact, vertical (m); positive = low
  float reticleH;   // angle of the impact from the line of sight, reticle units
  float reticleV;
  float correctionH;  // degrees
  float correctionV;
  int32_t clicks1;  // to set for a hit at this range
  int32_t clicks2;
  float position[3];       // at the range: downrange, up, right (m), origin at the eye
  float time;              // of flight (s)
  float speed;             // at the range (m/s)
  float muzzleEnergy;      // J
  float muzzleSpinEnergy;  // J
  float energy;            // at the range (J)
  float spinEnergy;        // at the range (J)
  float sectionalDensity;  // lb/in2
  float stability;         // gyroscopic stability factor
};

struct SightAdjustment {
  int32_t size;     // 24
  int32_t version;  // 0
  int32_t clicks1;  // to move
  int32_t clicks2;
  float zeroH;  // new zero angles (degrees), written back
  float zeroV;
};

struct CoppockData {
  int32_t size;         // 60
  int32_t version;      // 0
  float chamberVolume;  // m3
  float seatingLength;  // bullet length inside the case volume (m)
  float charge;         // kg
  float unused;
  float rateConstant;      // thousandths of the model's unit
  float force;             // J/kg
  float flameTemperature;  // K
  float web;               // m
  float grainLength;       // m
  float gamma;
  float covolume;  // m3/kg
  float heatLoss;
  float massAllowance;  // percent
};

struct CoppockResult {
  int32_t size;          // 32
  int32_t version;       // 0
  float muzzleVelocity;  // m/s
  float burntTravel;     // travel where the charge is all burnt (m)
  float characteristicVelocity;
  float peakPressure;  // Pa
  float webAtPeak;     // fraction of the web unburnt at peak pressure
  float peakTravel;    // m
};

struct BurnResult {
  int32_t size;          // 80
  int32_t version;       // 0
  float shotStartTime;   // s from ignition
  float shotStartBurnt;  // burnt fraction
  float barrelTime;      // shot start to muzzle (s)
  float muzzleBurnt;
  float totalTravel;         // m
  float muzzleBasePressure;  // Pa
  float muzzleVelocity;      // m/s
  float allBurntTime;        // from shot start (s)
  float allBurntTravel;      // m
  float peakTime;            // from shot start (s)
  float peakBurnt;
  float peakTravel;          // m
  float peakMeanPressure;    // Pa
  float peakBreechPressure;  // Pa
  float peakBasePressure;    // Pa
  float muzzleEnergy;        // J
  float spinEnergy;          // J
  float efficiency;          // percent
};

struct BurnSampleRequest {
  int32_t size;      // 20
  int32_t version;   // 0
  float step;        // s, or m by travel; written back when raised
  uint16_t count;    // samples wanted, at least 2
  uint16_t flags;    // BurnSampleFlag bits
  uint16_t written;  // out
  uint16_t reserved;
};

struct BurnSample {
  float time;  // from shot start (s)
  float burnt;
  float meanPressure;  // Pa
  float breechPressure;
  float basePressure;
  float freeVolume;    // m3
  float acceleration;  // m/s2
  float velocity;      // m/s
  float travel;        // m
  int16_t state;       // BurnStateCode
  int16_t reserved;
};

struct PowderLimit {
  float minimum;  // 0 = not given
  float maximum;
  float target;
};

struct PowderCheck {
  int32_t size;           // 84
  int32_t version;        // 1
  PowderLimit limits[5];  // Pressure, Velocity, CaseFill, BurnFrac, BarrelFrac
  float tolerance;        // percent
  float charge;           // out: kg
  float fill;             // out: fill ratio
  float deviation;        // out: percent
};

struct BaseStampHeader {
  int32_t size;     // 12 + 44 x lines
  int32_t version;  // 0
  int32_t lines;    // -1 = clear the stamp
};

}  // extern "C"

namespace trajex {

// Error numbers of every export.
enum Error : int {
  kOk = 0,
  kRecordNotSet = 500,
  kWrongSize = 501,
  kWrongVersion = 502,
  kFloatingPointFault = 503,
  kDragModelNotAvailable = 504,
  kMuzzleVelocityNotConverged = 505,
  kSearchNotConverged = 506,
  kBulletDimensionInvalid = 507,
  kNoseAndBoattailTooLong = 508,
  kMeplatOrBaseTooWide = 509,
  kJacketTooThick = 510,
  kRtRInvalid = 511,
  kOgiveRadiusTooSmall = 512,
  kBulletTooLong = 513,
  kNoseTooShort = 514,
  kOutOfMemory = 515,
  kBoattailAtCaseMouth = 516,
  kBulletInsideCase = 517,
  kTooFewSamples = 518,
  kHistoryEndsBeforeMuzzle = 519,
  kBurntBeforeShotStart = 520,
  kStillInBarrel = 521,
  kInconsistentCheckTargets = 522,
  kNoChargeMeetsLimits = 523,
  kNoFreeVolume = 524,
  kNegativePressure = 525,
  kViewIndexTooHigh = 990,
  kCaseLengthInvalid = 991,
  kHeadOrNeckTooSmall = 992,
  kCaseProfileInvalid = 993,
  kCaseTypeInvalid = 995,
  kNoViewOrBadCaseTable = 999,
};

// The valid-bit word.
enum ValidBit : uint16_t {
  kLocationValid = 0x0001,
  kMeteorologyValid = 0x0002,
  kRifleValid = 0x0004,
  kSightsValid = 0x0008,
  kBulletValid = 0x0010,
  kCaseValid = 0x0020,
  kPowderValid = 0x0040,
  kCalculationValid = 0x0080,
  kBuiltTablesCurrent = 0x0200,
  kMassDistributionCurrent = 0x0400,
  kBurnHistoryValid = 0x0800,
  kCaseChangedForViews = 0x2000,
  kBulletChangedForViews = 0x4000,
};

enum CalculationOption : uint8_t {
  kOptionWind = 0x01,
  kOptionCoriolis = 0x02,
  kOptionSpinDrift = 0x04,
  kOptionLift = 0x08,
  kOptionYawDrag = 0x10,
  kOptionMagnus = 0x20,
  kOptionGeometryDrag = 0x40,
};

enum BurnSampleFlag : uint16_t {
  kSampleByTravel = 0x0001,
  kSampleFromIgnition = 0x0002,
};

enum BurnStateCode : int16_t {
  kBulletStanding = 0,
  kBulletMoving = 1,
  kShotStartState = 3,
  kMuzzleState = 4,
};

enum { kLibraryVersion = 1 };

}  // namespace trajex

// The exports, as the front-end binds them by name.
extern "C" {
typedef int(RFAPI* RFInitFn)();
typedef int(RFAPI* RFCloseFn)();
typedef int(RFAPI* RFVersionFn)();
typedef int(RFAPI* RFSetLocationFn)(LocationData*);
typedef int(RFAPI* RFSetMeteorologyFn)(MeteorologyData*);
typedef int(RFAPI* RFSetRifleFn)(RifleData*);
typedef int(RFAPI* RFSetSightsFn)(SightsData*);
typedef int(RFAPI* RFSetBulletFn)(BulletData*);
typedef int(RFAPI* RFSetCaseFn)(CaseData*);
typedef int(RFAPI* RFSetPowderFn)(PowderData*);
typedef int(RFAPI* RFSetCalculationFn)(CalculationData*);
typedef int(RFAPI* RFZeroShotFn)(ShotQuery*, ShotResult*);
typedef int(RFAPI* RFShotFn)(ShotQuery*, ShotResult*);
typedef int(RFAPI* RFAdjustSightsFn)(SightAdjustment*);
typedef int(RFAPI* RFCoppockFn)(CoppockData*, CoppockResult*);
typedef int(RFAPI* RFBurnFn)(BurnResult*);
typedef int(RFAPI* RFBurnDataFn)(BurnSampleRequest*, BurnSample*);
typedef int(RFAPI* RFCheckPowderFn)(PowderCheck*, BurnResult*);
typedef int(RFAPI* RFGetCaseVolumeFn)(float*);
typedef int(RFAPI* RF3DViewFn)(void* window, int index, float angle, float speed, float third, void* data);
typedef int(RFAPI* RF3DStatusFn)(void* window, void* status, int flags, void* callback);
typedef int(RFAPI* RFBaseStampFn)(BaseStampHeader*);
}

// Layouts crossing the library boundary.
#define TRAJEX_LAYOUT(type, bytes) static_assert(sizeof(type) == (bytes), #type " size")
#define TRAJEX_AT(type, field, at) static_assert(offsetof(type, field) == (at), #type "." #field)
TRAJEX_LAYOUT(LocationData, 24);
TRAJEX_AT(LocationData, roughness, 20);
TRAJEX_LAYOUT(MeteorologyData, 32);
TRAJEX_AT(MeteorologyData, pressure, 12);
TRAJEX_AT(MeteorologyData, windHeight, 28);
TRAJEX_LAYOUT(RifleData, 32);
TRAJEX_AT(RifleData, rightHand, 16);
TRAJEX_AT(RifleData, extraTravel, 20);
TRAJEX_AT(RifleData, massAllowance, 28);
TRAJEX_LAYOUT(SightsData, 44);
TRAJEX_AT(SightsData, eyeToMuzzle, 12);
TRAJEX_AT(SightsData, reticle, 28);
TRAJEX_LAYOUT(BulletData, 72);
TRAJEX_AT(BulletData, jacketDensity, 52);
TRAJEX_AT(BulletData, boundaryLayer, 56);
TRAJEX_AT(BulletData, bc, 60);
TRAJEX_AT(BulletData, dragModel, 64);
TRAJEX_AT(BulletData, secondModel, 66);
TRAJEX_AT(BulletData, scaleMach, 68);
TRAJEX_LAYOUT(CaseData, 132);
TRAJEX_AT(CaseData, neckDiameter, 40);
TRAJEX_AT(CaseData, headProfile, 44);
TRAJEX_AT(CaseData, caseType, 124);
TRAJEX_AT(CaseData, headVariant, 126);
TRAJEX_AT(CaseData, shotStartPressure, 128);
TRAJEX_LAYOUT(PowderData, 48);
TRAJEX_AT(PowderData, covolume, 44);
TRAJEX_LAYOUT(CalculationData, 12);
TRAJEX_AT(CalculationData, options, 8);
TRAJEX_LAYOUT(ShotQuery, 40);
TRAJEX_AT(ShotQuery, clicks1, 32);
TRAJEX_AT(ShotQuery, clicks2, 36);
TRAJEX_LAYOUT(ShotResult, 84);
TRAJEX_AT(ShotResult, clicks1, 32);
TRAJEX_AT(ShotResult, position, 40);
TRAJEX_AT(ShotResult, time, 52);
TRAJEX_AT(ShotResult, sectionalDensity, 76);
TRAJEX_AT(ShotResult, stability, 80);
TRAJEX_LAYOUT(SightAdjustment, 24);
TRAJEX_AT(SightAdjustment, zeroH, 16);
TRAJEX_LAYOUT(CoppockData, 60);
TRAJEX_AT(CoppockData, rateConstant, 24);
TRAJEX_AT(CoppockData, massAllowance, 56);
TRAJEX_LAYOUT(CoppockResult, 32);
TRAJEX_AT(CoppockResult, peakTravel, 28);
TRAJEX_LAYOUT(BurnResult, 80);
TRAJEX_AT(BurnResult, peakMeanPressure, 56);
TRAJEX_AT(BurnResult, efficiency, 76);
TRAJEX_LAYOUT(BurnSampleRequest, 20);
TRAJEX_AT(BurnSampleRequest, count, 12);
TRAJEX_AT(BurnSampleRequest, flags, 14);
TRAJEX_AT(BurnSampleRequest, written, 16);
TRAJEX_LAYOUT(BurnSample, 40);
TRAJEX_AT(BurnSample, state, 36);
TRAJEX_LAYOUT(PowderCheck, 84);
TRAJEX_AT(PowderCheck, tolerance, 68);
TRAJEX_AT(PowderCheck, charge, 72);
TRAJEX_AT(PowderCheck, deviation, 80);
TRAJEX_LAYOUT(BaseStampHeader, 12);
#undef TRAJEX_LAYOUT
#undef TRAJEX_AT

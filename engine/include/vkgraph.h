// VKGraph's exported interface: the records that cross the library boundary, the engine's error
// numbers and the exports. Records are little-endian and byte-exact for the 32-bit library; most
// begin with their size in bytes, which every export checks first.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VKAPI __stdcall
#else
#define VKAPI
#endif

namespace vk {

// Error numbers answered by the exports (0 = success). Texts live in the front-end's message file.
enum VKError : uint16_t {
  kNoError = 0,
  kEnvironmentNotDefined = 1,                   // Environment not defined
  kUndefinedTrap = 2,                           // Undefined trap
  kUncalibratedTrap = 3,                        // Uncalibrated trap
  kUnlaunchedTrap = 4,                          // Unlaunched trap
  kUndefinedShot = 5,                           // Undefined shot
  kFlightPathIsImpossible = 6,                  // Flight path is impossible
  kHoopHeightIsImpossible = 7,                  // Hoop height is impossible
  kInvalidTimeValue = 8,                        // Invalid time value
  kZeroLineSegments = 9,                        // Zero line segments
  kUndefinedColourNumber = 10,                  // Undefined colour number
  kInsufficientMemory = 11,                     // Insufficient memory
  kClayHasLanded = 12,                          // Clay has landed
  kOutOfSimulatorOrRoomRange = 13,              // Out of simulator or room range
  kBarrelIsTooLong = 14,                        // Barrel is too long
  kBadViewDirection = 15,                       // Bad view direction
  kBadWindowHandle = 16,                        // Bad window handle
  kBadPanMode = 17,                             // Bad pan mode
  kBadPivotMode = 18,                           // Bad pivot mode
  kBadFlightData = 19,                          // Bad flight data
  kUndefinedFlightPath = 20,                    // Undefined flight path
  kBadObjectOrModelNumber = 21,                 // Bad object or model number
  kVideoModeNotSupported = 22,                  // Video mode not supported
  kCantDrawStationaryTarget = 23,               // Can't draw stationary target
  kRabbitDoesntStop = 24,                       // Rabbit doesn't stop
  kBadTime = 25,                                // Bad time
  kBadLocation = 26,                            // Bad location
  kNoTimeSet = 27,                              // No time set
  kBadTimeSpeedUpFactor = 28,                   // Bad time speed-up factor
  kCantUseStationaryTrap = 29,                  // Can't use stationary trap
  kBadTargetDataDensity = 30,                   // Bad target data density
  kTargetDataBufferOverflow = 31,               // Target data buffer overflow
  kDistanceShooterToTargetOverflow = 32,        // Distance (shooter to target) overflow
  kUndefinedStarShootTarget = 33,               // Undefined star shoot target
  kShotIsAMiss = 34,                            // Shot is a miss
  kInvalidOrUndefinedModelValue = 35,           // Invalid or undefined model value
  kStructureIsIncorrectLength = 36,             // Structure is incorrect length
  kBadTrapDefinition = 37,                      // Bad trap definition
  kBadEnvironmentData = 38,                     // Bad environment data
  kShotDoesntReachTarget = 39,                  // Shot doesn't reach target
  kRegistryConfigurationErrorDisusedInV4 = 40,  // Registry configuration error (disused in V4)
  kConfigurationDataFileErrorDisusedInV4 = 41,  // Configuration data file error (disused in V4)
  kUserDataIsNotDefined = 42,                   // User data is not defined
  kCantLoadFTDIFTD2xxDLLUSBCommsDLL = 44,       // Can't load FTDI FTD2xx.DLL USB comms DLL
  kCantFindFunctionInFTD2xxDLL = 45,            // Can't find function within FTDI FTD2xx.DLL USB DLL
  kCantFindSimulatorDevice = 46,                // Can't find simulator device
  kCommsErrorWithSimulator = 47,                // Comms error with simulator
  kCantWriteToSimulator = 48,                   // Can't write to simulator
  kNoResponseFromSimulator = 49,                // No response from simulator
  kErrorResponseFromSimulator = 50,             // Error response from simulator
  kInvalidResponseFromSimulator = 51,           // Invalid response from simulator
  kUnexpectedResponseFromSimulator = 52,        // Unexpected response from simulator
  kSimulatorIsNotOpen = 53,                     // Simulator is not open
  kSimulatorExternalPowerIsSwitchedOff = 54,    // Simulator external power is switched off
  kSimulatorHasNoHeads = 55,                    // Simulator has no heads
  kNoTrapsDefined = 56,                         // No traps defined
  kSameTrapUsedTwice = 57,                      // Same trap used twice
  kNoTargetToLaunch = 58,                       // No target to launch
  kTargetIsNotActive = 59,                      // Target is not active
  kNoTargetsAreActive = 60,                     // No targets are active
  kInvalidHeadNumber = 61,                      // Invalid head number
  kTargetFromTrapIsBeingDisplayed = 62,         // Target from trap is currently being displayed
  kClayCantBeHit = 63,                          // Clay can't be hit
  kInvalidDistanceValue = 64,                   // Invalid distance value
  kInvalidEEPROMOffset = 65,                    // Invalid EEPROM offset
  kInternalError = 66,                          // Internal error
  kSimulatorIsInBootloaderMode = 67,            // Simulator is in bootloader mode
  kSimulatorIsNotInBootloaderMode = 68,         // Simulator is not in bootloader mode
  kCantAccessFTDIUSBEEPROM = 69,                // Can't access FTDI USB EEPROM
  kCantEraseFTDIUSBEEPROM = 70,                 // Can't erase FTDI USB EEPROM
  kCantWriteToFTDIUSBEEPROM = 71,               // Can't write to FTDI USB EEPROM
  kCantOpenFirmwareFile = 72,                   // Can't open firmware file
  kCantReadFirmwareFile = 73,                   // Can't read firmware file
  kFirmwareFileIsInvalid = 74,                  // Firmware file is invalid
  kFirmwareChecksumIsIncorrect = 75,            // Firmware checksum is incorrect
  kFirmwareIsTooLong = 76,                      // Firmware is too long
  kProcessorPageSizeIsUnsupported = 77,         // Processor page size is unsupported
  kFailedToProgramImager = 78,                  // Failed to program imager
  kFirmwareVerifyFailed = 79,                   // Firmware verify failed
  kInterruptedByClient = 80,                    // Interrupted by client
  kWindOrWindshearParametersAreInvalid = 81,    // Wind or windshear parameters are invalid
  kMultipleFTDIDevicesConnected = 82,           // Multiple FTDI devices connected
  kIncompatibleSimulatorFirmwareVersion = 83,   // Incompatible simulator firmware version
  kTargetPlaybackIsNotActiveForTrap = 84,       // Target playback is not active for trap
  kInvalidTrajectoryDisplayRange = 85,          // Invalid trajectory display range
  kATargetIsCurrentlyActive = 86,               // A target is currently active
  kBadTrajectorySpeedFactor = 87,               // Bad trajectory speed factor
  kDefectiveCameraCalibrationData = 88,         // Defective camera calibration data
  kDefectiveServoCalibrationData = 89,          // Defective servo calibration data
  kEEPROMDidNotVerify = 90,                     // The EEPROM contents did not verify correctly after being programmed
  kFlashFileFunctionsAreNotSuppported = 91,     // Flash file functions are not suppported
  kFlashFileContentsAreCorrupt = 92,            // Flash file contents are corrupt
  kFlashFileDataLengthIsInvalid = 93,           // Flash file data length is invalid
  kFlashFileDidNotVerify = 94,  // The Flash file contents did not verify correctly after being programmed
  kMissingCalibrationDataForRequiredHead = 95,  // Missing calibration data for required head
  kInvalidSlopingWallDimensions = 96,           // Invalid sloping wall dimensions
  kImagerTypeReadNotSupported =
      97,  // Reading the imager type is not supported by the version of the firmware installed
  kTheImagerTypeCannotBeDetermined = 98,             // The imager type cannot be determined
  kInsufficientCameraCalibrationData = 99,           // Insufficient camera calibration data
  kTooMuchCameraCalibrationData = 100,               // Too much camera calibration data
  kInvalidCameraCalibrationData = 101,               // Invalid camera calibration data
  kInsufficientServoCalibrationData = 102,           // Insufficient servo calibration data
  kInvalidServoCalibrationData = 103,                // Invalid servo calibration data
  kImagerTypeIsUnknown = 104,                        // Imager type is unknown
  kImagerTypeIsInvalid = 105,                        // Imager type is invalid
  kLegacyCalibrationNotSupportedForNewImager = 106,  // Legacy calibration data is not supported for a new imager type
  kImagerGainValueIsInvalid = 107,                   // Imager gain value is invalid
  kImagerExposureValueIsInvalid = 108,               // Imager exposure value is invalid
  kImagerDACOffsetValueIsInvalid = 109,              // Imager DAC offset value is invalid
  kFirmwareTypeMismatch = 110,                       // Firmware type mismatch
  kBarrelNumberIsInvalid = 111,                      // Barrel number is invalid
  kPercentageShotAboveCentreValudIsInvalid = 112,    // Percentage shot above centre valud is invalid
  kErrorCommunicatingWithImager = 113,               // Error communicating with imager
  kTargetCompletelyOutOfRange = 114,   // The target or pattern is completely out of the simulator or room range
  kStructureVersionIsIncorrect = 115,  // Structure version is incorrect
  kWallTypeIsInvalid = 116,            // Wall type is invalid
  kTheNumberOfAnchorPointsSpecifiedIsInvalid = 117,  // The number of anchor points specified is invalid
  kTheAnchorPointsSpecifiedAreInvalid = 118,         // The anchor points specified are invalid
  kAnchorPointAboveOrBelowEye =
      119,  // The anchor point in the virtual world is directly above or below the eye position for the trap
  kTheRoomStandPositionLimitsAreInvalid = 120,  // The room stand position limits are invalid
  kAnchorPointsCantBeViewed = 121,  // The anchor points can't be viewed from this eye position in the virtual world
  kVerticalAnchorPointCantBeViewed = 122,  // The vertical anchor point can't be viewed at the specified height
  kNoStandPositionForAnchorPoints = 123,   // No room stand position exists to view the specified anchor points
  kNoStandPositionOnLine = 124,  // No room stand position exists on the specified line (or, if allowed, its extension
                                 // in either direction to infinity)
  kPreferredStandPositionOutOfRange = 125,  // The preferred room stand position violates the range limits
  kViewingIncompatibleForDoubles = 126,     // The viewing positions or directions are incompatible for doubles targets
  kTooManyWindowsToRestrictObjectVisibility = 127,  // Too many windows to restrict object visibility
  kFailedToSetupAutomaticRendering = 128,           // Failed to setup automatic rendering
  kNotInRenderCallbackFunction = 129,               // Not in render callback function
  kInvalidDeviceContext = 130,                      // Invalid device context
  kInvalidFont = 131,                               // Invalid font
  kInvalidGlyph = 132,                              // Invalid glyph
  kRenderingError = 133,                            // Rendering error
  kDirectionOfViewToTargetIsVertical = 134,         // Direction of view to target is vertical
  kVerticalAngleRangeIsTooLarge = 135,              // Vertical angle range is too large
  kMustSpecifyFireExForHorizontalAdjustment =
      136,  // Must specify FIRE_EX structure if use horizontal point of impact adjustment
  kErrorObtainingGeneralWindowsResources = 137,          // Error obtaining general Windows resources
  kInvalidFirmwareFilename = 139,                        // Invalid firmware filename
  kSimulatorIsNotAV4Device = 140,                        // Simulator is not a V4 device
  kCantProgramV4Simulator = 141,                         // Can't program V4 simulator
  kEEPROMOrImagerEEPROMIsCorrupt = 142,                  // EEPROM or imager EEPROM is corrupt
  kEEPROMCRCIsInvalid = 143,                             // EEPROM CRC is invalid
  kEEPROMFormatIsUnrecognised = 144,                     // EEPROM format is unrecognised
  kEEPROMDataLengthIsInvalid = 145,                      // EEPROM data length is invalid
  kInvalidSerialNumber = 151,                            // Invalid serial number
  kSameSerialNumberSpecifiedForBothHeads = 152,          // Same serial number specified for both heads
  kSerialNumberSpecifiedForAHeadThatDoesntExist = 153,   // Serial number specified for a head that doesn't exist
  kOldImagerHeadNotAllowedForV4Production = 154,         // Old imager head not allowed for V4 production
  kFunctionIsNotSupported = 155,                         // Function is not supported
  kInsufficientFlashMemoryToStoreCalibrationData = 156,  // Insufficient Flash memory to store calibration data
  kNoCalibrationDataIsDefinedForTheSimulator = 157,      // No calibration data is defined for the simulator
  kCalibrationDataFormatWithinSimulatorIsUnknown = 158,  // Calibration data format within simulator is unknown
  kCalibrationDataWithinSimulatorIsInvalid = 159,        // Calibration data within simulator is invalid
  kInvalidWallDimension = 160,                           // Invalid wall dimension
  kInvalidSightingDirectionVector = 161,                 // Invalid sighting direction vector
  kNoFirmwareProvidedForImager = 162,                    // No firmware provided for imager
  kTheVKGraphClientIsNotV4 = 163,                        // The VKGraph client is not V4
  kCantReadOrWriteEEPROMWithinThisImager = 165,          // Can't read or write EEPROM within this imager
  kInvalidDataMask = 166,                                // Invalid data mask
  kUnusableRoomStandPosition = 168,                      // Unusable room stand position
  kTheServoSpecifiedIsInvalid = 169,                     // The servo specified is invalid
  kCantCreateCalibrationFile = 170,                      // Can't create calibration file
  kCantWriteCalibrationFile = 171,                       // Can't write calibration file
  kServoOffsetValuesAreNotKnown = 172,                   // Servo offset values are not known
  kNoViewPositionAndDirectionIsDefinedForTheTrap = 173,  // No view position and direction is defined for the trap
  kCantOpenSimulator = 174,                              // Can't open simulator
  kHeadDoesNotExist = 175,                               // Head does not exist
  kTheHeadTypesAreIncompatible = 176,                    // The head types are incompatible
  kFailedToAccessRegistry = 177,                         // Failed to access registry
  kInvalidShotCartridgeData = 178,                       // Invalid shot cartridge data
  kInvalidClayPhysicalData = 179,                        // Invalid clay physical data
  kTheFilenameIsMissingOrInvalid = 180,                  // The filename is missing or invalid
  kCantOpenWaveFile = 181,                               // Can't open wave file
  kCantReadWaveFile = 182,                               // Can't read wave file
  kWaveFileIsInvalid = 183,                              // Wave file is invalid
  kWaveFileSampleRateIsNotSuppported = 184,              // Wave file sample rate is not suppported
  kWaveFileSampleLengthIsNotSuppported = 185,            // Wave file sample length is not suppported
  kWaveFileChannelCountIsNotSuppported = 186,            // Wave file channel count is not suppported
  kNoSoundSpecifiedToPlay = 187,                         // No sound specified to play
  kEntireSoundIsBelowCueThreshold = 188,                 // Entire sound is below cue threshold
  kCantOpenSoundPlaybackDevice = 189,                    // Can't open sound playback device
  kInvalidWaveHandle = 190,                              // Invalid wave handle
  kInvalidStreamHandle = 191,                            // Invalid stream handle
  kStreamIsBeingInterruptedOrClosed = 192,    // Can't play sound on stream that's being interrupted or closed
  kBadServoTypeForV4Simulator = 193,          // Bad servo type for V4 simulator
  kServoTypeMismatch = 194,                   // Servo type mismatch
  kSimulatorIsNotAV3Device = 195,             // Simulator is not a V3 device
  kNoV3BackupIsStored = 196,                  // No V3 backup is stored
  kMemoryDumpFileIsInvalid = 197,             // Memory dump file is invalid
  kMemoryDumpFileFormatIsNotSupported = 198,  // Memory dump file format is not supported
  kMemoryDumpFileIsNotAV3AutoBackup = 199,    // Memory dump file is not a V3 auto-backup
  kTheFTDIUSBEEPROMIsUnprogrammed = 200,      // The FTDI USB EEPROM is unprogrammed
  // Numbers above 200 have no text of their own.
  kBadPositionMode = 210,      // a position query's mode above 8
  kOneHeadForBothHeads = 211,  // both heads' field of view asked of a one-head unit
  kEmptyFieldOfView = 212,
  kNoHeadStarted = 213,    // a servo exercise whose axis masks name no head
  kTrapIsAGamePath = 214,  // launched with VKLaunchTrap
  kTrapIsNotAGamePath = 215,
  // Game paths.
  kGamePathTooFewPoints = 216,
  kGamePathSegmentTooShort = 217,   // a spline segment shorter than 1e-5 m
  kGamePathLastPointUntimed = 218,  // timing kind 0 on the last point
  kGamePathRunAtRest = 219,         // a run that would start and end at rest
  kGamePathPauseNotAtRest = 220,    // a pause on a point not reached at rest
  kGamePathBadDuration = 221,       // a duration below 1e-5 s, or a negative end speed
  kGamePathNegativeSpeed = 222,
  kGamePathNoEndSpeed = 223,            // an acceleration that stops the bird before the point
  kGamePathNoTwoAccelerationRun = 224,  // no run of two accelerations was found
  kGamePathAccelerationTooSmall = 225,  // an acceleration of a two-acceleration run
  kGamePathPointUnreachable = 226,      // an untimed point inside a run cannot be reached
  kHeadFliesTheFall = 227,              // a shot at a clay whose head already shows its fall
  kGameDataHasNoFall = 228,             // the game data does not let a hit bird fall
  kFallingBirdNotComputed = 229,
  kSimulatorFliesTheFall = 230,  // the simulator already flies this trap's fall
  kHitTooLateForTheFall = 231,   // the hit came more than 0.1 s after the fall's start
  kHitBeforeTheShot = 232,       // the hit came before the shot that made the fall
};

}  // namespace vk

// Records whose size is not a multiple of 4 are packed to 2 bytes (their 4-byte fields still
// sit at multiples of 4 inside them); the others have their natural layout.
// Engine settings ("VKGRAPH.INI", section "VKGRAPH"); also the layout of the engine's own copy.
struct GraphSetup {
  int32_t size;
  int16_t TextureModels;
  int16_t SoftwareRender;
  int16_t ServoSpeed;
  int16_t NewCameraAlign;
  int16_t NewLaserAlign;
  int16_t SingleHead;
  int16_t ShotLatency;
  int16_t MaxSpotDiameter;
  int16_t BacklashAngle;
  int16_t AutomaticSoftwareRender;
  int16_t CompileAndExecute;
  int16_t OutRangeDelay;
  int16_t ServoSmoothing;
  int16_t CameraBadnessThreshold;
  int16_t ServoBadnessThreshold;
  int16_t ShowShotResults;
  int16_t glListBase;
  int16_t MaxHeadAngle;
  int16_t SkipObscured;
  int16_t reserved42;
  float SeparationAngle;
  float MissAngleDelta;
  int16_t LaserAdjustHalfEffectLow;
  int16_t LaserAdjustHalfEffectMed;
  int16_t LaserAdjustHalfEffectHigh;
  int16_t LaserAdjustOverlapAngle;
  int16_t BacklashDelay;
  int16_t MovementDelay;
  int16_t AcReleaseDelay;
  int16_t reserved66;
  int16_t FrameLatency;
  int16_t FallingBirdSoundFlags;
  int16_t ShotStopOnLanding;
  int16_t MaxStationaryTime;
  int16_t V5Simulators;
  int16_t TestMode;
};

// Trap kinds, by definition flag (a game path wins over a point target, and so on).
enum : uint16_t {
  kTrapAngle = 0x01,
  kTrapRolling = 0x02,
  kTrapPoint = 0x04,
  kTrapGamePath = 0x08,
};

#pragma pack(push, 2)
struct TrapDefinition {
  int32_t size;  // 70
  uint32_t trap;
  float position[3];
  float target[3];
  float speedOrMeasuringDistance;
  float elevationOrMeasuredHeight;
  float lowest;
  float highest;
  float azimuthSpread;
  float discTilt;
  float pitch;
  float roll;
  float yaw;
  uint16_t flags;
};

#pragma pack(pop)

struct TrapViewRecord {
  int32_t size;  // 20
  float position[3];
  float bearing;  // of the shooter's back, degrees clockwise from +Y
};

#pragma pack(push, 2)
struct TrapCameraRecord {
  int32_t size;  // 10
  float time;    // s, or -1 for none
  uint16_t unused;
};

#pragma pack(pop)

// The clay model of a launch (no size word).
struct ClayParameters {
  float mass;
  float faceArea;
  float edgeArea;
  float faceOnBreakEnergy;
  float edgeOnBreakEnergy;
  float dragTop;
  float dragBottom;
  float dragMinimum;
  float minimumDragAngle;
  float topCurveShape;
  float bottomCurveShape;
  float liftPeak;
  float liftTrough;
  float liftPeakAngle;
  float liftZeroAngle;
  float liftTroughAngle;
  float rollingResistance;
  float rollingHeight;
};

struct PhysicalRecord {
  int32_t size;     // 56
  int32_t version;  // 0
  float latitude;
  float altitude;
  float temperature;
  float humidity;
  float pressure;
  float gravity;
  float airDensity;
  float speedOfSound;
  float pelletDragLow;
  float pelletDragHigh;
  float pelletDragMach;
  float pelletDragBase;
};

struct ShooterRecord {
  int32_t size;     // 44
  int32_t version;  // 0
  float eyeAcross;
  float eyeHeight;
  float eyeDistance;
  float aimAcross;
  float barrelLength;
  float secondGunLength;
  uint16_t barrelCount;
  uint16_t barrelInUse;
  float muzzleAngle1;
  float muzzleAngle2;
};

struct BarrelEntry {
  int32_t size;  // 12
  float lateral;
  float vertical;
};

#pragma pack(push, 2)
struct RoomRecord {
  int32_t size;     // 78
  int32_t version;  // 1
  float simulator[3];
  float aimAcross;
  float aimHeight;
  float tilt;
  float wallHeight;
  float lowestHeight;
  float depthLimit;
  float leftWall;
  float rightWall;
  float leftEdge;
  float rightEdge;
  float leftWallDepth;
  float rightWallDepth;
  float slopeLowerEdge;
  float slopeLength;
  uint16_t headsSwapped;
};

#pragma pack(pop)

struct ReferencePoint {
  float first;
  float second;
  int16_t kind;
  uint16_t unused;
};

struct ServoCalibrationPoint {
  uint16_t reference;
  int16_t offset;
  int16_t spotX;
  int16_t spotY;
};

struct HeadBlock {
  float pivot[3];
  uint16_t imagerCentre[2];
  int16_t laserSpot[2];
  int16_t referenceSpots[32][2];
  uint16_t measurements[2];
  uint16_t imagerType;
  uint8_t servoType[2];
  float centreOnWall[2];
  float laserOffset[2];
  float cameraQuality;
  float servoQuality[2];
  float viewHalfWidth;
  uint16_t quarterTurn[2];
};

#pragma pack(push, 2)
struct SimulatorRecord {
  int32_t size;     // 902
  int32_t version;  // 2
  float referenceDistance;
  float leftDistance;
  float rightDistance;
  float ceilingHeight;
  HeadBlock heads[2];
  uint8_t unitSettings[16];
  float imagerOffsets[2][2];
  uint8_t imagerDefaults[2][20];
  float laserExit[3];
  float imager[3];
  uint16_t referenceCount;
  uint16_t seenCount;
  ReferencePoint references[32];
  uint16_t dropped;
  uint16_t flags;
  float markDistance;
  uint16_t mirrorImager;
};

// The older combined record of VKEnvironment.
struct EnvironmentRecord {
  int32_t size;             // 994
  float physical[12];       // physical record fields 8..52
  float eyeDistance;        // 52
  float eyeHeight;          // 56
  float simulatorAcross;    // 60
  float simulatorDistance;  // 64
  float simulatorHeight;    // 68
  float aimAcross;          // 72
  float aimHeight;          // 76
  float tilt;               // 80
  float wallHeight;         // 84
  float eyeAboveLowest;     // 88
  float leftWall;           // 92
  float rightWall;          // 96
  float depthBehindEye;     // 100
  float unused104[2];
  float slopeLowerEdge;   // 112
  float slopeLength;      // 116
  float barrels[4][2];    // 120
  float barrelLength;     // 152
  float secondGunLength;  // 156
  uint16_t barrelInUse;   // 160
  uint16_t unused162;
  float muzzleAngles[2];          // 164
  float simulatorDistances[4];    // 172
  HeadBlock heads[2];             // 188
  float laserExit[3];             // 572
  float imager[3];                // 584
  uint16_t referenceCount;        // 596
  uint16_t seenCount;             // 598
  ReferencePoint references[32];  // 600
  float unused984;
  float markDistance;     // 988
  uint16_t mirrorImager;  // 992
};

#pragma pack(pop)

// A point of VKSlopingWallCalibration.
struct SlopingWallPoint {
  float first;
  float second;
  uint16_t state;
  uint16_t unused;
};

struct CameraPoint {
  float angle;
  int16_t x;
  int16_t y;
  float u;
  float w;
};

struct ServoPoint {
  float angle;
  uint16_t value;
  uint16_t mark;
};

struct HeadGeometry {
  uint16_t defined;
  float panOffset;
  float tiltOffset;
  float centre[3];
  float basis1[3];
  float basis2[3];
  float keptCentre[3];
  float keptBasis1[3];
  uint16_t cameraCount;
  uint16_t panCount;
  uint16_t tiltCount;
  CameraPoint camera[32];
  ServoPoint* panTable;
  ServoPoint* tiltTable;
  float panSlope;
  float tiltSlope;
  uint16_t panSteps;
  uint16_t tiltSteps;
  uint16_t imagerCentre[2];
};

// Out record of VKGetEnvironment: pointers to the engine's own copies.
struct EnvironmentQuery {
  int32_t size;  // 36 in the 32-bit library
  uint16_t environment;
  const PhysicalRecord* physical;
  const SimulatorRecord* simulator;
  const RoomRecord* room;
  const ShooterRecord* shooter;
  const BarrelEntry* barrels;
  const HeadGeometry* head1;
  const HeadGeometry* head2;
};

// Shots: the record of one shot at a trap's clay (208 bytes, or 248 with the extended fields).
// Reals little-endian IEEE singles; positions and directions in the scene frame, angles in
// degrees.
enum : uint16_t {
  kShotAimAtClay = 0x0001,
  kShotJudgeAtTrigger = 0x0002,
  kShotMeasureGunLine = 0x0004,
  kShotFixedVertical = 0x0008,
  kShotHorizontalView = 0x0010,
  kShotGivenDirection = 0x0020,
  kShotCentred = 0x0040,
  kShotResultValid = 0x8000,
};

struct ShotRecord {
  uint32_t size;  // 208 or 248
  float shotTime;
  int16_t spotX;  // -1: no spot
  int16_t spotY;
  float muzzleVelocity;
  float patternDistance[2];
  float patternDiameter[2];
  float coreFraction;
  float pelletCount;
  float loadMass;
  float pelletRadius;
  float strikeEnergyFactor;
  float verticalAngleRange;
  float impactElevation;
  uint16_t options;
  uint16_t barrel;
  float gunDirection[3];
  float shotDirection[3];
  float clayAtTrigger[3];
  float clayAtImpact[3];
  float patternCentre[3];
  float patternRadius;
  float patternOffset;
  float rangeAtTrigger;
  float rangeAtImpact;
  float motion[2];
  float faceFactor;
  float strikes;
  float missAngle;
  float missDistance;
  float leadAngle;
  float lineAngle;
  float leadDistance;
  float lineDistance;
  uint16_t broken;
  uint16_t inPattern;
  uint16_t motionClass;
  uint16_t obscured;
  float clayTilt;
  float clayHeading;
  float shotTilt;
  float shotHeading;
  float flightTime;
  // The extended record only.
  float impactLateral;
  float viewDistance;
  uint8_t reserved[32];
};
constexpr uint32_t kShotRecordBasicSize = 208;
constexpr uint32_t kShotRecordExtendedSize = 248;

// Laser adjust entry flags.
enum : uint16_t {
  kAdjustPositionInSteps = 0x0001,
  kAdjustCorrectionInSteps = 0x0002,
  kAdjustAddToExisting = 0x0004,
};
constexpr uint16_t kAdjustRemove = 0xFFFF;

// One point of a head's laser adjust table, as VKSetLaserAdjust and VKGetLaserAdjust take it.
struct LaserAdjustEntry {
  uint32_t size;  // 36 (required of the first entry of an array)
  float position[2];
  uint16_t surface;
  uint16_t flags;
  float correction[2];
  uint16_t strength;  // class 0..2; kAdjustRemove
  uint16_t status;
  int16_t result[2];  // pan, tilt servo steps
  uint32_t unused;
};

#define VK_CHECK_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(GraphSetup) == 80, "GraphSetup");
VK_CHECK_OFFSET(GraphSetup, MaxHeadAngle, 38);
VK_CHECK_OFFSET(GraphSetup, SeparationAngle, 44);
VK_CHECK_OFFSET(GraphSetup, LaserAdjustHalfEffectLow, 52);
VK_CHECK_OFFSET(GraphSetup, reserved66, 66);
VK_CHECK_OFFSET(GraphSetup, TestMode, 78);
static_assert(sizeof(TrapDefinition) == 70, "TrapDefinition");
VK_CHECK_OFFSET(TrapDefinition, target, 20);
VK_CHECK_OFFSET(TrapDefinition, speedOrMeasuringDistance, 32);
VK_CHECK_OFFSET(TrapDefinition, azimuthSpread, 48);
VK_CHECK_OFFSET(TrapDefinition, yaw, 64);
VK_CHECK_OFFSET(TrapDefinition, flags, 68);
static_assert(sizeof(TrapViewRecord) == 20, "TrapViewRecord");
static_assert(sizeof(TrapCameraRecord) == 10, "TrapCameraRecord");
static_assert(sizeof(ClayParameters) == 72, "ClayParameters");
VK_CHECK_OFFSET(ClayParameters, minimumDragAngle, 32);
VK_CHECK_OFFSET(ClayParameters, liftPeak, 44);
VK_CHECK_OFFSET(ClayParameters, rollingHeight, 68);
static_assert(sizeof(PhysicalRecord) == 56, "PhysicalRecord");
VK_CHECK_OFFSET(PhysicalRecord, gravity, 28);
VK_CHECK_OFFSET(PhysicalRecord, airDensity, 32);
VK_CHECK_OFFSET(PhysicalRecord, pelletDragBase, 52);
static_assert(sizeof(ShooterRecord) == 44, "ShooterRecord");
VK_CHECK_OFFSET(ShooterRecord, aimAcross, 20);
VK_CHECK_OFFSET(ShooterRecord, barrelCount, 32);
VK_CHECK_OFFSET(ShooterRecord, muzzleAngle1, 36);
static_assert(sizeof(BarrelEntry) == 12, "BarrelEntry");
static_assert(sizeof(RoomRecord) == 78, "RoomRecord");
VK_CHECK_OFFSET(RoomRecord, wallHeight, 32);
VK_CHECK_OFFSET(RoomRecord, leftWall, 44);
VK_CHECK_OFFSET(RoomRecord, leftEdge, 52);
VK_CHECK_OFFSET(RoomRecord, leftWallDepth, 60);
VK_CHECK_OFFSET(RoomRecord, slopeLowerEdge, 68);
VK_CHECK_OFFSET(RoomRecord, headsSwapped, 76);
static_assert(sizeof(ReferencePoint) == 12, "ReferencePoint");
static_assert(sizeof(ServoCalibrationPoint) == 8, "ServoCalibrationPoint");
static_assert(sizeof(HeadBlock) == 192, "HeadBlock");
VK_CHECK_OFFSET(HeadBlock, imagerCentre, 12);
VK_CHECK_OFFSET(HeadBlock, laserSpot, 16);
VK_CHECK_OFFSET(HeadBlock, referenceSpots, 20);
VK_CHECK_OFFSET(HeadBlock, measurements, 148);
VK_CHECK_OFFSET(HeadBlock, imagerType, 152);
VK_CHECK_OFFSET(HeadBlock, servoType, 154);
VK_CHECK_OFFSET(HeadBlock, centreOnWall, 156);
VK_CHECK_OFFSET(HeadBlock, laserOffset, 164);
VK_CHECK_OFFSET(HeadBlock, cameraQuality, 172);
VK_CHECK_OFFSET(HeadBlock, servoQuality, 176);
VK_CHECK_OFFSET(HeadBlock, viewHalfWidth, 184);
VK_CHECK_OFFSET(HeadBlock, quarterTurn, 188);
static_assert(sizeof(SimulatorRecord) == 902, "SimulatorRecord");
VK_CHECK_OFFSET(SimulatorRecord, heads, 24);
VK_CHECK_OFFSET(SimulatorRecord, unitSettings, 408);
VK_CHECK_OFFSET(SimulatorRecord, imagerOffsets, 424);
VK_CHECK_OFFSET(SimulatorRecord, imagerDefaults, 440);
VK_CHECK_OFFSET(SimulatorRecord, laserExit, 480);
VK_CHECK_OFFSET(SimulatorRecord, imager, 492);
VK_CHECK_OFFSET(SimulatorRecord, referenceCount, 504);
VK_CHECK_OFFSET(SimulatorRecord, references, 508);
VK_CHECK_OFFSET(SimulatorRecord, dropped, 892);
VK_CHECK_OFFSET(SimulatorRecord, flags, 894);
VK_CHECK_OFFSET(SimulatorRecord, markDistance, 896);
VK_CHECK_OFFSET(SimulatorRecord, mirrorImager, 900);
static_assert(sizeof(EnvironmentRecord) == 994, "EnvironmentRecord");
VK_CHECK_OFFSET(EnvironmentRecord, eyeDistance, 52);
VK_CHECK_OFFSET(EnvironmentRecord, simulatorAcross, 60);
VK_CHECK_OFFSET(EnvironmentRecord, depthBehindEye, 100);
VK_CHECK_OFFSET(EnvironmentRecord, slopeLowerEdge, 112);
VK_CHECK_OFFSET(EnvironmentRecord, barrels, 120);
VK_CHECK_OFFSET(EnvironmentRecord, barrelLength, 152);
VK_CHECK_OFFSET(EnvironmentRecord, barrelInUse, 160);
VK_CHECK_OFFSET(EnvironmentRecord, muzzleAngles, 164);
VK_CHECK_OFFSET(EnvironmentRecord, simulatorDistances, 172);
VK_CHECK_OFFSET(EnvironmentRecord, heads, 188);
VK_CHECK_OFFSET(EnvironmentRecord, laserExit, 572);
VK_CHECK_OFFSET(EnvironmentRecord, imager, 584);
VK_CHECK_OFFSET(EnvironmentRecord, referenceCount, 596);
VK_CHECK_OFFSET(EnvironmentRecord, references, 600);
VK_CHECK_OFFSET(EnvironmentRecord, markDistance, 988);
VK_CHECK_OFFSET(EnvironmentRecord, mirrorImager, 992);
static_assert(sizeof(SlopingWallPoint) == 12, "SlopingWallPoint");
static_assert(sizeof(CameraPoint) == 16, "CameraPoint");
static_assert(sizeof(ServoPoint) == 8, "ServoPoint");
VK_CHECK_OFFSET(HeadGeometry, panOffset, 4);
VK_CHECK_OFFSET(HeadGeometry, centre, 12);
VK_CHECK_OFFSET(HeadGeometry, keptCentre, 48);
VK_CHECK_OFFSET(HeadGeometry, cameraCount, 72);
VK_CHECK_OFFSET(HeadGeometry, camera, 80);
#if defined(_WIN32)
VK_CHECK_OFFSET(HeadGeometry, panTable, 592);
VK_CHECK_OFFSET(HeadGeometry, panSlope, 600);
VK_CHECK_OFFSET(HeadGeometry, imagerCentre, 612);
static_assert(sizeof(HeadGeometry) == 616, "HeadGeometry");
static_assert(sizeof(EnvironmentQuery) == 36, "EnvironmentQuery");
VK_CHECK_OFFSET(EnvironmentQuery, physical, 8);
VK_CHECK_OFFSET(EnvironmentQuery, head2, 32);
#endif
static_assert(sizeof(ShotRecord) == 248, "ShotRecord");
VK_CHECK_OFFSET(ShotRecord, spotY, 10);
VK_CHECK_OFFSET(ShotRecord, patternDiameter, 24);
VK_CHECK_OFFSET(ShotRecord, impactElevation, 56);
VK_CHECK_OFFSET(ShotRecord, options, 60);
VK_CHECK_OFFSET(ShotRecord, barrel, 62);
VK_CHECK_OFFSET(ShotRecord, gunDirection, 64);
VK_CHECK_OFFSET(ShotRecord, patternCentre, 112);
VK_CHECK_OFFSET(ShotRecord, patternRadius, 124);
VK_CHECK_OFFSET(ShotRecord, motion, 140);
VK_CHECK_OFFSET(ShotRecord, missAngle, 156);
VK_CHECK_OFFSET(ShotRecord, lineDistance, 176);
VK_CHECK_OFFSET(ShotRecord, broken, 180);
VK_CHECK_OFFSET(ShotRecord, obscured, 186);
VK_CHECK_OFFSET(ShotRecord, clayTilt, 188);
VK_CHECK_OFFSET(ShotRecord, flightTime, 204);
VK_CHECK_OFFSET(ShotRecord, impactLateral, 208);
VK_CHECK_OFFSET(ShotRecord, viewDistance, 212);
VK_CHECK_OFFSET(ShotRecord, reserved, 216);
static_assert(sizeof(LaserAdjustEntry) == 36, "LaserAdjustEntry");
VK_CHECK_OFFSET(LaserAdjustEntry, surface, 12);
VK_CHECK_OFFSET(LaserAdjustEntry, flags, 14);
VK_CHECK_OFFSET(LaserAdjustEntry, correction, 16);
VK_CHECK_OFFSET(LaserAdjustEntry, strength, 24);
VK_CHECK_OFFSET(LaserAdjustEntry, status, 26);
VK_CHECK_OFFSET(LaserAdjustEntry, result, 28);
#undef VK_CHECK_OFFSET

// The exports, as a caller declares them (stdcall, undecorated names; ordinals in VKGraph.def).
extern "C" {
uint32_t VKAPI VKVersion();
uint16_t VKAPI VKInit();
uint16_t VKAPI VKClose();
uint16_t VKAPI VKGetSetup(GraphSetup* setup);
uint16_t VKAPI VKWriteSetup(GraphSetup* setup);
uint16_t VKAPI VKSetup(GraphSetup* setup);
uint16_t VKAPI VKGetPath(char* buffer, int32_t size);
uint16_t VKAPI VKDefineTrap(const TrapDefinition* definition);
uint16_t VKAPI VKFreeTrap(uint32_t trap);
uint16_t VKAPI VKSetTrapView(uint32_t trap, const TrapViewRecord* view);
uint16_t VKAPI VKSetTrapCameraPosition(uint32_t trap, const TrapCameraRecord* camera);
uint16_t VKAPI VKSetPhysical(const PhysicalRecord* physical);
uint16_t VKAPI VKSetSimulator(SimulatorRecord* simulator, const ServoCalibrationPoint* points);
uint16_t VKAPI VKSetRoom(const RoomRecord* room);
uint16_t VKAPI VKSetShooter(const ShooterRecord* shooter, const BarrelEntry* barrels);
uint16_t VKAPI VKEnvironment(const EnvironmentRecord* environment, const ServoCalibrationPoint* points);
uint16_t VKAPI VKGetEnvironment(EnvironmentQuery* query);
uint16_t VKAPI VKSlopingWallCalibration(SlopingWallPoint* points, uint16_t count, float height);
// Shots, laser adjust and trap calibration.
uint16_t VKAPI VKShot(uint32_t trap, ShotRecord* record);
uint16_t VKAPI VKCalibrateTrap(uint32_t trap, const ClayParameters* clay);
uint16_t VKAPI VKSetLaserAdjust(uint16_t head, LaserAdjustEntry* entries, uint32_t count, int16_t replace,
                                uint32_t* failures);
uint16_t VKAPI VKGetLaserAdjust(uint16_t head, LaserAdjustEntry* entry);
uint16_t VKAPI VKClearLaserAdjust();
uint16_t VKAPI VKCalibrateServo(uint32_t unused);
// The scene language: scenes (".WDF"), their functions, models and their animation. The owner
// window (HWND) of the error box may be null. Results of the loaders: 0, or the WorldError in the
// low 16 bits with its line in the high 16 bits.
uint32_t VKAPI VKLoadWorldFunc(void* owner, const char* source, const char* function, uint16_t count,
                               const float* values, uint16_t stringPosition, const char* stringParameter,
                               uint16_t flags);
uint32_t VKAPI VKLoadWorld(void* owner, const char* source, uint16_t flags);
uint16_t VKAPI VKAnimate(uint16_t* changed);
uint16_t VKAPI VKMoveJoints(uint32_t instance, uint16_t count, const uint16_t* joints, const float* angles);
uint16_t VKAPI VKMoveJoint(uint32_t instance, uint16_t joint, float degrees);
}

// ---- Coaching and set-up shots: perfect shot, point of impact, aim check, muzzle calibration,
// shot position queries ----

// Where the perfect shot's gun line meets the room, from the eye (VKPerfectShot).
struct PerfectShotPoint {
  float lateral;
  float height;  // on the front wall: height from the eye; on the ceiling: depth from the eye
  uint16_t onCeiling;
  uint16_t status;  // the laser target's state flags, 0x0001 clay obscured at impact, 0x0040 no break
};

// VKPointOfImpact's request (24 bytes, or 28 with the lateral aim mark). The legacy request is
// three reals: board distance (1 to 1000 m), aim mark height, centre height above the mark.
struct PoiRequest {
  uint32_t size;  // 24 or 28
  float boardDistance;
  float markHeight;
  float centreHeight;        // in/out: written when the percentage is given
  float percentage;          // in/out: share of the pattern above the mark, 0 to 100
  uint16_t percentageGiven;  // in/out: 1 the percentage is given, 0 the height
  uint16_t unused;
  float lateralMark;  // 28-byte form only: the aim mark's offset to the right of the eye
};
constexpr uint32_t kPoiRequestSize = 24;
constexpr uint32_t kPoiRequestLongSize = 28;

#pragma pack(push, 2)
// VKAim's request (30 bytes, no size word). Surface codes as the room's.
struct AimRequest {
  float x;  // the target on its surface
  float y;
  float errorFirst;   // out: the miss along the surface's first axis
  float errorSecond;  // out: along its second axis
  float elevation;    // point-of-impact elevation, degrees
  int16_t spotX;      // the gun's imager spot
  int16_t spotY;
  uint16_t surface;
  uint16_t head;    // 1 or 2
  uint16_t barrel;  // 0: the muzzle on the gun line; n: barrel n's offsets
};

// VKAimEx's request (40 bytes).
struct AimRequestEx {
  uint32_t size;  // 40
  AimRequest request;
  uint16_t flags;  // 0x0001: the plain eye-to-point direction
  float lateral;   // point-of-impact lateral angle, degrees
};
#pragma pack(pop)

// VKCalibrateMuzzle's record (16 bytes, no size word).
struct MuzzleCalibration {
  int16_t spotX;
  int16_t spotY;
  float angle1;  // out, radians
  float angle2;
  uint16_t head;  // 1 or 2
  uint16_t unused;
};

// VKCalibrateMuzzleEx's record (24 bytes, no size word): the gun aimed at a known surface point.
struct MuzzleCalibrationEx {
  int16_t spotX;
  int16_t spotY;
  float x;  // the point on its surface
  float y;
  uint16_t surface;
  uint16_t head;  // 1 or 2
  float angle1;   // out, radians
  float angle2;
};

// VKGetShotPositionEx's query (80 bytes).
struct ShotPositionQuery {
  uint32_t size;    // 80
  float time;       // in/out: since the trigger
  float length;     // in/out: path length; the signed distance of mode 3
  float range;      // in/out: horizontal range
  uint16_t mode;    // 0 time, 1 path length, 2 horizontal range, 3 distance of the offset point
  uint16_t frame;   // of the offset: 0 around the charge's direction, 1 room axes, 2 or 3 world axes
  float offset[3];  // lateral, forward, up
  float position[3];
  float direction[3];
  float speed;
  float patternRadius;
  float horizontalDistance;  // from the shooter
  float distance;
  float tilt;
  float heading;
};

#define VK_CHECK_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(PerfectShotPoint) == 12, "PerfectShotPoint");
VK_CHECK_OFFSET(PerfectShotPoint, onCeiling, 8);
VK_CHECK_OFFSET(PerfectShotPoint, status, 10);
static_assert(sizeof(PoiRequest) == 28, "PoiRequest");
VK_CHECK_OFFSET(PoiRequest, centreHeight, 12);
VK_CHECK_OFFSET(PoiRequest, percentageGiven, 20);
VK_CHECK_OFFSET(PoiRequest, lateralMark, 24);
static_assert(sizeof(AimRequest) == 30, "AimRequest");
VK_CHECK_OFFSET(AimRequest, elevation, 16);
VK_CHECK_OFFSET(AimRequest, spotX, 20);
VK_CHECK_OFFSET(AimRequest, surface, 24);
VK_CHECK_OFFSET(AimRequest, barrel, 28);
static_assert(sizeof(AimRequestEx) == 40, "AimRequestEx");
VK_CHECK_OFFSET(AimRequestEx, request, 4);
VK_CHECK_OFFSET(AimRequestEx, flags, 34);
VK_CHECK_OFFSET(AimRequestEx, lateral, 36);
static_assert(sizeof(MuzzleCalibration) == 16, "MuzzleCalibration");
VK_CHECK_OFFSET(MuzzleCalibration, angle1, 4);
VK_CHECK_OFFSET(MuzzleCalibration, head, 12);
static_assert(sizeof(MuzzleCalibrationEx) == 24, "MuzzleCalibrationEx");
VK_CHECK_OFFSET(MuzzleCalibrationEx, surface, 12);
VK_CHECK_OFFSET(MuzzleCalibrationEx, head, 14);
VK_CHECK_OFFSET(MuzzleCalibrationEx, angle1, 16);
VK_CHECK_OFFSET(MuzzleCalibrationEx, angle2, 20);
static_assert(sizeof(ShotPositionQuery) == 80, "ShotPositionQuery");
VK_CHECK_OFFSET(ShotPositionQuery, mode, 16);
VK_CHECK_OFFSET(ShotPositionQuery, offset, 20);
VK_CHECK_OFFSET(ShotPositionQuery, position, 32);
VK_CHECK_OFFSET(ShotPositionQuery, direction, 44);
VK_CHECK_OFFSET(ShotPositionQuery, speed, 56);
VK_CHECK_OFFSET(ShotPositionQuery, distance, 68);
VK_CHECK_OFFSET(ShotPositionQuery, heading, 76);
#undef VK_CHECK_OFFSET

extern "C" {
uint16_t VKAPI VKPerfectShot(uint32_t trap, ShotRecord* record, PerfectShotPoint* point);
// The record and either a PoiRequest or the legacy three reals.
uint16_t VKAPI VKPointOfImpact(ShotRecord* record, void* request);
uint16_t VKAPI VKTest(uint32_t trap, float range1, float* speed, float range2, float* time);
// Kept for old callers: always 38, and always 0.
uint16_t VKAPI VKTarget(uint32_t, uint32_t, uint32_t, uint32_t);
uint16_t VKAPI VKTestV4(uint32_t, uint32_t);
uint16_t VKAPI VKAim(AimRequest* request);
uint16_t VKAPI VKAimEx(AimRequestEx* request);
uint16_t VKAPI VKCalibrateMuzzle(MuzzleCalibration* record);
uint16_t VKAPI VKCalibrateMuzzleEx(MuzzleCalibrationEx* record);
uint16_t VKAPI VKGetShotPosition(uint32_t trap, float time, float* position);
uint16_t VKAPI VKGetShotPositionEx(uint32_t trap, ShotPositionQuery* query);
}

// ---- Simulator link: opening, packets, unit memory, imagers and unit settings ----

// The caller's event callback: stdcall, three arguments, or four when the link was opened with
// the user-value flag (0x080); only events 4, 5 and 6 look at the answer.
typedef uint16_t(VKAPI* SimEventCallback)(int32_t event, int32_t value, void* data);
typedef uint16_t(VKAPI* SimEventCallbackWithUser)(int32_t event, int32_t value, void* data, int32_t user);
// Progress of a memory transfer; a non-zero answer cancels it.
typedef int32_t(VKAPI* SimProgressCallback)(int32_t user, int32_t step, int32_t total, int32_t done);

// Filled by VKSimOpen (the first 532 bytes are output), read back by VKGetOpenData. No size word.
struct SimOpenRecord {
  uint16_t vendorId;
  uint16_t productId;
  char description[256];   // NUL-terminated, then spaces to the end
  char serialNumber[256];  // the same
  uint16_t imagerCount;
  uint16_t firmwareVersion;
  uint16_t secondVersion;  // the bootloader version in bootloader mode
  uint16_t imagerVersion[2];
  uint16_t imagerType[2];
  uint16_t unitFlags;
  uint32_t reserved532;
  uint32_t userValue;  // input: handed to the callback with open flag 0x080
  uint8_t reserved540[32];
};

// The bridge EEPROM's identification, as VKSimReadUSB reads it.
struct UsbEepromRecord {
  int32_t size;  // 144
  uint16_t vendorId;
  uint16_t productId;
  char manufacturer[34];
  char manufacturerId[18];
  char description[66];
  char serialNumber[18];
};

// The settings of one imager (gain onwards).
struct ImagerSettings {
  int16_t gain;
  int16_t exposure;
  int8_t dacOffset;
  uint8_t channelGain[4];
  uint8_t reserved[7];
  uint32_t extra;
};

#pragma pack(push, 2)
struct ImagerRecordV4 {
  int32_t size;  // 34
  uint8_t reserved[8];
  ImagerSettings settings;
  uint16_t flags;
};

struct ImagerRecordEx {
  int32_t size;  // 18
  uint16_t gain;
  uint16_t exposure;
  uint16_t slots[5];  // low bytes: DAC offset, channel gains 1-4
};

struct ARThresholdRecord {
  int32_t size;  // 10
  uint16_t value;
  uint16_t flags;
  int16_t result;
};

struct ImagerInfoRecord {
  int32_t size;  // 18
  uint16_t head;
  uint16_t imagerType;
  uint16_t version;
  uint16_t largestX;
  uint16_t largestY;
  uint16_t width;
  uint16_t height;
};
#pragma pack(pop)

struct SimLaserRecord {
  int32_t size;  // 12
  uint16_t head;
  uint16_t laser;
  uint8_t unused[4];
};

struct SimShotDetectRecord {
  int32_t size;  // 12
  uint16_t head;
  uint16_t enable;
  uint16_t mode;
  uint8_t unused[2];
};

#define VK_CHECK_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(SimOpenRecord) == 572, "SimOpenRecord");
VK_CHECK_OFFSET(SimOpenRecord, serialNumber, 260);
VK_CHECK_OFFSET(SimOpenRecord, imagerCount, 516);
VK_CHECK_OFFSET(SimOpenRecord, imagerType, 526);
VK_CHECK_OFFSET(SimOpenRecord, unitFlags, 530);
VK_CHECK_OFFSET(SimOpenRecord, userValue, 536);
static_assert(sizeof(UsbEepromRecord) == 144, "UsbEepromRecord");
VK_CHECK_OFFSET(UsbEepromRecord, manufacturerId, 42);
VK_CHECK_OFFSET(UsbEepromRecord, description, 60);
VK_CHECK_OFFSET(UsbEepromRecord, serialNumber, 126);
static_assert(sizeof(ImagerSettings) == 20, "ImagerSettings");
VK_CHECK_OFFSET(ImagerSettings, channelGain, 5);
VK_CHECK_OFFSET(ImagerSettings, extra, 16);
static_assert(sizeof(ImagerRecordV4) == 34, "ImagerRecordV4");
VK_CHECK_OFFSET(ImagerRecordV4, settings, 12);
VK_CHECK_OFFSET(ImagerRecordV4, flags, 32);
static_assert(sizeof(ImagerRecordEx) == 18, "ImagerRecordEx");
static_assert(sizeof(ARThresholdRecord) == 10, "ARThresholdRecord");
VK_CHECK_OFFSET(ARThresholdRecord, result, 8);
static_assert(sizeof(ImagerInfoRecord) == 18, "ImagerInfoRecord");
VK_CHECK_OFFSET(ImagerInfoRecord, height, 16);
static_assert(sizeof(SimLaserRecord) == 12, "SimLaserRecord");
static_assert(sizeof(SimShotDetectRecord) == 12, "SimShotDetectRecord");
VK_CHECK_OFFSET(SimShotDetectRecord, mode, 8);
#undef VK_CHECK_OFFSET

extern "C" {
uint16_t VKAPI VKSimOpen(uint16_t flags, SimOpenRecord* record, SimEventCallback callback);
uint16_t VKAPI VKSimClose();
uint16_t VKAPI VKGetOpenData(SimOpenRecord* record);
uint16_t VKAPI VKSimReadUSB(UsbEepromRecord* record);
uint16_t VKAPI VKSimProgramUSB(const char* serial);

uint16_t VKAPI VKSimReadEEPROM(uint8_t* buffer);
uint16_t VKAPI VKSimWriteEEPROM(uint16_t offset, uint16_t count, const uint8_t* data, SimProgressCallback progress,
                                int32_t user);
uint16_t VKAPI VKSimReadEEPROMEx(uint8_t* buffer, uint16_t* length, uint16_t* capacity);
uint16_t VKAPI VKSimWriteEEPROMEx(const uint8_t* data, uint16_t length, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimReadServoOffsets(int16_t* offsets);
uint16_t VKAPI VKSimWriteServoOffsets(const int16_t* offsets);
uint16_t VKAPI VKSimReadServoTypes(uint8_t* types);
uint16_t VKAPI VKSimWriteServoTypes(const uint8_t* types);
uint16_t VKAPI VKSimReadFlash(uint16_t* length, uint16_t* capacity, uint8_t* buffer, SimProgressCallback progress,
                              int32_t user);
uint16_t VKAPI VKSimFlashInfo(uint16_t* length, uint16_t* capacity);
uint16_t VKAPI VKSimWriteFlash(uint16_t length, const uint8_t* data, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimReadImagerEEPROM(void* a, void* b);
uint16_t VKAPI VKSimWriteImagerEEPROM(void* a, void* b);
uint16_t VKAPI VKSimGetFlashInfo(void* a, void* b);
uint16_t VKAPI VKSimReadFlashPage(void* a, void* b);
uint16_t VKAPI VKSimWriteFlashPage(void* a, void* b);
uint16_t VKAPI VKSimReadImagerFlash(void* a, void* b, void* c, void* d, void* e, void* f);
uint16_t VKAPI VKSimWriteImagerFlash(void* a, void* b, void* c, void* d, void* e, void* f);

uint16_t VKAPI VKSimImagerV4(uint16_t head, ImagerRecordV4* record);
uint16_t VKAPI VKSimImagerEx(uint16_t head, const ImagerRecordEx* record);
uint16_t VKAPI VKSimImager(uint16_t head, int16_t gain, uint8_t channelGain, int16_t exposure, uint8_t dacOffset);
uint16_t VKAPI VKSimStatus(uint16_t* status);
uint16_t VKAPI VKSimARThreshold(uint16_t threshold, uint16_t* level);
uint16_t VKAPI VKSimARThresholdEx(ARThresholdRecord* record);

uint16_t VKAPI VKSimAcousticRelease(uint16_t arm, uint32_t minimumMs);
uint16_t VKAPI VKSimLaser(const SimLaserRecord* record);
uint16_t VKAPI VKSimShotDetect(const SimShotDetectRecord* record);
uint16_t VKAPI VKGetImagerInfo(ImagerInfoRecord* record);
uint16_t VKAPI VKBacklashPolarity(const uint8_t* polarity);
uint16_t VKAPI VKServoOffsets(const int16_t* offsets);
}

// ---- Launching targets, position queries, head aiming, clay play and simulator events ----

#pragma pack(push, 2)
// The launch of a target (106 bytes, or 122 in the long form with the shooter's position).
struct LaunchRecord {
  int32_t size;  // 106 or 122
  ClayParameters clay;
  float windDirection;  // bearing the wind comes from, degrees clockwise from +Y
  float windSpeed;
  float windHeight;          // reference height of the wind speed, m
  float roughness;           // terrain roughness class
  float sideways;            // -1..1 of the azimuth spread
  float elevationVariation;  // -1..1: towards the lowest (negative) or highest elevation
  float duration;            // out: end time of the flight
  uint16_t head;             // 1 or 2 (0 taken as 1)
  float shooter[3];          // long form only
  float shooterBack;         // long form only: bearing of the shooter's back, degrees
};
constexpr int32_t kLaunchRecordSize = 106;
constexpr int32_t kLaunchRecordLongSize = 122;

// A game target's path: control points with their timing, placed at launch. The engine reads
// the header and its points only while VKLaunchGameTrap runs, and writes its work fields into
// the points.
enum : uint16_t {
  kGamePathMatrix = 0x0001,  // apply the header's matrix
  kGamePathTurn = 0x0002,    // turn by roll, pitch and yaw
  kGamePathStartAtOffset = 0x0004,
  kGamePathAddOffset = 0x0008,
};
// Timing kinds of a control point.
enum : uint16_t {
  kGameTimingNone = 0,      // passed at the speed its neighbours give
  kGameTimingAbsolute = 1,  // time from the start
  kGameTimingRelative = 2,  // time after the previous point
  kGameTimingSpeed = 3,
  kGameTimingAcceleration = 4,
  kGameTimingAbsoluteTwo = 5,  // absolute time, two accelerations
  kGameTimingRelativeTwo = 6,  // relative time, two accelerations
};

struct GameFlightPoint {
  float position[3];
  float tension;
  float bias;
  float time;                // kinds 1, 5 absolute; 2, 6 after the previous point
  float speed;               // kinds 3, 5, 6 (and the first point's)
  float acceleration;        // kinds 4, 5, 6
  float secondAcceleration;  // kinds 5, 6
  uint16_t kind;
  uint16_t reserved38;
  float pause;  // s, not scaled
  // Written by the engine.
  float placed[3];
  float segmentLength;  // of the segment ending here
  float arrival;        // time the bird reaches the point
  float leaving;        // and leaves it (after the pause); the last point's is the path's length in time
  float pointSpeed;
  float switchTime[2];      // the run's: end of its first acceleration, end of its cruise
  float switchDistance[2];  // the same, as distances from the run's start
  float cruiseSpeed;
  float runAcceleration[2];  // as used: the constant one, or the first and second
  uint32_t previousTimed;    // index of the point the run starts at
};

#pragma pack(push, 2)
struct GameFlightHeader {
  int32_t size;  // 114 in the 32-bit library
  uint32_t zero;
  GameFlightPoint* points;
  uint32_t count;
  float matrix[16];  // row vectors, translation in the last row
  float roll, pitch, yaw;
  float offset[3];
  float lengthScale;  // 0 or 1: none
  float timeScale;
  uint16_t options;
};
#pragma pack(pop)

// Game data options.
enum : uint16_t {
  kGameDriftHorizontalBody = 0x01,
  kGameDrift = 0x04,
  kGameDriftAndFall = 0x08,
  kGamePullUp = 0x10,
};

// A game target's own data, kept whole in its trap row.
struct GameData {
  int32_t size;  // 112
  float radius;  // m
  uint8_t reserved8[8];
  float driftMass;             // kg
  float driftArea[3];          // m²: along the direction of travel, the up axis, the side axis
  float driftDrag[3];          // for a wind component of 0 or less, the same axes
  float driftDragWindward[3];  // for a positive wind component
  float fallMass;
  float fallArea;
  uint8_t reserved64[8];
  float fallDrag;
  uint8_t reserved76[20];
  float heightLimit;  // m, pull-up
  float pullUpAngle;  // degrees
  float breakEnergy;
  uint16_t options;
  uint16_t reserved110;
};

// The fall of a hit game bird (VKFallingBird); the trap row keeps the same block.
struct FallingBirdRecord {
  int32_t size;  // 72
  float start[3];
  float startVelocity[3];
  float shotTime;
  float startTime;  // shot time + the shot's flight time
  float landing[3];
  float landingVelocity[3];
  float landingTime;
  float landingTilt;     // degrees below the horizontal, positive when descending
  float landingBearing;  // minus the bearing of the horizontal part, [-180, 180)
};

// Which sector and ring of a star target the last shot broke through (no size word).
struct StarResult {
  uint16_t sector;
  uint16_t ring;
  uint16_t fallingAtImpact;
};

// A target's position at a time or after a path length (no size word).
struct ClayPositionRecord {
  float position[3];
  float time;
  float length;
  float horizontal;
  uint16_t mode;  // 0..8, plus 0x0100 for the falling bird
};

struct ClayPositionRecordEx {
  int32_t size;  // 74
  ClayPositionRecord position;
  float velocity[3];
  float axis[3];
  float horizontalDistance;
  float distance;
  float axisTilt;
  float axisBearing;
  uint16_t hidden;
  uint16_t reserved;
};

// A scene point shown on the room's surfaces (no size word).
struct ProjectRecord {
  float point[3];
  float u, v;
  uint16_t surface;
};

// The servo values that put a head's laser on a surface point (no size word).
struct LaserPositionRecord {
  float u, v;
  uint32_t motionWord;  // pan low half, tilt high half, bit 31 set when reached
  uint16_t surface;
  uint16_t unreachable;
  uint16_t head;
};

struct LaserPositionExRecord {
  int32_t size;  // 40
  float u, v;
  uint16_t surface;
  uint16_t head;
  uint16_t options;  // 0x0100 no laser adjust, 0x1000 no servo offsets, 0x0200 servo directions
  uint16_t reserved;
  int16_t pan;        // relative to the centre 9200, sign turned for a reversed axis
  int16_t tilt;       // relative to 7000
  float panStep[2];   // servo direction of a 0.2 m step of u
  float tiltStep[2];  // the same for v
};

// The motion frame of a head at an instant (no size word).
struct MotionFrame {
  float position[3];
  float velocity[3];
  uint32_t servo;  // pan bits 0-15, tilt bits 16-30, bit 31 laser on
  uint16_t flags;
};

// The launch of prepared targets on some heads.
struct SimLaunchRecord {
  int32_t size;          // 10
  uint16_t levelMargin;  // out
  uint16_t headMask;     // bit 0 head index 0, bit 1 head index 1; neither: both
  uint16_t reserved;
};
#pragma pack(pop)

// A way point of a target pattern, filled by the caller's pattern function.
struct PatternWayPoint {
  float time;
  float point[2];  // surface point, servo steps or head angles, by the pattern flag word
  uint16_t surface;
  uint16_t laser;      // non-zero: the laser may be on on the way to this point
  float acceleration;  // of the segment ending here (below 1e-5: constant speed)
  float startSpeed;    // negative: the previous point's end speed
  float endSpeed;      // negative: the start speed
  uint32_t user;       // the caller's, carried into the next slot
};
// Answers non-zero to end the pattern.
typedef int32_t(VKAPI* SimPatternFunction)(int32_t head, PatternWayPoint* next, PatternWayPoint* previous,
                                           int32_t user);

// Which head shows trap A of a pair.
struct HeadChoiceRecord {
  int32_t size;  // 40
  uint32_t trapA;
  uint32_t trapB;
  const void* pairs;  // entries: two u32 trap numbers and a 2-D position at the given offset
  uint32_t count;
  uint32_t stride;          // 0 = 16
  uint32_t positionOffset;  // 0 = 8 when the stride is 0
  float shooter[2];
  uint16_t headA;  // out: 1 or 2
  uint16_t bLeft;  // out: 1 when trap B lies to the left of trap A
};

// The data block of events 3, 4, 5, 7, 8, 10 and 13 (540 bytes, zeroed but for these fields).
struct SimEventBlock {
  float time;
  uint16_t x, y, width, height;
  uint16_t size;
  uint16_t frameFlags;  // event 8
  uint16_t head;
  uint8_t rest[522];
};

// The evaluation of one shot against one clay.
struct SimClayResult {
  int32_t trap;
  uint16_t head;
  uint16_t wrongClay;
  uint16_t error;
  uint16_t zero;
  ShotRecord shot;  // 208 or 248 bytes used, by the size given to VKSimPlay
};

// The data of event 6: the clay judged shot, then the other clay. With 208-byte shot records
// each result is cut to 220 bytes and the whole is 460 bytes.
struct SimShotRecord {
  uint8_t zeros[18];
  uint16_t decision;  // 1 clear, 2 close call
  SimClayResult results[2];
};
constexpr uint32_t kSimShotRecordSize = 540;
constexpr uint32_t kSimShotRecordBasicSize = 460;
constexpr uint32_t kSimClayResultBasicSize = 220;

#define VK_CHECK_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(LaunchRecord) == 122, "LaunchRecord");
VK_CHECK_OFFSET(LaunchRecord, clay, 4);
VK_CHECK_OFFSET(LaunchRecord, windDirection, 76);
VK_CHECK_OFFSET(LaunchRecord, duration, 100);
VK_CHECK_OFFSET(LaunchRecord, head, 104);
VK_CHECK_OFFSET(LaunchRecord, shooter, 106);
VK_CHECK_OFFSET(LaunchRecord, shooterBack, 118);
static_assert(sizeof(StarResult) == 6, "StarResult");
static_assert(sizeof(ClayPositionRecord) == 26, "ClayPositionRecord");
VK_CHECK_OFFSET(ClayPositionRecord, mode, 24);
static_assert(sizeof(ClayPositionRecordEx) == 74, "ClayPositionRecordEx");
VK_CHECK_OFFSET(ClayPositionRecordEx, velocity, 30);
VK_CHECK_OFFSET(ClayPositionRecordEx, axis, 42);
VK_CHECK_OFFSET(ClayPositionRecordEx, horizontalDistance, 54);
VK_CHECK_OFFSET(ClayPositionRecordEx, hidden, 70);
static_assert(sizeof(ProjectRecord) == 22, "ProjectRecord");
static_assert(sizeof(LaserPositionRecord) == 18, "LaserPositionRecord");
VK_CHECK_OFFSET(LaserPositionRecord, surface, 12);
VK_CHECK_OFFSET(LaserPositionRecord, head, 16);
static_assert(sizeof(LaserPositionExRecord) == 40, "LaserPositionExRecord");
VK_CHECK_OFFSET(LaserPositionExRecord, options, 16);
VK_CHECK_OFFSET(LaserPositionExRecord, pan, 20);
VK_CHECK_OFFSET(LaserPositionExRecord, panStep, 24);
VK_CHECK_OFFSET(LaserPositionExRecord, tiltStep, 32);
static_assert(sizeof(MotionFrame) == 30, "MotionFrame");
VK_CHECK_OFFSET(MotionFrame, servo, 24);
VK_CHECK_OFFSET(MotionFrame, flags, 28);
static_assert(sizeof(SimLaunchRecord) == 10, "SimLaunchRecord");
VK_CHECK_OFFSET(SimLaunchRecord, headMask, 6);
static_assert(sizeof(PatternWayPoint) == 32, "PatternWayPoint");
VK_CHECK_OFFSET(PatternWayPoint, surface, 12);
VK_CHECK_OFFSET(PatternWayPoint, laser, 14);
VK_CHECK_OFFSET(PatternWayPoint, acceleration, 16);
VK_CHECK_OFFSET(PatternWayPoint, user, 28);
static_assert(sizeof(GameFlightPoint) == 104, "GameFlightPoint");
VK_CHECK_OFFSET(GameFlightPoint, time, 20);
VK_CHECK_OFFSET(GameFlightPoint, secondAcceleration, 32);
VK_CHECK_OFFSET(GameFlightPoint, kind, 36);
VK_CHECK_OFFSET(GameFlightPoint, pause, 40);
VK_CHECK_OFFSET(GameFlightPoint, placed, 44);
VK_CHECK_OFFSET(GameFlightPoint, previousTimed, 100);
#if defined(_WIN32)  // its pointer makes it 114 bytes there
static_assert(sizeof(GameFlightHeader) == 114, "GameFlightHeader");
VK_CHECK_OFFSET(GameFlightHeader, points, 8);
VK_CHECK_OFFSET(GameFlightHeader, count, 12);
VK_CHECK_OFFSET(GameFlightHeader, matrix, 16);
VK_CHECK_OFFSET(GameFlightHeader, roll, 80);
VK_CHECK_OFFSET(GameFlightHeader, offset, 92);
VK_CHECK_OFFSET(GameFlightHeader, lengthScale, 104);
VK_CHECK_OFFSET(GameFlightHeader, options, 112);
#endif
static_assert(sizeof(GameData) == 112, "GameData");
VK_CHECK_OFFSET(GameData, driftMass, 16);
VK_CHECK_OFFSET(GameData, driftDrag, 32);
VK_CHECK_OFFSET(GameData, driftDragWindward, 44);
VK_CHECK_OFFSET(GameData, fallMass, 56);
VK_CHECK_OFFSET(GameData, fallDrag, 72);
VK_CHECK_OFFSET(GameData, heightLimit, 96);
VK_CHECK_OFFSET(GameData, breakEnergy, 104);
VK_CHECK_OFFSET(GameData, options, 108);
static_assert(sizeof(FallingBirdRecord) == 72, "FallingBirdRecord");
VK_CHECK_OFFSET(FallingBirdRecord, shotTime, 28);
VK_CHECK_OFFSET(FallingBirdRecord, landing, 36);
VK_CHECK_OFFSET(FallingBirdRecord, landingTime, 60);
VK_CHECK_OFFSET(FallingBirdRecord, landingBearing, 68);
#if defined(_WIN32)  // its pointer makes it 40 bytes there
static_assert(sizeof(HeadChoiceRecord) == 40, "HeadChoiceRecord");
VK_CHECK_OFFSET(HeadChoiceRecord, count, 16);
VK_CHECK_OFFSET(HeadChoiceRecord, shooter, 28);
VK_CHECK_OFFSET(HeadChoiceRecord, headA, 36);
#endif
static_assert(sizeof(SimEventBlock) == 540, "SimEventBlock");
VK_CHECK_OFFSET(SimEventBlock, size, 12);
VK_CHECK_OFFSET(SimEventBlock, frameFlags, 14);
VK_CHECK_OFFSET(SimEventBlock, head, 16);
static_assert(sizeof(SimClayResult) == 260, "SimClayResult");
VK_CHECK_OFFSET(SimClayResult, error, 8);
VK_CHECK_OFFSET(SimClayResult, shot, 12);
static_assert(sizeof(SimShotRecord) == kSimShotRecordSize, "SimShotRecord");
VK_CHECK_OFFSET(SimShotRecord, decision, 18);
VK_CHECK_OFFSET(SimShotRecord, results, 20);
#undef VK_CHECK_OFFSET

extern "C" {
uint16_t VKAPI VKLaunchTrap(uint32_t trap, LaunchRecord* launch);
uint16_t VKAPI VKStar(uint32_t trap, uint32_t star, StarResult* result);
uint16_t VKAPI VKLaunchGameTrap(uint32_t trap, const GameFlightHeader* header, const GameData* game,
                                LaunchRecord* launch);
uint16_t VKAPI VKFallingBird(uint32_t trap, const ShotRecord* shot, FallingBirdRecord* record);
uint16_t VKAPI VKGetClayPosition(uint32_t trap, ClayPositionRecord* record);
uint16_t VKAPI VKGetClayPositionEx(uint32_t trap, ClayPositionRecordEx* record);
uint16_t VKAPI VKProject(uint32_t trap, ProjectRecord* record);
uint16_t VKAPI VKGetLaserPosition(LaserPositionRecord* record);
uint16_t VKAPI VKGetLaserPositionEx(LaserPositionExRecord* record);
uint16_t VKAPI VKChooseHead(HeadChoiceRecord* record);
uint16_t VKAPI VKSimulator(uint32_t trap, float time, MotionFrame* frame);
uint16_t VKAPI VKSimPlay(int32_t trapA, int32_t trapB, uint32_t playFlags, uint32_t armFlags, uint16_t eventMask,
                         float speed, float margin, ShotRecord* records);
uint16_t VKAPI VKSimLaunch();
uint16_t VKAPI VKSimLaunchEx(SimLaunchRecord* record);
uint16_t VKAPI VKSimHitTarget(uint32_t trap);
uint16_t VKAPI VKSimStop();
}

// ---- Waiting for the servos and text in a window's overlay ----

// A rectangle of VKDrawText: window pixels, origin at the top left; on return the bounding box
// of the text drawn (or measured).
struct TextRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
static_assert(sizeof(TextRect) == 16, "TextRect");

extern "C" {
uint16_t VKAPI VKSimWaitServos();
// The device context and font are the window's (HDC, HFONT); the text is ANSI, UTF-8 or, with
// flag 0x80000000, UTF-16.
uint16_t VKAPI VKDrawText(void* dc, void* font, const void* text, TextRect* rect, int32_t lineSpacing, uint32_t flags);
}

// ---- Sound: wave files on output streams, and the clay's flight sound ----

// Runs on the stream's thread when a request has played: the stream (0 for a pool stream), the
// loaded sound's number (0 for a file) and the request's parameter.
typedef void(VKAPI* SoundDoneCallback)(uint32_t stream, uint32_t sound, uint32_t parameter);

struct SoundLoadRequest {
  uint32_t size;     // 16
  const char* path;  // 8-bit characters of the caller's code page
  int16_t silence;   // dB; 0: the default threshold
  uint16_t unused;
  uint32_t sound;  // out: the sound's number
};

struct SoundPlayRequest {
  uint32_t size;     // 32
  uint32_t sound;    // a loaded sound; 0: the file named
  const char* path;  // or null
  int16_t silence;
  uint16_t unused;
  uint32_t stream;  // 0: any pool stream
  uint32_t pause;   // ms after the sound; with no sound and no file, a pause alone
  SoundDoneCallback done;
  uint32_t parameter;
};

#pragma pack(push, 2)
// VKSound's settings (30 bytes, or 42 with the falling bird's own level and frequencies).
struct FlightSoundSettings {
  uint32_t size;          // 30 or 42
  double level;           // of the flight sound, dB (100 or more: silent)
  double attenuation;     // dB, while the clay's motion asks for it
  uint16_t enable;        // the flight sound during play
  uint16_t nearDistance;  // scene units
  uint16_t farDistance;
  uint16_t nearFrequency;  // Hz
  uint16_t farFrequency;
  double birdLevel;           // 42-byte form only
  uint16_t birdTopFrequency;  // Hz, where the fall starts
  uint16_t birdGroundFrequency;
};
#pragma pack(pop)
static_assert(sizeof(FlightSoundSettings) == 42, "FlightSoundSettings");
static_assert(offsetof(FlightSoundSettings, level) == 4, "FlightSoundSettings.level");
static_assert(offsetof(FlightSoundSettings, enable) == 20, "FlightSoundSettings.enable");
static_assert(offsetof(FlightSoundSettings, farFrequency) == 28, "FlightSoundSettings.farFrequency");
static_assert(offsetof(FlightSoundSettings, birdLevel) == 30, "FlightSoundSettings.birdLevel");
static_assert(offsetof(FlightSoundSettings, birdGroundFrequency) == 40, "FlightSoundSettings.birdGroundFrequency");
constexpr uint32_t kFlightSoundShortSize = 30;

extern "C" {
uint16_t VKAPI VKLoadSound(SoundLoadRequest* request);
uint16_t VKAPI VKPlaySound(const SoundPlayRequest* request);
uint16_t VKAPI VKCloseSound(uint32_t sound);
uint16_t VKAPI VKPrepareStreams(uint32_t poolSize);
uint16_t VKAPI VKOpenStream(uint32_t* stream);
uint16_t VKAPI VKCloseStream(uint32_t stream);
uint16_t VKAPI VKInterruptStream(uint32_t stream);
uint16_t VKAPI VKSound(const FlightSoundSettings* settings);
// The sound streams' output device by name, in any case (empty or null: the wave mapper).
uint16_t VKAPI VKSoundDevice(const char* name);
// Plays a trap's clay whistle as it would fly; trap 0 ends a running check.
uint16_t VKAPI VKSoundCheck(uint32_t trap, int16_t shape);
}

// ---- Static targets, patterns, the servo exercise and the trap time ----

#define VK_CHECK_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

// Where VKSimTarget puts a head's laser. No size word.
#pragma pack(push, 2)
struct SimTargetRecord {
  float x;             // pan: a servo offset (flag 0x01), an angle (0x20) or a room position
  float y;             // tilt, the same way
  uint16_t reference;  // the surface code of a room position
  uint16_t laserMode;  // 1 on after the move, 2 on at once, else off
  uint16_t head;       // 1 or 2
  uint16_t flags;
  uint16_t options;
};
#pragma pack(pop)
static_assert(sizeof(SimTargetRecord) == 18, "SimTargetRecord");
VK_CHECK_OFFSET(SimTargetRecord, reference, 8);
VK_CHECK_OFFSET(SimTargetRecord, head, 12);
VK_CHECK_OFFSET(SimTargetRecord, options, 16);

// SimTargetRecord flags and options.
enum : uint16_t {
  kTargetServoOffsets = 0x0001,
  kTargetBacklash = 0x0002,
  kTargetModeBit40 = 0x0004,
  kTargetModeBit08 = 0x0008,
  kTargetDetectAtOnce = 0x0010,
  kTargetAngles = 0x0020,
  kTargetNoLaserAdjust = 0x0100,
  kTargetEvents = 0x0400,
  kTargetForgetPosition = 0x0800,
  kTargetNoServoOffsets = 0x1000,
  kTargetOptionDetect = 0x0001,
  kTargetOptionRearm = 0x0002,
};

// VKSimStopMotion's request and answer.
struct SimStopRecord {
  int32_t size;          // 48
  int32_t trap;          // 0: whichever clay a head shows
  float time;            // on the clay's flight clock
  uint16_t choice;       // shot record 0 to 2 (2: the second of the play's pair)
  uint16_t perfect;      // non-zero: the laser goes to the perfect shot's point
  uint16_t holdLaser;    // the laser stays on while a frozen head moves on
  uint16_t targetFlags;  // 0x02 handed to VKSimTarget
  uint16_t options;      // 0x01 handed to VKSimTarget without the perfect shot
  uint16_t unused;
  float clay[3];    // out: the clay at the time
  float values[2];  // out: the evaluated shot record's words at 188 and 192
  uint16_t head;    // out, when a trap was given
  uint16_t status;  // out: the perfect shot's status bits and 0x41
};
static_assert(sizeof(SimStopRecord) == 48, "SimStopRecord");
VK_CHECK_OFFSET(SimStopRecord, choice, 12);
VK_CHECK_OFFSET(SimStopRecord, clay, 24);
VK_CHECK_OFFSET(SimStopRecord, values, 36);
VK_CHECK_OFFSET(SimStopRecord, status, 46);

struct SimTrapTimeRecord {
  int32_t size;  // 16
  float flightTime;
  float pairTime;  // from the pair's first launch
  uint16_t flags;  // out: 256 the clay falls after a hit
  uint16_t unused;
};
static_assert(sizeof(SimTrapTimeRecord) == 16, "SimTrapTimeRecord");
VK_CHECK_OFFSET(SimTrapTimeRecord, flags, 12);

struct ServoExerciseRecord {
  int32_t unused;
  uint16_t axes;  // two bits per head (pan, tilt): bits 0-1 head index 0, bits 2-3 index 1
  uint16_t pattern;
};
static_assert(sizeof(ServoExerciseRecord) == 8, "ServoExerciseRecord");
VK_CHECK_OFFSET(ServoExerciseRecord, pattern, 6);
#undef VK_CHECK_OFFSET

extern "C" {
uint16_t VKAPI VKSimTarget(const SimTargetRecord* target);
uint16_t VKAPI VKSimPattern(uint16_t head, uint32_t flags, uint32_t options, uint16_t eventMask, float speed,
                            SimPatternFunction pattern, int32_t user);
uint16_t VKAPI VKSimExerciseServos(const ServoExerciseRecord* exercise, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimGetTrapTime(uint32_t trap, SimTrapTimeRecord* record);
uint16_t VKAPI VKSimStopMotion(SimStopRecord* stop, ShotRecord* result);
}

// ---- Firmware, the unit's calibration blocks and memory backups ----

struct FirmwareInfoRecord;
struct FirmwareUpdateRecord;
struct CalibrationWriteRecord;

// The request of VKSimSaveMemory (584 bytes in the 32-bit library).
struct SimBackupRequest {
  int32_t size;
  const char* path;    // ".VKM" is added when missing
  uint16_t flags;      // bits 0-5: the memories (0: all six); bit 15: automatic backup
  uint16_t done;       // out: a bit per memory saved
  SimOpenRecord open;  // out
};

extern "C" {
uint16_t VKAPI VKGetFirmwareInfo(const char* path, FirmwareInfoRecord* info);
uint16_t VKAPI VKSimProgramAVR(const char* path, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimProgramImager(uint16_t head, const char* path, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimProgramImagerEx(uint16_t head, FirmwareUpdateRecord* update, SimProgressCallback progress,
                                    int32_t user);
uint16_t VKAPI VKSimWriteCalibration(CalibrationWriteRecord* request, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimReadCalibration(SimProgressCallback progress, int32_t user);
// Exported by ordinal 211 only.
uint16_t VKAPI VKSimSaveMemory(SimBackupRequest* request, SimProgressCallback progress, int32_t user);
}

// ---- Drawn clays and shots, anchoring, deletion and the heads' field of view ----

struct DrawClayRecord;
struct AnchorPoint;
struct AnchorRequest;
struct AnchorHeightRequest;
struct FieldOfViewRequest;

extern "C" {
uint16_t VKAPI VKDrawClay(uint32_t trap, DrawClayRecord* record);
uint16_t VKAPI VKDrawShot(uint32_t trap, DrawClayRecord* record);
uint16_t VKAPI VKAnchor(uint32_t trap, int16_t count, AnchorPoint* anchors, AnchorRequest* request);
uint16_t VKAPI VKGetAnchorHeight(AnchorHeightRequest* request);
uint16_t VKAPI VKDelete(uint32_t id, uint32_t group);
uint16_t VKAPI VKFieldOfView(uint16_t head, FieldOfViewRequest* request);
}

// ---- Game birds: game paths and the falling bird ----

struct GameFlightHeader;
struct GameData;
struct FallingBirdRecord;

extern "C" {
uint16_t VKAPI VKLaunchGameTrap(uint32_t trap, const GameFlightHeader* header, const GameData* game,
                                LaunchRecord* launch);
uint16_t VKAPI VKFallingBird(uint32_t trap, const ShotRecord* shot, FallingBirdRecord* record);
}

// ---- Overlay text and the scene clock ----

struct SunPosition;
struct SceneTimeReport;

extern "C" {
uint16_t VKAPI VKTextOut(void* dc, void* font, const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t lineSpacing, uint32_t flags);
uint16_t VKAPI VKRect(void* dc, const TextRect* rect, uint32_t radiusA, uint32_t radiusB);
uint16_t VKAPI VKSetTime(const SunPosition* time);
uint16_t VKAPI VKSetSpeed(float speed, uint32_t interval);
uint16_t VKAPI VKGetTime(SceneTimeReport* report);
uint16_t VKAPI VKSetNorth(float north);
}

// Records that hold pointers have these sizes in the 32-bit library only.
static_assert(sizeof(SimTargetRecord) == 18, "SimTargetRecord");
static_assert(sizeof(SimTrapTimeRecord) == 16, "SimTrapTimeRecord");
static_assert(sizeof(ServoExerciseRecord) == 8, "ServoExerciseRecord");
static_assert(sizeof(void*) != 4 || sizeof(SoundLoadRequest) == 16, "SoundLoadRequest");
static_assert(sizeof(void*) != 4 || sizeof(SoundPlayRequest) == 32, "SoundPlayRequest");
static_assert(sizeof(void*) != 4 || sizeof(SimBackupRequest) == 584, "SimBackupRequest");

#include "vkgraph_render.h"

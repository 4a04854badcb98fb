/*
 * Supplies the fixed data that sets the three maintenance tools apart, and two lookups over it.
 * One master list of step names, indexed by the engine's step code, is cut at compile time into a
 * table for each tool, ending in "Unknown"; the ToolConstants objects tie that table to the tool's
 * texts, version limit, function bindings and open flags. StepName reads a tool's table by index
 * and falls back on its last entry. VKGraphErrorText does a binary search in the error texts, so
 * those must stay sorted by number. Callers get pointers into static storage.
 */
#include "tools/tool_texts.h"

#include <algorithm>
#include <iterator>

namespace vk::tools {
namespace {

constexpr const char* kUnknownStep = "Unknown";

// Step names by code; null where the engine reports no such step.
constexpr const char* kSteps[] = {
    "Programming",                 // 0
    "Verifying",                   // 1
    "Reading Flash",               // 2
    "Programming EEPROM",          // 3
    "Programming head 1",          // 4
    "Verifying head 1",            // 5
    "Reading head 1 Flash",        // 6
    nullptr,                       // 7
    "Programming head 2",          // 8
    "Verifying head 2",            // 9
    "Reading head 2 Flash",        // 10
    nullptr,                       // 11
    "Resetting simulator",         // 12
    nullptr,                       // 13
    nullptr,                       // 14
    nullptr,                       // 15
    "Saving simulator Flash",      // 16
    "Saving head 1 Flash",         // 17
    "Saving head 2 Flash",         // 18
    nullptr,                       // 19
    "Restoring simulator Flash",   // 20
    "Verifying simulator Flash",   // 21
    "Restoring head 1 Flash",      // 22
    "Verifying head 1 Flash",      // 23
    "Restoring head 2 Flash",      // 24
    "Verifying head 2 Flash",      // 25
    "Restoring simulator EEPROM",  // 26
};

// Each tool's table: the codes up to its highest step, then "Unknown".
template <size_t N>
struct StepTable {
  // The array is public because ToolConstants points straight at it; its length N is the number of
  // codes copied plus one for the fallback.
  const char* names[N];
  // The empty initialiser sets the pointers to null first, which a constexpr constructor needed
  // before C++20, since the elements are then filled in by assignment.
  constexpr StepTable() : names() {
    // Copies N - 1 names, the null gaps included, so that an index still equals its step code. N
    // may be at most 28: kSteps has 27 entries, and a larger table would read past it, which the
    // compiler rejects in a constexpr object.
    for (size_t i = 0; i + 1 < N; ++i) names[i] = kSteps[i];
    names[N - 1] = kUnknownStep;
  }
};
// 14 slots: codes 0 to 12, up to "Resetting simulator", then the fallback at index 13.
constexpr StepTable<14> kRepairSteps;
// 20 slots: codes 0 to 18, so the saving steps 16 to 18 have names and the restoring ones from 20
// on read "Unknown".
constexpr StepTable<20> kSaveSteps;
// 28 slots: the whole of kSteps, codes 0 to 26, with the fallback at index 27.
constexpr StepTable<28> kRestoreSteps;

// Entries with a name carry the ordinal 0 as a filler, since the name decides; the one with a null
// name is bound by ordinal 212, the restore of a memory dump, which the tests call by the same
// number.
constexpr BindEntry kRestoreBindings[] = {
    {"VKClose", 0}, {"VKSimOpen", 0}, {"VKSimClose", 0}, {"VKSimProgramImager", 0}, {"VKVersion", 0}, {nullptr, 212},
};
// The one list bound wholly by name: read and write functions in pairs for the calibration, the
// servo types and the servo offsets. Unlike the two others it has no VKSimClose.
constexpr BindEntry kRepairBindings[] = {
    {"VKClose", 0},
    {"VKSimOpen", 0},
    {"VKSimReadCalibration", 0},
    {"VKSimWriteCalibration", 0},
    {"VKSimReadServoTypes", 0},
    {"VKSimWriteServoTypes", 0},
    {"VKSimReadServoOffsets", 0},
    {"VKSimWriteServoOffsets", 0},
    {"VKVersion", 0},
};
// The save itself is the last entry, bound by ordinal 211; the restore's list has its counterpart
// under 212.
constexpr BindEntry kSaveBindings[] = {
    {"VKClose", 0}, {"VKSimOpen", 0}, {"VKSimClose", 0}, {"VKVersion", 0}, {nullptr, 211},
};

// One engine error number with its text. The rows must stay in rising order of number, without
// duplicates, for the binary search in VKGraphErrorText; gaps such as 43 or 138 are allowed and
// come out as "<Unknown error>".
struct ErrorText {
  uint16_t number;
  const char* text;
};
// The texts as the tools have always shown them, misspellings included.
constexpr ErrorText kErrorTexts[] = {
    {1, "Environment not defined"},
    {2, "Undefined trap"},
    {3, "Uncalibrated trap"},
    {4, "Unlaunched trap"},
    {5, "Undefined shot"},
    {6, "Flight path is impossible"},
    {7, "Hoop height is impossible"},
    {8, "Invalid time value"},
    {9, "Zero line segments"},
    {10, "Undefined colour number"},
    {11, "Insufficient memory"},
    {12, "Clay has landed"},
    {13, "Out of simulator or room range"},
    {14, "Barrel is too long"},
    {15, "Bad view direction"},
    {16, "Bad window handle"},
    {17, "Bad pan mode"},
    {18, "Bad pivot mode"},
    {19, "Bad flight data"},
    {20, "Undefined flight path"},
    {21, "Bad object or model number"},
    {22, "Video mode not supported"},
    {23, "Can't draw stationary target"},
    {24, "Rabbit doesn't stop"},
    {25, "Bad time"},
    {26, "Bad location"},
    {27, "No time set"},
    {28, "Bad time speed-up factor"},
    {29, "Can't use stationary trap"},
    {30, "Bad target data density"},
    {31, "Target data buffer overflow"},
    {32, "Distance (shooter to target) overflow"},
    {33, "Undefined star shoot target"},
    {34, "Shot is a miss"},
    {35, "Invalid or undefined model value"},
    {36, "Structure is incorrect length"},
    {37, "Bad trap definition"},
    {38, "Bad environment data"},
    {39, "Shot doesn't reach target"},
    {40, "Registry configuration error (disused in V4)"},
    {41, "Configuration data file error (disused in V4)"},
    {42, "User data is not defined"},
    {44, "Can't load FTDI \"FTD2xx.DLL\" USB comms DLL"},
    {45, "Can't find function within FTDI \"FTD2xx.DLL\" USB DLL"},
    {46, "Can't find simulator device"},
    {47, "Comms error with simulator"},
    {48, "Can't write to simulator"},
    {49, "No response from simulator"},
    {50, "Error response from simulator"},
    {51, "Invalid response from simulator"},
    {52, "Unexpected response from simulator"},
    {53, "Simulator is not open"},
    {54, "Simulator external power is switched off"},
    {55, "Simulator has no heads"},
    {56, "No traps defined"},
    {57, "Same trap used twice"},
    {58, "No target to launch"},
    {59, "Target is not active"},
    {60, "No targets are active"},
    {61, "Invalid head number"},
    {62, "Target from trap is currently being displayed"},
    {63, "Clay can't be hit"},
    {64, "Invalid distance value"},
    {65, "Invalid EEPROM offset"},
    {66, "Internal error"},
    {67, "Simulator is in bootloader mode"},
    {68, "Simulator is not in bootloader mode"},
    {69, "Can't access FTDI USB EEPROM"},
    {70, "Can't erase FTDI USB EEPROM"},
    {71, "Can't write to FTDI USB EEPROM"},
    {72, "Can't open firmware file"},
    {73, "Can't read firmware file"},
    {74, "Firmware file is invalid"},
    {75, "Firmware checksum is incorrect"},
    {76, "Firmware is too long"},
    {77, "Processor page size is unsupported"},
    {78, "Failed to program imager"},
    {79, "Firmware verify failed"},
    {80, "Interrupted by client"},
    {81, "Wind or windshear parameters are invalid"},
    {82, "Multiple FTDI devices connected"},
    {83, "Incompatible simulator firmware version"},
    {84, "Target playback is not active for trap"},
    {85, "Invalid trajectory display range"},
    {86, "A target is currently active"},
    {87, "Bad trajectory speed factor"},
    {88, "Defective camera calibration data"},
    {89, "Defective servo calibration data"},
    {90, "The EEPROM contents did not verify correctly after being programmed"},
    {91, "Flash file functions are not suppported"},
    {92, "Flash file contents are corrupt"},
    {93, "Flash file data length is invalid"},
    {94, "The Flash file contents did not verify correctly after being programmed"},
    {95, "Missing calibration data for required head"},
    {96, "Invalid sloping wall dimensions"},
    {97, "Reading the imager type is not supported by the version of the firmware installed"},
    {98, "The imager type cannot be determined"},
    {99, "Insufficient camera calibration data"},
    {100, "Too much camera calibration data"},
    {101, "Invalid camera calibration data"},
    {102, "Insufficient servo calibration data"},
    {103, "Invalid servo calibration data"},
    {104, "Imager type is unknown"},
    {105, "Imager type is invalid"},
    {106, "Legacy calibration data is not supported for a new imager type"},
    {107, "Imager gain value is invalid"},
    {108, "Imager exposure value is invalid"},
    {109, "Imager DAC offset value is invalid"},
    {110, "Firmware type mismatch"},
    {111, "Barrel number is invalid"},
    {112, "Percentage shot above centre valud is invalid"},
    {113, "Error communicating with imager"},
    {114, "The target or pattern is completely out of the simulator or room range"},
    {115, "Structure version is incorrect"},
    {116, "Wall type is invalid"},
    {117, "The number of anchor points specified is invalid"},
    {118, "The anchor points specified are invalid"},
    {119, "The anchor point in the virtual world is directly above or below the eye position for the trap"},
    {120, "The room stand position limits are invalid"},
    {121, "The anchor points can't be viewed from this eye position in the virtual world"},
    {122, "The vertical anchor point can't be viewed at the specified height"},
    {123, "No room stand position exists to view the specified anchor points"},
    {124,
     "No room stand position exists on the specified line (or, if allowed, its extension in either direction to "
     "infinity)"},
    {125, "The preferred room stand position violates the range limits"},
    {126, "The viewing positions or directions are incompatible for doubles targets"},
    {127, "Too many windows to restrict object visibility"},
    {128, "Failed to setup automatic rendering"},
    {129, "Not in render callback function"},
    {130, "Invalid device context"},
    {131, "Invalid font"},
    {132, "Invalid glyph"},
    {133, "Rendering error"},
    {134, "Direction of view to target is vertical"},
    {135, "Vertical angle range is too large"},
    {136, "Must specify FIRE_EX structure if use horizontal point of impact adjustment"},
    {137, "Error obtaining general Windows resources"},
    {139, "Invalid firmware filename"},
    {140, "Simulator is not a V4 device"},
    {141, "Can't program V4 simulator"},
    {142, "EEPROM or imager EEPROM is corrupt"},
    {143, "EEPROM CRC is invalid"},
    {144, "EEPROM format is unrecognised"},
    {145, "EEPROM data length is invalid"},
    {151, "Invalid serial number"},
    {152, "Same serial number specified for both heads"},
    {153, "Serial number specified for a head that doesn't exist"},
    {154, "Old imager head not allowed for V4 production"},
    {155, "Function is not supported"},
    {156, "Insufficient Flash memory to store calibration data"},
    {157, "No calibration data is defined for the simulator"},
    {158, "Calibration data format within simulator is unknown"},
    {159, "Calibration data within simulator is invalid"},
    {160, "Invalid wall dimension"},
    {161, "Invalid sighting direction vector"},
    {162, "No firmware provided for imager"},
    {163, "The VKGraph client is not V4"},
    {165, "Can't read or write EEPROM within this imager"},
    {166, "Invalid data mask"},
    {168, "Unusable room stand position"},
    {169, "The servo specified is invalid"},
    {170, "Can't create calibration file"},
    {171, "Can't write calibration file"},
    {172, "Servo offset values are not known"},
    {173, "No view position and direction is defined for the trap"},
    {174, "Can't open simulator"},
    {175, "Head does not exist"},
    {176, "The head types are incompatible"},
    {177, "Failed to access registry"},
    {178, "Invalid shot cartridge data"},
    {179, "Invalid clay physical data"},
    {180, "The filename is missing or invalid"},
    {181, "Can't open wave file"},
    {182, "Can't read wave file"},
    {183, "Wave file is invalid"},
    {184, "Wave file sample rate is not suppported"},
    {185, "Wave file sample length is not suppported"},
    {186, "Wave file channel count is not suppported"},
    {187, "No sound specified to play"},
    {188, "Entire sound is below cue threshold"},
    {189, "Can't open sound playback device"},
    {190, "Invalid wave handle"},
    {191, "Invalid stream handle"},
    {192, "Can't play sound on stream that's being interrupted or closed"},
    {193, "Bad servo type for V4 simulator"},
    {194, "Servo type mismatch"},
    {195, "Simulator is not a V3 device"},
    {196, "No V3 backup is stored"},
    {197, "Memory dump file is invalid"},
    {198, "Memory dump file format is not supported"},
    {199, "Memory dump file is not a V3 auto-backup"},
    {200, "The FTDI USB EEPROM is unprogrammed"},
};

}  // namespace

// The initialiser is positional, so its values must follow the field order of ToolConstants;
// swapping two neighbouring texts would still compile. The version limit is the last one refused:
// 0x40028 is 4.40 with the major number in the upper 16 bits, so 4.041, 0x40029, is the first
// accepted. No extra open flags are added, and a failed open is reported as "Failed to open
// simulator" with the error text.
const ToolConstants kRestoreV3 = {
    "VKRestoreV3",
    "Interrupting the programming of the simulator can be dangerous and may leave the simulator in an unusable "
    "state.\r\rDo you really want to interrupt?",
    "Can't find required functions in VKGraph.DLL\n\nVKRestoreV3 requires VKGraph version 4.041 or later",
    "VKRestoreV3 requires VKGraph.DLL version 4.041 or later",
    0x40028,
    "VKRestoreV3 will restore a Velkora simulator that you upgraded from V3 to V4 back to its original state so that "
    "it can be used with the Velkora version 3 front-end.  The imager heads will be programmed with V3 firmware "
    "(though not necessarily the version that was present originally).\r\rPlease ensure that the correct simulator "
    "is connected and that external power is switched on.\r\rSelect the date and time at which the upgrade was "
    "performed and select \"Continue\".  If you tried to upgrade the simulator on more than one occasion, you should "
    "generally select the first occasion.",
    kRestoreSteps.names,
    std::size(kRestoreSteps.names),
    kRestoreBindings,
    std::size(kRestoreBindings),
    0,
    false,
};

// The one tool with an extra open flag and with function wording: a plain open passes 0 | 1 | 0x20
// = 0x21 to the engine, and a failure names VKSimOpen instead of giving a context sentence. Its
// version limit 0x40026 is 4.38, one below the 4.039 the messages ask for.
const ToolConstants kRepairCalibration = {
    "VKRepairCalibration",
    "Interrupting the repair of the simulator servo calibration data can be dangerous and may leave the simulator in "
    "a state where it will need to be recalibrated by Velkora in the UK.\r\rDo you really want to interrupt?",
    "Can't find required functions in VKGraph.DLL\n\nVKRepairCalibration requires VKGraph version 4.039 or later",
    "VKRepairCalibration requires VKGraph.DLL version 4.039 or later",
    0x40026,
    "VKRepairCalibration will repair the servo calibration data within a V4 Velkora simulator in case it has become "
    "corrupted.  Repairing a simulator that isn't affected doesn't cause a problem.\r\rPlease ensure that the "
    "simulator is connected and that external power is switched on.\r\rDo you want to continue?",
    kRepairSteps.names,
    std::size(kRepairSteps.names),
    kRepairBindings,
    std::size(kRepairBindings),
    0x20,
    true,
};

// Limit 0x40027 is 4.39, so 4.040 (0x40028) passes here while the restore tool, whose limit is
// that very number, refuses it. The messages repeat the minimum in words, so they and the limit
// must be changed together.
const ToolConstants kSave = {
    "VKSave",
    "Do you really want to interrupt?",
    "Can't find required functions in VKGraph.DLL\n\nVKSave requires VKGraph version 4.040 or later",
    "VKSave requires VKGraph.DLL version 4.040 or later",
    0x40027,
    "VKSave will save a copy of the memory from your Velkora simulator to a file on your PC.\r\rPlease ensure that "
    "the simulator is connected and that external power is switched on.\r\rDo you want to continue?",
    kSaveSteps.names,
    std::size(kSaveSteps.names),
    kSaveBindings,
    std::size(kSaveBindings),
    0,
    false,
};

// Looks the code up by index in the tool's own table, so the same code can have a name in one tool
// and none in another: 21 is "Verifying simulator Flash" for the restore and "Unknown" for the
// save, whose table ends earlier.
const char* StepName(const ToolConstants& tool, int32_t step) {
  // Relies on a table of at least one entry; with stepCount 0 the index would wrap round.
  const char* last = tool.stepNames[tool.stepCount - 1];
  // The sign is tested before the cast to size_t, so a negative code can't be used as an index.
  // The fallback slot itself passes the test and yields "Unknown" as well.
  if (step < 0 || static_cast<size_t>(step) >= tool.stepCount) return last;
  const char* name = tool.stepNames[step];
  // Null marks a gap inside the table, such as code 7, which lies below every tool's count but has
  // no name.
  return name != nullptr ? name : last;
}

// Takes 32 bits, so the 16-bit engine errors widen without loss. The result points to a literal
// and isn't null, so callers can append it to a string directly.
const char* VKGraphErrorText(uint32_t error) {
  const auto* end = std::end(kErrorTexts);
  // Finds the first row whose number is not below error. For 43 that is the row of 44, for 0 the
  // row of 1, and for 201 the end of the table.
  const auto* found = std::lower_bound(std::begin(kErrorTexts), end, error,
                                       [](const ErrorText& e, uint32_t n) { return e.number < n; });
  // The end test must come first, as end can't be dereferenced; the comparison then turns down a
  // neighbour found in place of a missing number.
  return found != end && found->number == error ? found->text : "<Unknown error>";
}

}  // namespace vk::tools

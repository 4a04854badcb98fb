// The engine entries the front-end binds, in the order of the binding's entry table:
//
//   X(export, operation, required, forwarding)
//
// `operation` is the binding's forwarding operation (the export's name without "VK");
// `required`: the library is refused without it; `forwarding` says what the operation does when
// the library lacks the entry: F answers kMissingEntry (999), Z answers 0 (success), both
// without calling anything; S: the operation is written by hand (CVKGraphDLL). Every entry is bound by its export name,
// except VKSimSaveMemory, which the library exports by ordinal only (kSaveMemoryOrdinal).
#pragma once

// The one list from which the binding is generated: expanding it with different X macros declares
// the table's fields, looks up the exports, writes the forwarding operations and counts the rows.
// A new row needs its export declared in vkgraph.h, since the field takes its type from there, and
// changes the count below. `required` must be 0 or 1 because it is also added up, and the 25
// checked in vkgraph_dll.cpp follows it. `forwarding` is pasted onto VK_FORWARD_, so only F, Z and
// S compile, and S needs a method written in CVKGraphDLL.
#define VKGRAPH_ENTRIES(X)                                \
  X(VKVersion, Version, 0, F)                             \
  X(VKRender, Render, 1, F)                               \
  X(VKRenderEx, RenderEx, 0, S)                           \
  X(VKSetView, SetView, 0, Z)                             \
  X(VKGetView, GetView, 0, F)                             \
  X(VKCopyView, CopyView, 0, Z)                           \
  X(VKEye, Eye, 1, F)                                     \
  X(VKView, View, 1, F)                                   \
  X(VKLook, Look, 1, S)                                   \
  X(VKExtent, Extent, 1, F)                               \
  X(VKClose, Close, 1, F)                                 \
  X(VKPivot, Pivot, 0, F)                                 \
  X(VKPan, Pan, 1, F)                                     \
  X(VKMove, Move, 1, F)                                   \
  X(VKSetPerspective, SetPerspective, 0, F)               \
  X(VKSetOrthographic, SetOrthographic, 0, F)             \
  X(VKSimOpen, SimOpen, 1, F)                             \
  X(VKSimClose, SimClose, 0, F)                           \
  X(VKSimPlay, SimPlay, 0, F)                             \
  X(VKSimLaunch, SimLaunch, 0, F)                         \
  X(VKAnchor, Anchor, 0, F)                               \
  X(VKGetAnchorHeight, GetAnchorHeight, 0, F)             \
  X(VKSimHitTarget, SimHitTarget, 0, F)                   \
  X(VKSimTarget, SimTarget, 1, S)                         \
  X(VKSimStatus, SimStatus, 0, F)                         \
  X(VKSimStop, SimStop, 0, S)                             \
  X(VKSimImager, SimImager, 0, F)                         \
  X(VKSimImagerV4, SimImagerV4, 0, Z)                     \
  X(VKSimARThreshold, SimARThreshold, 0, F)               \
  X(VKSimWaitServos, SimWaitServos, 0, F)                 \
  X(VKSimAcousticRelease, SimAcousticRelease, 0, F)       \
  X(VKChooseHead, ChooseHead, 0, F)                       \
  X(VKSimLaser, SimLaser, 0, F)                           \
  X(VKSimShotDetect, SimShotDetect, 0, F)                 \
  X(VKFieldOfView, FieldOfView, 0, Z)                     \
  X(VKSetTrapCameraPosition, SetTrapCameraPosition, 0, Z) \
  X(VKSimGetTrapTime, SimGetTrapTime, 0, Z)               \
  X(VKSimExerciseServos, SimExerciseServos, 0, Z)         \
  X(VKAnimate, Animate, 0, F)                             \
  X(VKModelStatus, ModelStatus, 1, F)                     \
  X(VKSound, Sound, 1, F)                                 \
  X(VKLoadWorld, LoadWorld, 1, F)                         \
  X(VKSetNorth, SetNorth, 1, F)                           \
  X(VKSetTime, SetTime, 0, F)                             \
  X(VKSetSpeed, SetSpeed, 0, F)                           \
  X(VKGetTime, GetTime, 0, F)                             \
  X(VKGetSetup, GetSetup, 1, F)                           \
  X(VKWriteSetup, WriteSetup, 1, F)                       \
  X(VKFlightPath, FlightPath, 0, F)                       \
  X(VKFlightView, FlightView, 1, F)                       \
  X(VKFlightAuto, FlightAuto, 1, F)                       \
  X(VKFreeTrap, FreeTrap, 0, F)                           \
  X(VKDefineTrap, DefineTrap, 0, F)                       \
  X(VKCalibrateTrap, CalibrateTrap, 0, F)                 \
  X(VKLaunchTrap, LaunchTrap, 1, F)                       \
  X(VKLaunchGameTrap, LaunchGameTrap, 0, Z)               \
  X(VKFallingBird, FallingBird, 0, Z)                     \
  X(VKSetTrapView, SetTrapView, 0, F)                     \
  X(VKEnvironment, Environment, 1, F)                     \
  X(VKSetPhysical, SetPhysical, 0, F)                     \
  X(VKSetSimulator, SetSimulator, 0, F)                   \
  X(VKSetRoom, SetRoom, 0, F)                             \
  X(VKSetShooter, SetShooter, 0, F)                       \
  X(VKDrawClay, DrawClay, 0, F)                           \
  X(VKDrawShot, DrawShot, 1, F)                           \
  X(VKGetClayPosition, GetClayPosition, 1, F)             \
  X(VKGetClayPositionEx, GetClayPositionEx, 0, F)         \
  X(VKGetShotPosition, GetShotPosition, 0, F)             \
  X(VKGetShotPositionEx, GetShotPositionEx, 0, F)         \
  X(VKProject, Project, 1, F)                             \
  X(VKShot, Shot, 0, F)                                   \
  X(VKPerfectShot, PerfectShot, 0, F)                     \
  X(VKCalibrateMuzzleEx, CalibrateMuzzleEx, 0, F)         \
  X(VKLoadWorldFunc, LoadWorldFunc, 1, F)                 \
  X(VKDelete, Delete, 0, F)                               \
  X(VKShowObject, ShowObject, 0, F)                       \
  X(VKTextOut, TextOut, 0, F)                             \
  X(VKDrawText, DrawText, 0, F)                           \
  X(VKSimPattern, SimPattern, 0, F)                       \
  X(VKStar, Star, 0, F)                                   \
  X(VKPointOfImpact, PointOfImpact, 0, F)                 \
  X(VKAim, Aim, 0, F)                                     \
  X(VKAimEx, AimEx, 0, F)                                 \
  X(VKRect, Rect, 0, F)                                   \
  X(VKAllowHardwareRender, AllowHardwareRender, 0, F)     \
  X(VKGetLaserPositionEx, GetLaserPositionEx, 0, F)       \
  X(VKSetLaserAdjust, SetLaserAdjust, 0, F)               \
  X(VKGetLaserAdjust, GetLaserAdjust, 0, F)               \
  X(VKLoadSound, LoadSound, 0, F)                         \
  X(VKPlaySound, PlaySound, 0, F)                         \
  X(VKCloseSound, CloseSound, 0, F)                       \
  X(VKPrepareStreams, PrepareStreams, 0, S)               \
  X(VKOpenStream, OpenStream, 0, F)                       \
  X(VKCloseStream, CloseStream, 0, F)                     \
  X(VKInterruptStream, InterruptStream, 0, F)             \
  X(VKSimWriteCalibration, SimWriteCalibration, 0, F)     \
  X(VKSimReadCalibration, SimReadCalibration, 0, F)       \
  X(VKSimWriteFlash, SimWriteFlash, 0, F)                 \
  X(VKSimWriteEEPROM, SimWriteEEPROM, 0, F)               \
  X(VKSimReadServoOffsets, SimReadServoOffsets, 0, F)     \
  X(VKSimReadEEPROM, SimReadEEPROM, 0, F)                 \
  X(VKSimReadFlash, SimReadFlash, 1, F)                   \
  X(VKSimSaveMemory, SimBackupMemory, 0, S)               \
  X(VKSimProgramUSB, SimProgramUSB, 0, F)                 \
  X(VKSimProgramAVR, SimProgramAVR, 0, F)                 \
  X(VKSimProgramImager, SimProgramImager, 0, F)           \
  X(VKSimProgramImagerEx, SimProgramImagerEx, 0, F)       \
  X(VKSimWriteServoOffsets, SimWriteServoOffsets, 0, F)   \
  X(VKSimReadServoTypes, SimReadServoTypes, 0, F)         \
  X(VKSimWriteServoTypes, SimWriteServoTypes, 0, F)       \
  X(VKGetFirmwareInfo, GetFirmwareInfo, 0, F)

// The number of entries and the ordinal of the one bound by ordinal.
constexpr int kVKGraphEntryCount = 111;
// BindEntries picks the lookup by comparing the row's name with the text "VKSimSaveMemory" and
// passes this number to GetEntryByOrdinal. If that export is renamed in the list, the text must
// change with it, or the entry would be looked up by name. The row is optional, so a library
// without this ordinal still loads and SimBackupMemory answers kMissingEntry. The number has to
// agree with the library's own export table, which the compiler cannot check.
constexpr unsigned kSaveMemoryOrdinal = 211;

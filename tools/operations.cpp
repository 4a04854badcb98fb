/*
 * Runs the three operations on a connected unit as straight sequences: open it through the
 * session, check its version where that matters, call the engine step by step and end with a
 * message box, unless the user cancels the file choice. The session supplies the engine, the user
 * interface and the record of the last open; a reopen refreshes that record, so what is read from
 * it depends on which open came last. A failed open returns without a box here because the session
 * shows its own. Other failures stop the sequence at once, and the servo repair also undoes its
 * earlier writes, since offsets and types must agree.
 */
#include "tools/operations.h"

#include <cstring>

#include "vkgraph_backup.h"

namespace vk::tools {

namespace {

constexpr uint16_t kOpenBootloader = 0x02;
constexpr uint16_t kOpenBeforeImagers = 0x60;
constexpr uint16_t kRestoreFlags = 0x8003;  // Flash and EEPROM of an automatic backup
constexpr uint16_t kSaveAllSections = 63;
constexpr uint16_t kCalibrationAllBlocks = 0x8007;
// Compared so that 39 still counts as version 3 and 40 does not. The restore tests secondVersion
// against it, the repair firmwareVersion.
constexpr uint16_t kFirstVersion4 = 40;

// The request keeps the pointer from path.c_str(), so the string passed in must outlive the engine
// call. Zeroing first means done holds no bits until the engine sets them.
SimBackupRequest BackupRequest(const std::string& path, uint16_t flags) {
  SimBackupRequest request;
  std::memset(&request, 0, sizeof request);
  request.size = static_cast<int32_t>(sizeof request);
  request.path = path.c_str();
  request.flags = flags;
  return request;
}

// Said when what was read (the offsets, or the types and the offsets) could not be written back
// after a failed repair step.
std::string PutBackNote(const char* what, uint16_t error) {
  // An error of 0 means the values went back, and the box then gets no extra text.
  if (error == 0) return std::string();
  return std::string("\n\nThe servo ") + what + " could not be put back (VKGraph error " + std::to_string(error) +
         "): the simulator's servo calibration must be checked.";
}

}  // namespace

void RestoreSimulatorToV3(ToolSession& session, const std::string& backupPath, const std::string& installFolder) {
  ToolUi& ui = session.ui();
  if (session.ResetAndOpenSimulator(false, kOpenBootloader) != 0) return;
  // Checked before the first write, so a unit that reports 40 or more is refused unchanged.
  if (session.openRecord().secondVersion >= kFirstVersion4) {
    ui.ShowToolError(kBoxError,
                     "The simulator connected is not an upgraded version 3 device and so cannot be restored");
    return;
  }
  ui.ShowProgress("Restoring simulator to V3");
  SimBackupRequest request = BackupRequest(backupPath, kRestoreFlags);
  if (uint16_t error = session.engine().SimRestoreMemory(&request)) {
    session.ReportVKGraphError("Failed to restore simulator to V3", error, kBoxError, false);
    return;
  }
  // A return of 0 from the restore is not enough: done tells which memories were written, bit 0
  // for Flash and bit 1 for EEPROM. With done at 2 the EEPROM was written, yet the operation still
  // ends here.
  if ((request.done & 0x01) == 0) {
    ui.ShowToolError(kBoxError, "Failed to restore simulator Flash memory");
    return;
  }
  if ((request.done & 0x02) == 0) {
    ui.ShowToolError(kBoxError, "Failed to restore simulator EEPROM");
    return;
  }
  // The reopen is forced because the session still holds the unit open from the bootloader step.
  // It also refills the open record, from which the loop below takes the imager types.
  if (session.ResetAndOpenSimulator(true, kOpenBeforeImagers) != 0) return;
  for (uint16_t head = 1; head <= 2; ++head) {
    const uint16_t type = session.openRecord().imagerType[head - 1];
    // Heads of type 0 or 3 are not programmed. Of the rest, type 1 takes the first file and every
    // higher type the second.
    if (type == 0 || type == 3) continue;
    ui.ShowProgress("Programming head " + std::to_string(head) + " firmware");
    const std::string file = installFolder + (type >= 2 ? kImagerFileType2 : kImagerFileType1);
    if (uint16_t error = session.engine().SimProgramImager(head, file.c_str())) {
      session.ReportVKGraphError("Failed to program imager firmware for head " + std::to_string(head), error, kBoxError,
                                 false);
      return;
    }
  }
  if (session.ResetAndOpenSimulator(true, 0) != 0) return;
  ui.ShowToolError(kBoxInformation, "Simulator successfully restored to V3");
}

void RepairServoCalibration(ToolSession& session) {
  ToolUi& ui = session.ui();
  ToolEngine& engine = session.engine();
  if (session.ResetAndOpenSimulator(false, 0) != 0) return;
  if (session.openRecord().firmwareVersion < kFirstVersion4) {
    ui.ShowToolError(kBoxInformation,
                     "Version 3 Velkora simulators are not affected by servo calibration data corruption and so do "
                     "not need to be repaired.");
    return;
  }
  ui.ShowProgress("Loading calibration data");
  if (uint16_t error = engine.SimReadCalibration()) {
    session.ReportVKGraphFunctionError("VKSimReadCalibration", error, kBoxError, false);
    return;
  }
  ui.ShowProgress("Reading servo types");
  uint8_t types[4] = {};
  if (uint16_t error = engine.SimReadServoTypes(types)) {
    session.ReportVKGraphFunctionError("VKSimReadServoTypes", error, kBoxError, false);
    return;
  }
  // The question is put only if some type is nonzero. Answering no skips both servo writes but
  // still goes on to the calibration write.
  const bool marked = types[0] != 0 || types[1] != 0 || types[2] != 0 || types[3] != 0;
  if (marked && ui.AskToolQuestion("One or more of the simulator's servos is marked as being a non-HiTec type.  This "
                                   "is unlikely to be correct.\r\rIs it okay to set the servo type back to HiTec?")) {
    ui.ShowProgress("Repairing servo offsets");
    int16_t offsets[4] = {};
    if (uint16_t error = engine.SimReadServoOffsets(offsets)) {
      session.ReportVKGraphFunctionError("VKSimReadServoOffsets", error, kBoxError, false);
      return;
    }
    int16_t repaired[4];
    // Bit 0 of a servo's type decides whether its sign turns: types 1 0 0 0 with offsets 120 -40
    // 15 7 give -120 -40 15 7. The array read stays unchanged because both put-back paths write it
    // again.
    for (int i = 0; i < 4; ++i) repaired[i] = (types[i] & 1) != 0 ? static_cast<int16_t>(-offsets[i]) : offsets[i];
    if (uint16_t error = engine.SimWriteServoOffsets(repaired)) {
      // Whatever part of the write reached the unit is put back with the offsets read.
      session.ReportVKGraphFunctionError("VKSimWriteServoOffsets", error, kBoxError, false,
                                         PutBackNote("offsets", engine.SimWriteServoOffsets(offsets)));
      return;
    }
    ui.ShowProgress("Writing servo types");
    const uint8_t hitec[4] = {0, 0, 0, 0};
    if (uint16_t error = engine.SimWriteServoTypes(hitec)) {
      // The types are written one memory after another (the pan types first, then each head's
      // tilt type): whatever part reached the unit goes back to the types read, and the offsets
      // with them, so that neither turned offsets stay with old types nor old offsets with new.
      uint16_t putBack = engine.SimWriteServoTypes(types);
      const uint16_t offsetsBack = engine.SimWriteServoOffsets(offsets);
      // The offsets are written back even if the types could not be; the first of the two errors
      // is the one shown.
      if (putBack == 0) putBack = offsetsBack;
      session.ReportVKGraphFunctionError("VKSimWriteServoTypes", error, kBoxError, false,
                                         PutBackNote("types and offsets", putBack));
      return;
    }
  }
  ui.ShowProgress("Writing repaired calibration data");
  CalibrationWriteRecord request;
  std::memset(&request, 0, sizeof request);
  request.size = static_cast<int32_t>(sizeof request);
  request.flags = kCalibrationAllBlocks;
  // A failure here leaves the repaired offsets and types in the unit, as they already agree with
  // each other.
  if (uint16_t error = engine.SimWriteCalibration(&request)) {
    session.ReportVKGraphFunctionError("VKSimWriteCalibration", error, kBoxError, false);
    return;
  }
  ui.ShowToolError(kBoxInformation, "Simulator servo calibration data repaired successfully");
}

void SaveSimulatorMemory(ToolSession& session) {
  ToolUi& ui = session.ui();
  std::string path;
  // Asked before the unit is opened, so cancelling leaves it untouched.
  if (!ui.ChooseSaveFile(&path)) return;
  if (session.ResetAndOpenSimulator(false, kOpenBootloader) != 0) return;
  ui.ShowProgress("Save simulator memory");
  SimBackupRequest request = BackupRequest(path, kSaveAllSections);
  if (uint16_t error = session.engine().SimSaveMemory(&request)) {
    session.ReportVKGraphError("Failed to save simulator memory", error, kBoxError, false);
    return;
  }
  ui.ShowToolError(kBoxInformation, "Simulator memory saved successfully\n\nFile created: \"" + path + "\"");
}

}  // namespace vk::tools

// The three tools' operations on the unit, over the engine and the user interface of a session.
#pragma once

#include <string>

#include "tools/tool_session.h"

namespace vk::tools {

// The imager firmware files of version 3 installed beside the tools.
constexpr const char* kImagerFileType1 = "ImagerVV5301.hex";
constexpr const char* kImagerFileType2 = "ImagerPAS106V3.hex";

// VKRestoreV3: writes the chosen automatic backup back into an upgraded unit and programs its
// imagers with version-3 firmware from installFolder (with its trailing separator).
void RestoreSimulatorToV3(ToolSession& session, const std::string& backupPath, const std::string& installFolder);

// VKRepairCalibration: sets servos wrongly marked non-HiTec back to HiTec, with their offsets'
// signs turned, and writes the calibration back. Offsets and types change together or not at
// all.
void RepairServoCalibration(ToolSession& session);

// VKSave: all memories of the unit into the file the user chooses.
void SaveSimulatorMemory(ToolSession& session);

}  // namespace vk::tools

// The fixed data of the three maintenance tools: their names and texts, the step names of the
// engine's long operations, the English texts of the engine's error numbers and the engine
// functions each tool binds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk::tools {

// An engine function to bind: by name, or by ordinal when name is null.
struct BindEntry {
  const char* name;
  uint16_t ordinal;
};

// What distinguishes one tool from another.
struct ToolConstants {
  const char* name;  // the caption of every box and dialog
  const char* interruptQuestion;
  const char* missingFunctionText;
  const char* versionMessage;
  uint32_t versionLimit;  // VKVersion must be greater
  const char* introduction;
  const char* const* stepNames;  // the last one is "Unknown"
  size_t stepCount;
  const BindEntry* bindings;
  size_t bindingCount;
  uint16_t extraOpenFlags;  // added to every open of the unit
  bool functionWording;     // engine errors reported with the failing function's name
};

extern const ToolConstants kRestoreV3;
extern const ToolConstants kRepairCalibration;
extern const ToolConstants kSave;

// The step's name in the tool's table; "Unknown" for codes beyond it or without a name.
const char* StepName(const ToolConstants& tool, int32_t step);

// The English text of an engine error number; "<Unknown error>" for numbers without one.
const char* VKGraphErrorText(uint32_t error);

// Message-box types, as the Win32 MB_ flags.
constexpr unsigned kBoxError = 0x10;
constexpr unsigned kBoxQuestion = 0x20;
constexpr unsigned kBoxWarning = 0x30;
constexpr unsigned kBoxInformation = 0x40;

// Control and template numbers of the tools' dialogs.
constexpr int kIconTool = 101;
constexpr int kDialogIntroduction = 102;
constexpr int kDialogProgress = 108;
constexpr int kIntroductionText = 1000;
constexpr int kProgressBar = 1001;
constexpr int kBackupList = 1002;
constexpr int kPhaseText = 1154;
constexpr int kPagesText = 1155;
constexpr int kActionText = 1157;

}  // namespace vk::tools

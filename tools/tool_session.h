// The portable side of the tools' skeleton: the engine functions a tool calls and the boxes and
// dialogs it shows, each behind a small interface (the Win32 binding and windows implement them,
// native tests fake them), the opening of the unit, the error reports and the progress rule.
#pragma once

#include <cstdint>
#include <string>

#include "tools/tool_texts.h"
#include "vkgraph.h"
#include "vkgraph_firmware.h"

namespace vk::tools {

// The engine functions the tools use. The long operations report their progress to the tool's
// own progress callback, which the implementation passes with the user value 1.
class ToolEngine {
 public:
  virtual ~ToolEngine() = default;
  virtual uint32_t Version() = 0;
  virtual uint16_t SimOpen(uint16_t flags, SimOpenRecord* record) = 0;
  virtual uint16_t SimProgramImager(uint16_t head, const char* fileName) = 0;
  virtual uint16_t SimReadCalibration() = 0;
  virtual uint16_t SimWriteCalibration(CalibrationWriteRecord* request) = 0;
  virtual uint16_t SimReadServoTypes(uint8_t types[4]) = 0;
  virtual uint16_t SimWriteServoTypes(const uint8_t types[4]) = 0;
  virtual uint16_t SimReadServoOffsets(int16_t offsets[4]) = 0;
  virtual uint16_t SimWriteServoOffsets(const int16_t offsets[4]) = 0;
  virtual uint16_t SimSaveMemory(SimBackupRequest* request) = 0;
  virtual uint16_t SimRestoreMemory(SimBackupRequest* request) = 0;
};

// What a tool shows.
class ToolUi {
 public:
  virtual ~ToolUi() = default;
  // Opens the progress dialog when it is not open and shows the action; an empty text closes it.
  virtual void ShowProgress(const std::string& action) = 0;
  // Lets the dialogs handle what is waiting (the progress callback with nothing to report).
  virtual void Breathe() = 0;
  // Closes the progress dialog and shows one box captioned with the tool's name.
  virtual int ShowToolError(unsigned type, const std::string& text) = 0;
  // A Yes/No question, No the default; true for Yes.
  virtual bool AskToolQuestion(const std::string& question) = 0;
  // The save-file dialog of VKSave; false when the user cancelled.
  virtual bool ChooseSaveFile(std::string* path) = 0;
};

// What the progress dialog shows for one report of the engine.
struct ProgressView {
  const char* stepName;  // null when the phase text stays as it is
  std::string pageText;  // "Page %u of %u", or empty
  uint32_t range;        // the bar runs from 0 to range
  uint32_t position;
};
// The progress rule: the step's name when show is non-zero; with pages, the page text and the
// bar, which runs back while a verifying step reads pages back.
ProgressView ProgressFor(const ToolConstants& tool, int32_t show, int32_t step, int32_t count, int32_t page);

// One run of a tool against the engine: the open record and whether the unit is open.
class ToolSession {
 public:
  ToolSession(const ToolConstants& tool, ToolEngine& engine, ToolUi& ui) : tool_(tool), engine_(engine), ui_(ui) {}

  const ToolConstants& tool() const { return tool_; }
  ToolEngine& engine() { return engine_; }
  ToolUi& ui() { return ui_; }
  const SimOpenRecord& openRecord() const { return open_; }
  bool simulatorOpen() const { return simulatorOpen_; }

  // Opens the unit (flags plus 1 and the tool's own), unless it is open already and neither a
  // reset is forced nor bootloader mode (2) asked for. 0 or the engine's error, reported.
  uint16_t ResetAndOpenSimulator(bool force, uint16_t flags);
  // "context\n\ntext (VKGraph error n)", after a reopen when asked; nothing for error 0.
  void ReportVKGraphError(const std::string& context, uint16_t error, unsigned type, bool reopen);
  // The repair tool's wording, naming the engine function that failed; note is added at the end.
  void ReportVKGraphFunctionError(const char* function, uint16_t error, unsigned type, bool reopen,
                                  const std::string& note = std::string());

 private:
  const ToolConstants& tool_;
  ToolEngine& engine_;
  ToolUi& ui_;
  SimOpenRecord open_{};
  bool simulatorOpen_ = false;
};

}  // namespace vk::tools

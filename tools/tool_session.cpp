/*
 * Turns an engine progress report into what the progress dialog shows, and opens the simulator and
 * words its errors for a tool. ResetAndOpenSimulator keeps simulatorOpen_ in step with the last
 * open; the two report methods may call it first, and it calls them back with reopen false, so the
 * two directions can't recurse. Both reports close the progress dialog before they show an error
 * box.
 */
#include "tools/tool_session.h"

#include <cstdio>

namespace vk::tools {

namespace {
bool IsVerifyingStep(int32_t step) {
  return step == 1 || step == 5 || step == 9 || step == 21 || step == 23 || step == 25;
}
}  // namespace

ProgressView ProgressFor(const ToolConstants& tool, int32_t show, int32_t step, int32_t count, int32_t page) {
  ProgressView view{nullptr, std::string(), 0, 0};
  if (show != 0) view.stepName = StepName(tool, step);
  // Count and page are cut to 16 bits; a count that comes out as 0 means no page text and no bar.
  const auto pages = static_cast<uint16_t>(count);
  if (pages == 0) return view;
  const auto at = static_cast<uint16_t>(page);
  char text[32];
  std::snprintf(text, sizeof text, "Page %u of %u", static_cast<unsigned>(at), static_cast<unsigned>(pages));
  view.pageText = text;
  view.range = pages;
  // A verifying step counts down: at page 3 of 10 the bar stands at 7, for other steps at 3.
  view.position = IsVerifyingStep(step) ? static_cast<uint32_t>(pages - at) : at;
  return view;
}

uint16_t ToolSession::ResetAndOpenSimulator(bool force, uint16_t flags) {
  if (simulatorOpen_ && !force && (flags & 2) == 0) return 0;
  ui_.ShowProgress("Resetting simulator");
  ui_.Breathe();
  // Cleared before the attempt, so a failed open leaves the session marked closed and the next
  // call tries again.
  simulatorOpen_ = false;
  const uint16_t error = engine_.SimOpen(static_cast<uint16_t>(flags | 1 | tool_.extraOpenFlags), &open_);
  if (error != 0) {
    if (tool_.functionWording)
      ReportVKGraphFunctionError("VKSimOpen", error, kBoxError, false);
    else
      ReportVKGraphError("Failed to open simulator", error, kBoxError, false);
    return error;
  }
  simulatorOpen_ = true;
  return 0;
}

void ToolSession::ReportVKGraphError(const std::string& context, uint16_t error, unsigned type, bool reopen) {
  if (reopen) ResetAndOpenSimulator(true, 0);
  ui_.ShowProgress(std::string());
  if (error == 0) return;
  ui_.ShowToolError(type,
                    context + "\n\n" + VKGraphErrorText(error) + " (VKGraph error " + std::to_string(error) + ")");
}

void ToolSession::ReportVKGraphFunctionError(const char* function, uint16_t error, unsigned type, bool reopen,
                                             const std::string& note) {
  if (reopen) ResetAndOpenSimulator(true, 0);
  ui_.ShowProgress(std::string());
  if (error == 0) return;
  ui_.ShowToolError(type, std::string("The following error occurred:\n\n") + VKGraphErrorText(error) +
                              "\n\n(VKGraph function " + function + ", error " + std::to_string(error) + ")" + note);
}

}  // namespace vk::tools

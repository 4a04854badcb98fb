// What the gun-motion view of the side panel decides and draws, apart from its windows: which of
// its controls show for the hub's sensor list and the recordings listed, where they go for a
// client size, the orientation choices, and the draw steps of the status button and of one
// recording's item (its trace in a plot box, its name and a line per shot).
//
//   RovAzovezViewModel model;
//   model.ShowConnectionState(1, 1);          // one sensor of type bit 0
//   RovAzovezControls shown = model.Controls(triggerApp, orientation);
//   RovAzovezViewLayout layout = RovAzovezLayoutFor(200, 400);
//   AddRecordingItemSteps(steps, recording, item, selected, lineHeight);
//
// Portable: the window side (win/rovazovez_view.h) shows, places and paints what this gives.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/cstring.h"
#include "sessions/score_card_draw.h"

class CRovAzovezRecording;

enum RovAzovezViewIds : int {
  kRovAzovezListId = 11410,
  kRovAzovezSliderId = 11411,
  kRovAzovezStatusId = 11412,
  kRovAzovezOrientation1Id = 11413,
  kRovAzovezOrientation2Id = 11414,
  kRovAzovezOrientation4Id = 11415,
  kRovAzovezTriggerAppId = 11422,
};

// The settings dialog's radio buttons (template 335).
enum RovAzovezSettingsIds : int {
  kRovAzovezSettingsDialog = 335,
  kRovAzovezSettings1Id = 1744,
  kRovAzovezSettings4Id = 1745,
  kRovAzovezSettings2Id = 1746,
};

inline constexpr std::uint32_t kRovAzovezBackground = 0xFFE0E0E0;
inline constexpr std::uint32_t kRovAzovezStatusText = 0xFF404040;
inline constexpr std::uint32_t kRovAzovezPlotBox = 0xFFC0C0C0;
inline constexpr std::uint32_t kRovAzovezTracePen = 0xFF800000;
inline constexpr int kRovAzovezItemHeight = 60;
inline constexpr int kRovAzovezSliderMax = 2500;
inline constexpr int kRovAzovezSliderStart = 1000;
inline constexpr int kRovAzovezStatusMaxChars = 300;
// The status button's text font (the GUI font at height -18), beside the card's fonts.
inline constexpr int kRovAzovezStatusFont = 4;

// Root messages of the status button: no answer from the hub, no sensor, one, several.
inline constexpr int kRovAzovezNoHubMessage = 660;
inline constexpr int kRovAzovezNoSensorMessage = 661;
inline constexpr int kRovAzovezOneSensorMessage = 662;
inline constexpr int kRovAzovezSensorsMessage = 663;

// The orientation setting's radio in the view (1 -> 11413, 2 -> 11414, 4 -> 11415) and back; 0 for
// a value or id that is none of them.
int RovAzovezViewButtonFor(int orientation);
int RovAzovezOrientationForViewButton(int id);
// The same for the settings dialog (1 -> 1744, 2 -> 1746, 4 -> 1745).
int RovAzovezDialogButtonFor(int orientation);
// The dialog's OK: 4 when 1745 is checked, else 2 when 1746 is, else 1.
int RovAzovezDialogValue(bool checked1745, bool checked1746);

// What the view shows.
struct RovAzovezControls {
  bool list = false;
  bool slider = false;
  bool status = false;
  bool triggerApp = false;
  bool orientation = false;  // the three radios
  int checkedButton = 0;     // the radio to check (0: none is checked)
  int statusMessage = 0;     // the status button's root message
};

// The view's state: the recordings listed and the last sensor list.
class RovAzovezViewModel {
 public:
  // A recording was listed.
  void RecordingAdded() { ++m_items; }
  // The status text follows the sensor list kept while items hid it.
  void ListCleared() {
    m_items = 0;
    ShowConnectionState(m_count, m_types);
  }
  // The hub's sensor list (count negative: no answer). False when the list has items, which keep
  // the status area hidden (only the count and types are kept).
  bool ShowConnectionState(int count, int types);

  int Items() const { return m_items; }
  int SensorCount() const { return m_count; }
  int SensorTypes() const { return m_types; }
  int StatusMessage() const { return m_statusMessage; }
  // Exactly one sensor with type bit 0 and nothing listed: the radios show.
  bool OrientationShown() const;
  // triggerApp: the trigger configuration app can run on this computer.
  RovAzovezControls Controls(bool triggerApp, int orientation) const;

 private:
  int m_items = 0;
  int m_count = 0;
  int m_types = 0;
  int m_statusMessage = kRovAzovezNoSensorMessage;
};

struct RovAzovezRect {
  int x = 0, y = 0, w = 0, h = 0;
};
inline bool operator==(const RovAzovezRect& a, const RovAzovezRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

struct RovAzovezViewLayout {
  RovAzovezRect status, triggerApp, list, slider;
  RovAzovezRect orientation[3];  // 11413, 11414, 11415
};
RovAzovezViewLayout RovAzovezLayoutFor(int width, int height);

// The status button of width w and height h: the view's grey, the text (at most 300 characters)
// centred in dark grey in (10, 30) to (w, h - 10).
void AddRovAzovezStatusSteps(std::vector<DrawStep>& steps, int w, int h, const CString& text);

// One recording in the item (x, y, w, h): the background (white when selected), the trace in the
// square plot box at the left, the name and one line per shot (mark and "%0.2fs") a line height
// apart at x + h + 4, a black line along the bottom.
void AddRecordingItemSteps(std::vector<DrawStep>& steps, const CRovAzovezRecording& recording,
                           const RovAzovezRect& item, bool selected, int lineHeight);
// The trace alone in the square box (x, y, size): filled grey, lines clipped to it.
void AddRovAzovezTraceSteps(std::vector<DrawStep>& steps, const CRovAzovezRecording& recording, int x, int y, int size);

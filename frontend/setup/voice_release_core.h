// The voice release set-up's decisions, without windows: which microphone hears the shooter's
// call (the unit's own or one of the computer's), where the sensitivity trackbar stands and what
// each position means, and what the unit and the meter are told as the user changes them.
// CVoiceReleaseConfigDlg (win/) shows it; the trackbar runs 0..1000, higher = more sensitive.
#pragma once
#include <cstdint>
#include <vector>

#include "vkgraph.h"
#include "platform/core/cstring.h"
#include "simulator/sound_level_meter.h"

// The three settings the dialog edits.
struct VoiceReleaseSettings {
  int arThreshold = 0;          // the unit's acoustic release threshold
  int microphoneThreshold = 0;  // the meter's, in thousandths of full scale
  CString microphoneId;         // empty: the unit's microphone
};

// What the set-up asks of the simulator unit.
class VoiceReleaseUnit {
 public:
  virtual ~VoiceReleaseUnit() = default;
  virtual void PointLaser(const SimTargetRecord& target) = 0;  // VKSimTarget
  virtual void SendThreshold(int threshold) = 0;               // VKSimARThreshold
  virtual void StopMotion() = 0;                               // VKSimStop through the view
};

class VoiceReleaseCore {
 public:
  static constexpr int kUnitMicrophone = -1;
  static constexpr int kDetectionTimer = 100;
  static constexpr unsigned kDetectionMs = 300;

  // Unit and meter must outlive the core.
  VoiceReleaseCore(VoiceReleaseUnit& unit, CSoundLevelMeter& meter, const VoiceReleaseSettings& settings);
  // Closes, as the dialog does when it goes.
  ~VoiceReleaseCore();
  VoiceReleaseCore(const VoiceReleaseCore&) = delete;
  VoiceReleaseCore& operator=(const VoiceReleaseCore&) = delete;

  static int UnitThresholdAt(int position) { return 120 - position / 10; }
  static int MicrophoneThresholdAt(int position) { return 1000 - position; }

  // What the dialog opens on.
  struct Opening {
    std::vector<CString> names;   // the combo's items, one per device
    bool devicesOffered = false;  // radio 1779 enabled
    int comboSelection = 0;
    int source = kUnitMicrophone;
    int position = 0;
  };
  // Lists the devices; the one whose id is the stored microphone is the source, else the unit's.
  Opening Open(void* window);
  // The source the radios and the combo give: -1 with 1778 checked, else the combo's selection
  // when it is a device (otherwise the source stays).
  int SourceFor(bool deviceChecked, int comboSelection) const;
  // Selects the source with the trackbar where it stands (see the dialog).
  void SelectSource(int source, int position);
  // The trackbar moved: with the unit's microphone it gets the new threshold.
  void OnScroll(int position);
  // A level from the dialog's meter is shown when it reaches the trackbar's threshold.
  static bool ShowsLevel(int level, int position) { return level >= MicrophoneThresholdAt(position); }
  // OK: the meter stops and the settings are taken from the source and trackbar.
  VoiceReleaseSettings Accept(int position);
  // Cancel: the meter stops.
  void Cancel() { m_meter.Stop(); }
  // The dialog goes: the meter stops and the simulator event window goes back to the window
  // that held it before, when the core took it.
  void Close();

  int Source() const { return m_source; }
  const VoiceReleaseSettings& Settings() const { return m_settings; }
  // The laser's record while the unit's microphone listens: head 1, off, no move.
  static SimTargetRecord UnitListeningTarget();

 private:
  VoiceReleaseUnit& m_unit;
  CSoundLevelMeter& m_meter;
  VoiceReleaseSettings m_settings;
  std::vector<CString> m_entries;
  int m_source = kUnitMicrophone;
  void* m_window = nullptr;
  void* m_savedEventWindow = nullptr;
  bool m_tookEventWindow = false;
};

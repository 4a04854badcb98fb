/*
 * Turns the choice of microphone and the trackbar position into commands for the unit and the
 * sound level meter, and back into settings on OK. Open comes first, since it keeps the window and
 * the device list that SelectSource and Accept index. SelectSource then sets the source that
 * OnScroll and Accept branch on. The simulator event window is shared state outside the class: it
 * is borrowed in SelectSource and given back in Close.
 */
#include "setup/voice_release_core.h"

#include "simulator/sim_events.h"

VoiceReleaseCore::VoiceReleaseCore(VoiceReleaseUnit& unit, CSoundLevelMeter& meter,
                                   const VoiceReleaseSettings& settings)
    : m_unit(unit), m_meter(meter), m_settings(settings) {}

VoiceReleaseCore::~VoiceReleaseCore() { Close(); }

void VoiceReleaseCore::Close() {
  m_meter.Stop();
  // Clearing the flag afterwards lets Close run twice, by the dialog and again by the destructor,
  // without setting an old window a second time.
  if (m_tookEventWindow) SimEventState::Instance().SetEventWindow(m_savedEventWindow);
  m_tookEventWindow = false;
}

SimTargetRecord VoiceReleaseCore::UnitListeningTarget() {
  SimTargetRecord target{};
  target.head = 1;
  target.options = 2;
  return target;
}

VoiceReleaseCore::Opening VoiceReleaseCore::Open(void* window) {
  m_window = window;
  Opening opening;
  m_entries.clear();
  m_meter.EnumerateDevices(m_entries);
  opening.devicesOffered = !m_entries.empty();
  int chosen = kUnitMicrophone;
  for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
    opening.names.push_back(CSoundLevelMeter::GetDeviceName(m_entries[static_cast<size_t>(i)]));
    // The first match wins, and an empty stored id matches no device.
    if (chosen == kUnitMicrophone && !m_settings.microphoneId.IsEmpty() &&
        CSoundLevelMeter::GetDeviceId(m_entries[static_cast<size_t>(i)]) == m_settings.microphoneId)
      chosen = i;
  }
  // m_source is not touched here; it follows when SelectSource is called.
  opening.source = chosen;
  if (chosen == kUnitMicrophone) {
    opening.comboSelection = 0;
    // Inverse of UnitThresholdAt: threshold 70 gives position 500, and 120 - 500 / 10 is 70 again.
    opening.position = 1200 - 10 * m_settings.arThreshold;
  } else {
    opening.comboSelection = chosen;
    opening.position = 1000 - m_settings.microphoneThreshold;
  }
  return opening;
}

int VoiceReleaseCore::SourceFor(bool deviceChecked, int comboSelection) const {
  if (!deviceChecked) return kUnitMicrophone;
  if (comboSelection >= 0 && comboSelection < static_cast<int>(m_entries.size())) return comboSelection;
  return m_source;
}

void VoiceReleaseCore::SelectSource(int source, int position) {
  m_source = source;
  if (source == kUnitMicrophone) {
    m_unit.PointLaser(UnitListeningTarget());
    // The unit's call comes as a simulator event: to this dialog while it is open.
    SimEventState& events = SimEventState::Instance();
    // Saved on the first switch only: later the current window is this dialog, and Close would put
    // that back.
    if (!m_tookEventWindow) {
      m_savedEventWindow = events.EventWindow();
      m_tookEventWindow = true;
    }
    events.SetEventWindow(m_window);
    m_meter.Arm(false, 0);
    m_unit.SendThreshold(UnitThresholdAt(position));
    return;
  }
  m_unit.StopMotion();
  // Threshold 0: every level reaches the dialog, which compares it with the trackbar.
  m_meter.Start(m_window, m_entries[static_cast<size_t>(source)], 0, true);
}

void VoiceReleaseCore::OnScroll(int position) {
  if (m_source == kUnitMicrophone) m_unit.SendThreshold(UnitThresholdAt(position));
}

VoiceReleaseSettings VoiceReleaseCore::Accept(int position) {
  m_meter.Stop();
  if (m_source == kUnitMicrophone) {
    // The other source's threshold keeps its stored value.
    m_settings.arThreshold = UnitThresholdAt(position);
    m_settings.microphoneId.Empty();
  } else {
    m_settings.microphoneThreshold = MicrophoneThresholdAt(position);
    m_settings.microphoneId = CSoundLevelMeter::GetDeviceId(m_entries[static_cast<size_t>(m_source)]);
  }
  return m_settings;
}

// The configuration command (32796): the system configuration dialog over the frame, which lends
// it its layout, shooter and simulator view (FrameConfiguration, a ConfigurationHost), then the
// new settings saved and applied.
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "data/system_config_core.h"
#include "simulator/maintenance_unit.h"

class CMainFrame;

class FrameConfiguration : public ConfigurationHost {
 public:
  explicit FrameConfiguration(CMainFrame& frame) : m_frame(frame) {}

  // The room test's pauses (the system's Sleep; tests record them instead).
  std::function<void(int)> sleep;

  // Command 32796.
  void OnConfiguration();
  // A configuration confirmed while the projector options were open, applied once they closed.
  void ApplyDeferred();
  // The units changed: the main form, the exercise form's unit text and the test plate's distance
  // shown again (the units pane's text brings the target tools' labels).
  void RefreshUnitTexts();

  ConfigLayout CurrentLayout() override;
  ConfigLayout LoadLayoutFile(const CString& path) override;
  void SetLayoutDelays(double minimum, double maximum) override;
  void SaveLayoutDelays(double minimum, double maximum) override;
  double RawEyeHeight() override;
  AccessShooter CurrentShooter() override;
  std::vector<int> UserIds() override;
  bool IsSimulatorReady() override;
  void SetEnvironment() override;
  std::uint16_t SimTarget(const SimTargetRecord& record) override;
  void SimStop() override;
  void PlaySoundFile(const CString& path) override;
  void WriteSetup(int software) override;
  void ShowScene(int scene) override;
  void RepaintViews() override;
  void Sleep(int milliseconds) override;
  CString LocaleLanguage() override;
  std::vector<CString> LanguageFiles() override;
  bool LanguageFileName(const CString& path, CString& name) override;
  std::vector<VoiceSetEntry> VoiceSets() override;
  VoiceReleaseChoice RunVoiceRelease(const CString& microphoneId, int unitThreshold, int microphoneThreshold) override;
  ExposureChoice RunExposure() override;
  MaintenanceUnit* Maintenance() override;

 private:
  CMainFrame& m_frame;
  std::unique_ptr<ViewMaintenanceUnit> m_maintenance;
  // What the command compares after the dialog.
  struct Before {
    int tilt = 0;
    int laserStart = 0;
    unsigned unifiedView = 0;
    int scene = 0;
    CString language;
  };
  // A configuration confirmed from the projector options' calibration, waiting for them to close
  // (the state before the first of them).
  std::optional<Before> m_deferred;
  // After OK (or 1004): the settings saved and applied to the engine, the unit and the panels.
  void Apply(int result, const Before& before);
};

// CVKGraphFunc: the engine binding the front-end holds (each 3D view owns one; a few dialogs
// own one while open). Beyond the forwarding operations of CVKGraphDLL it opens the simulator
// unit with a retry box, checks what the unit reports, sends the stored imager, acoustic-release
// and sound settings, reads and writes the engine's set-up record, reports engine errors, saves
// the unit's memory, gives the unit's serial number, and plays the front-end's sounds through
// the engine. It implements the foundation's SimulatorControlServices (the unit's calibration
// data) and SimulatorSerialSource (layout sharing).
//
//   CVKGraphFunc engine(TheAppData, SystemSimulatorPlatform());   // "VKGraph.dll" beside VK2
//   if (!engine.Load()) ...                                       // root message 501
//   switch (engine.OpenSimulator(1)) { case 0x10000: end; case 4: confirm later; }
//
// Boxes and texts go through the configuration object's AppPlatform (caption root message 1;
// engine error texts from the root section's sub-section "VKGraphErrors"). The simulator's
// events go to SimEventState (sim_events.h), shared by every binding of the process.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/simulator_control_services.h"
#include "foundation/simulator_serial_source.h"
#include "simulator/simulator_platform.h"
#include "simulator/vkgraph_dll.h"
#include "simulator/voice_sets.h"

// <windows.h> defines DrawText, TextOut and PlaySound as macros; the operations keep their own
// names in every file (Windows code calls them as (engine.DrawText)(...)).
#pragma push_macro("DrawText")
#pragma push_macro("TextOut")
#pragma push_macro("PlaySound")
#undef DrawText
#undef TextOut
#undef PlaySound

class CVKGraphFunc : public CVKGraphDLL, public SimulatorControlServices, public SimulatorSerialSource {
 public:
  // Results of OpenSimulator.
  static constexpr int kOpenConfirmLater = 4;      // a warning waits for ConfirmSimulatorWarning
  static constexpr int kOpenEndProgram = 0x10000;  // the user chose to end, or the calibration failed
  enum OpenFlags { kOpenAtStartUp = 1, kOpenForced = 2 };

  // The library is the install folder's "VKGraph.dll".
  CVKGraphFunc(CAppData& app, SimulatorPlatform& platform);
  ~CVKGraphFunc() override;

  CAppData& App() const { return *m_app; }
  SimulatorPlatform& Platform() const { return *m_platform; }

  // ---- the simulator connection ----
  bool SimulatorReady = true;  // the simulator counts as open and usable
  std::uint16_t OpenMode = 0;  // low open-mode bits of the last open
  CString PendingWarning;      // the warning of the last open, asked by ConfirmSimulatorWarning
  const SimOpenRecord& OpenRecord() const { return m_openRecord; }
  // The link of the last open is up (closed by SimClose or a failed open).
  bool IsUnitOpen() const { return m_unitOpen; }

  // 0, kOpenConfirmLater or kOpenEndProgram. Flags: kOpenAtStartUp leaves a warning on a usable
  // unit pending; kOpenForced opens even after the user went on without the simulator.
  int OpenSimulator(int flags);
  // VKSimOpen with mode | 0x180, after firmware programming or a memory dump closed the link.
  std::uint16_t ReopenSimulator(std::uint16_t mode);
  // 0, or kOpenEndProgram when the user declined the pending warning (the link is then closed).
  int ConfirmSimulatorWarning();
  // Sends the stored imager settings, the acoustic-release threshold and the sound settings;
  // the first failure is reported unless quiet and its number returned.
  std::uint16_t SetSimValues(bool quiet);
  // The engine's 80-byte set-up record; software rendering is forced when either it or the
  // setting SoftwareRendering asks for it.
  std::uint16_t GetSetup();
  std::uint16_t WriteSetup(int software);

  // "VKGraph error %d in %s\r\n\r\n%s" (operation "Unknown" when none), warning icon; the answer.
  int ReportEngineError(void* owner, int error, const wchar_t* operation) override;
  // "%s\r\n\r\n%s": the caller's text and the error's, in a box of the caller's style.
  int ReportEngineErrorEx(void* owner, int error, const wchar_t* text, unsigned style);
  // The engine error's text of the message file (empty when it has none).
  CString EngineErrorText(int error) const;

  // ---- the unit's memory and identity ----
  // "simcal%d.vkm" (the unit's serial number) in the data folder, unless it is there already
  // and force is 0 (then -1, the link untouched); then the link is opened again. The dump's
  // error number.
  int SaveCalibrationImage(bool force);
  // The memories of the selection (low six bits; 63 all) into the file (null: a name of the
  // local time in the data folder).
  std::uint16_t DumpSimulatorMemory(std::uint16_t selection, SimProgressCallback progress, std::int32_t context,
                                    const wchar_t* path);
  // Whether the open unit's identity is known (its serial "VK" and digits). The status: the
  // engine's "link closed" number without a link; 142 while the unit marks its memory or an
  // imager's as invalid at the open (it asks for the required upgrade), until
  // AcknowledgeUnitStatus; else 0.
  bool ReadUnitIdentity(std::uint16_t* status, bool force);
  // The required upgrade answered the unit's request: the status is 0 until OpenSimulator
  // connects again (reopening the link after a dump or programming keeps it answered).
  void AcknowledgeUnitStatus() {
    m_unitStatus = 0;
    m_unitStatusAnswered = true;
  }
  std::uint32_t GetUnitSerialNumber() override;
  bool GetUnitSerialNumber(int* serial) override;

  // ---- events (the process's SimEventState) ----
  CString GetEventLog() const;
  void ResetFirstShots();

  // ---- sound through the engine ----
  std::uint32_t StreamHandle = 0;  // the stream PlaySoundSequence queues on, opened once
  std::uint32_t LoadedSound = 0;   // the last sound LoadSoundFile loaded
  // The voice set's folder ("Sound\" + its directory + "\") when the setting Voice names one that
  // holds the file, else the plain "Sound\" folder of the install folder.
  CString ResolveSoundPath(const wchar_t* name);
  // Plays the list on this binding's stream: file names (a path when they hold '\') and pauses
  // "*N" (ms); the first entry's answer (later ones are not reported), 0 for an empty list.
  std::uint16_t PlaySoundSequence(const std::vector<CString>& sounds);
  // Plays one file at once on a stream of its own; 0.
  std::uint16_t PlaySoundFile(const wchar_t* name);
  std::uint16_t LoadSoundFile(const wchar_t* path);
  std::uint16_t PlayLoadedSound();

  // ---- the foundation's services ----
  std::uint16_t SimReadServoOffsets(std::int16_t* offsets) override;
  std::uint16_t SimReadEEPROM(std::uint8_t* buffer) override;
  std::uint16_t SimReadFlash(std::uint16_t* length, std::uint16_t* capacity, std::uint8_t* buffer,
                             SimProgressCallback progress, std::int32_t user) override;
  std::uint16_t SimWaitServos() override;
  std::uint16_t SimWriteServoOffsets(const std::int16_t* offsets) override;
  std::uint16_t SimWriteEEPROM(std::uint16_t offset, std::uint16_t count, const std::uint8_t* data,
                               SimProgressCallback progress, std::int32_t user) override;
  std::uint16_t SimWriteFlash(std::uint16_t length, const std::uint8_t* data, SimProgressCallback progress,
                              std::int32_t user) override;
  std::uint16_t Environment(const EnvironmentRecord* environment, const ServoCalibrationPoint* points) override;
  std::uint16_t SetSimulator(SimulatorRecord* simulator, const ServoCalibrationPoint* points) override;
  std::uint16_t DrawText(void* dc, void* font, const void* text, TextRect* rect, std::int32_t lineSpacing,
                         std::uint32_t flags) override;
  // From the open unit's head-1 imager type: 328 x 256 for type 1, else 712 x 584; the type, the
  // frame and the device type go into the configuration's run-time fields.
  bool ApplyImagerResolution() override;

  // Closes the link through this binding (VKSimClose); the unit's identity is forgotten.
  std::uint16_t SimClose();

 private:
  CAppData* m_app;
  SimulatorPlatform* m_platform;
  SimOpenRecord m_openRecord;
  bool m_unitOpen = false;
  std::uint16_t m_unitStatus = 0;  // what the identity read reports for an open unit
  bool m_unitStatusAnswered = false;
  std::uint32_t m_userValue;
  std::unique_ptr<ProfileFile> m_voiceFile;
  std::unique_ptr<CVoiceSetList> m_voiceSets;

  std::uint16_t OpenLink(std::uint16_t mode);
  CString RootText(unsigned n, const wchar_t* fallback) const;
  int ShowBox(const CString& text, unsigned style, void* owner = nullptr);
  CVoiceSetList& VoiceSets();
  // The path for the engine in the thread's code page; false when it has no exact form there.
  bool Ansi(const CString& text, std::string& bytes) const;
};

#pragma pop_macro("PlaySound")
#pragma pop_macro("TextOut")
#pragma pop_macro("DrawText")

/*
 * Runs the simulator through the engine library: it opens the link, judges the unit's state, sends
 * the stored imager and sound settings, dumps memory, plays sounds and reports engine errors in
 * the user's texts. OpenSimulator is the way in; it goes through OpenLink, which fills
 * m_openRecord, and the imager set-up and the serial number are later read from that record.
 * SimulatorReady tells whether the simulator is to be used, and PendingWarning holds a question
 * put off until ConfirmSimulatorWarning is called. The library must be loaded before any of the
 * engine calls.
 */
#include "simulator/vkgraph_func.h"

#include <atomic>
#include <cstring>
#include <cwchar>

#include "foundation/number_text.h"

namespace {

// These numbers select texts through SectionText with no section name, so they must agree with the
// program's text table. RootText supplies a fallback where a text is empty.
enum RootMessage : unsigned {
  kCaption = 1,
  kErrorBox = 180,  // "VKGraph error !1 in !2"
  kUnknownOperation = 181,
  kNoErrorText = 182,
  kNoUnit = 506,
  kFirmwareQuestion = 507,
  kFirmwareWarning = 508,
  kOpenFailed = 509,
  kUnitNotReady = 510,
  kUnitNeedsFirmware = 511,
  kUnitWarning = 512,
  kContinueQuestion = 514,
  kCalibrationUnreadable = 515,
};

constexpr std::uint16_t kOpenStartUp = 0x181;  // mode 1, the user value to the callback, the serial bridge too
// The same flags without a mode, for reopening: or-ed with mode 1 they give kOpenStartUp again.
constexpr std::uint16_t kOpenModeFlags = 0x180;

// Status flags of the open record.
constexpr std::uint16_t kUnitUsable = 0x1;
// This bit does two jobs: it raises the firmware warning in OpenSimulator and, as part of
// kUnitMemoryInvalid, makes OpenLink set the unit's status.
constexpr std::uint16_t kUnitOldFirmware = 0x2;
constexpr std::uint16_t kUnitWarn = 0x4;
// The unit's own memory (kUnitOldFirmware) or an imager's marked invalid.
constexpr std::uint16_t kUnitMemoryInvalid = kUnitOldFirmware | 0x10 | 0x20;

// ImagerRecordV4 flags: compute only, absolute values, offsets from the imager's defaults.
constexpr std::uint16_t kImagerComputeOnly = 8;
// Combined with kImagerComputeOnly this gives 12, and the offsets flag gives 10. SetSimValues uses
// both pairs to ask for values without applying them.
constexpr std::uint16_t kImagerAbsolute = 4;
constexpr std::uint16_t kImagerOffsets = 2;

// Atomic, so that bindings constructed on different threads still get different values.
std::atomic<std::uint32_t> nextUserValue{1};

// "!1" (not "!10") replaced by the item.
CString WithItem(const CString& text, const CString& item) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    // A digit after "!1" means another placeholder, so "!10" is copied as it stands. The inserted
    // item is not scanned again, and a "!1" inside it stays.
    if (text[i] == L'!' && i + 1 < text.GetLength() && text[i + 1] == L'1' &&
        !(i + 2 < text.GetLength() && text[i + 2] >= L'0' && text[i + 2] <= L'9')) {
      out += item;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Gain and exposure are narrowed to 16 bits, so values have to fit that range.
ImagerRecordV4 ImagerRecord(std::uint16_t flags, int gain, int exposure) {
  ImagerRecordV4 r{};
  r.size = sizeof r;
  r.settings.gain = static_cast<std::int16_t>(gain);
  r.settings.exposure = static_cast<std::int16_t>(exposure);
  r.flags = flags;
  return r;
}

}  // namespace

// The base is constructed before the members, so it is given the parameters, not m_app and
// m_platform.
CVKGraphFunc::CVKGraphFunc(CAppData& app, SimulatorPlatform& platform)
    : CVKGraphDLL(platform, app.InstallFilePath(L"VKGraph.dll")),
      m_app(&app),
      m_platform(&platform),
      m_openRecord(),
      m_userValue(nextUserValue++) {}

CVKGraphFunc::~CVKGraphFunc() = default;

CString CVKGraphFunc::RootText(unsigned n, const wchar_t* fallback) const {
  CString text = m_app->Platform().SectionText(nullptr, n);
  return text.IsEmpty() ? CString(fallback) : text;
}

int CVKGraphFunc::ShowBox(const CString& text, unsigned style, void* owner) {
  return m_app->Platform().ShowMessageBox(owner, text, RootText(kCaption, L"Velkora"), style);
}

bool CVKGraphFunc::Ansi(const CString& text, std::string& bytes) const { return m_platform->ToAnsi(text, bytes); }

// ---- opening the simulator ----

std::uint16_t CVKGraphFunc::OpenLink(std::uint16_t mode) {
  // The events go to the process's state, whoever opened the link; the record's user value is a
  // small number of this binding, never read back.
  SimEventState::Instance().SetPoster(m_platform);
  m_openRecord.userValue = m_userValue;
  // The cast takes the callback's type out of the compiler's hands: the thunk's parameters and
  // calling convention must be kept equal to SimEventCallback by hand.
  const std::uint16_t result = SimOpen(
      mode, &m_openRecord, reinterpret_cast<SimEventCallback>(reinterpret_cast<void (*)()>(&SimulatorEventThunk)));
  m_unitOpen = result == 0;
  // Reopening the same connection (after a dump or programming) keeps an answered request answered.
  const bool memoryInvalid = m_unitOpen && (m_openRecord.unitFlags & kUnitMemoryInvalid) != 0;
  // The status is set again on each opening, so a failed one clears it. m_unitStatusAnswered is
  // reset in OpenSimulator, not here, which is why a reopening does not repeat the request.
  m_unitStatus =
      memoryInvalid && !m_unitStatusAnswered ? std::uint16_t{vk::kEEPROMOrImagerEEPROMIsCorrupt} : std::uint16_t{0};
  // A failed opening leaves the earlier head count in place.
  if (result == 0) m_app->SimulatorHeadCount = static_cast<short>(m_openRecord.imagerCount);
  return result;
}

std::uint16_t CVKGraphFunc::ReopenSimulator(std::uint16_t mode) {
  // The mode is remembered without the flags, and SaveCalibrationImage adds them again when it
  // reopens the link.
  OpenMode = mode;
  return OpenLink(static_cast<std::uint16_t>(mode | kOpenModeFlags));
}

std::uint16_t CVKGraphFunc::SimClose() {
  // Cleared whatever the engine answers, so the serial number counts as unknown from here on.
  m_unitOpen = false;
  return CVKGraphDLL::SimClose();
}

// Answers 0 to go on, kOpenEndProgram to stop, or kOpenConfirmLater when the caller still has to
// call ConfirmSimulatorWarning. A 0 does not mean that the link is open: it also comes back when
// no simulator is wanted or the user goes on without one.
int CVKGraphFunc::OpenSimulator(int flags) {
  if (!SimulatorReady && !(flags & kOpenForced)) return 0;
  if (flags & kOpenForced) SimulatorReady = true;

  m_unitStatusAnswered = false;  // a new connection: the unit may ask again
  std::uint16_t result;
  for (;;) {
    OpenMode = 1;
    result = OpenLink(kOpenStartUp);
    // Only a missing device or a missing USB library is worth another try. Success and all other
    // errors leave the loop and are judged below.
    if (result != vk::kCantFindSimulatorDevice && result != vk::kCantLoadFTDIFTD2xxDLLUSBCommsDLL) break;
    SimulatorReady = false;
    // Bit 0 of SuppressWarnings goes on without the simulator and without asking.
    if (m_app->SuppressWarnings & 1) return 0;
    const int answer =
        ShowBox(RootText(kNoUnit, L"The simulator was not found."), msgbox::kCancelTryContinue | msgbox::kIconQuestion);
    // Cancel ends the program, Try Again runs the loop once more, and anything else, such as
    // Continue, goes on without the simulator.
    if (answer == msgbox::kIdCancel) {
      SimClose();
      return kOpenEndProgram;
    }
    if (answer != msgbox::kIdTryAgain) return 0;
  }

  CString warning;
  bool usable = false;
  if (result == vk::kIncompatibleSimulatorFirmwareVersion) {
    const int answer = ShowBox(RootText(kFirmwareQuestion, L"The simulator's firmware cannot be used. Go on?"),
                               msgbox::kYesNo | msgbox::kIconWarning);
    if (answer != msgbox::kIdYes) {
      warning = RootText(kFirmwareWarning, L"The simulator's firmware cannot be used.");
    } else {
      // The link did not open: there is no calibration to read and nothing to send. The start-up
      // checks offer the firmware upgrade.
      return 0;
    }
  } else if (result != 0) {
    warning = WithItem(RootText(kOpenFailed, L"The simulator could not be opened (error !1)."), IntText(result));
  } else {
    // The tests run from the gravest state down and give one warning at most. Flags of 0x7, for
    // instance, lead to the firmware text and not to the general one.
    const std::uint16_t status = m_openRecord.unitFlags;
    if (!(status & kUnitUsable)) {
      warning = RootText(kUnitNotReady, L"The simulator is not ready.");
    } else if (status & kUnitOldFirmware) {
      warning = RootText(kUnitNeedsFirmware, L"The simulator's firmware should be upgraded.");
      // `usable` decides one thing, whether the question may wait at start-up. Firmware 39 is
      // asked about at once, 40 can wait.
      usable = m_openRecord.firmwareVersion >= 40;
    } else if (status & kUnitWarn) {
      warning = RootText(kUnitWarning, L"The simulator reports a problem.");
      usable = true;
    } else {
      usable = true;
    }
    // Both heads' types are packed into one number, the second in the upper half: types 3 and 2
    // give 0x00020003.
    const unsigned unitTypes =
        static_cast<unsigned>(m_openRecord.imagerType[1]) << 16 | static_cast<unsigned>(m_openRecord.imagerType[0]);
    // 0xFFFF marks settings already kept as offsets, which are not tied to particular imagers.
    // Absolute settings stored for other imager types are dropped.
    if (m_app->ImagerTypes != 0xFFFF && m_app->ImagerTypes != unitTypes) m_app->ClearImagerSettings();
  }

  if (!warning.IsEmpty()) {
    PendingWarning = warning;
    // The link stays open while the question waits, and PendingWarning must survive until then.
    if ((flags & kOpenAtStartUp) && usable) return kOpenConfirmLater;
    return ConfirmSimulatorWarning();
  }
  if (m_openRecord.unitFlags & kUnitOldFirmware) {
    SimulatorReady = false;
    SetSimValues(false);
    return 0;
  }
  ApplyImagerResolution();
  // Only a unit opened without a warning gets this far. An unreadable calibration ends the
  // program, while a failure in SetSimValues below is shown to the user and otherwise ignored.
  if (m_app->ReadSimulatorCalibration(*this, 0) != 0) {
    ShowBox(RootText(kCalibrationUnreadable, L"The simulator's calibration could not be read."), msgbox::kIconError);
    return kOpenEndProgram;
  }
  SetSimValues(false);
  return 0;
}

int CVKGraphFunc::ConfirmSimulatorWarning() {
  if (PendingWarning.IsEmpty()) return 0;
  // Either answer gives up the simulator. No also closes the link and ends the program.
  SimulatorReady = false;
  const CString question = PendingWarning + L"\r\n\r\n" + RootText(kContinueQuestion, L"Go on without the simulator?");
  // Emptied before the box is shown, so a further call finds nothing to ask. The question holds
  // its own copy of the text.
  PendingWarning.Empty();
  if (ShowBox(question, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdNo) {
    SimClose();
    return kOpenEndProgram;
  }
  return 0;
}

// The first head's type decides for the whole unit. Type 1 has the small frame and device type 1;
// types 0 and 2 give device type 2, and a higher type such as 3 is kept as it is.
bool CVKGraphFunc::ApplyImagerResolution() {
  const int type = m_openRecord.imagerType[0];
  m_app->SimulatorImagerType = type;
  m_app->imagerFrameWidth = type == 1 ? 328 : 712;
  m_app->imagerFrameHeight = type == 1 ? 256 : 584;
  m_app->calibration.deviceType = type == 1 ? 1 : type > 2 ? type : 2;
  return true;
}

// Converts old absolute settings first, then sends imager, threshold and sound settings in turn.
// The first failure skips the remaining steps and is the answer; `quiet` only keeps its message
// box away.
std::uint16_t CVKGraphFunc::SetSimValues(bool quiet) {
  CAppData& a = *m_app;
  const int heads = a.SimulatorHeadCount;
  if (a.ImagerTypes != 0xFFFF) {
    // Stored settings are absolute values of an earlier program: turn them into offsets from the
    // imagers' defaults, head by head, each from the values as stored (not from the other head's
    // offsets).
    const int gain = a.CameraGain, exposure1 = a.CameraExposure, exposure2 = a.CameraExposure2;
    for (int head = 1; head <= heads && head <= 2; ++head) {
      // A second exposure of zero or less counts as not set, and the second head then takes the
      // first one's.
      const int exposure = head == 2 && exposure2 > 0 ? exposure2 : exposure1;
      // Both compute-only calls write their results back into the records, and the difference is
      // the offset: if the wanted gain comes back as 40 and the default as 32, the offset is 8.
      ImagerRecordV4 wanted = ImagerRecord(kImagerComputeOnly | kImagerAbsolute, gain, exposure);
      ImagerRecordV4 defaults = ImagerRecord(kImagerComputeOnly | kImagerOffsets, 0, 0);
      SimImagerV4(static_cast<std::uint16_t>(head), &wanted);
      SimImagerV4(static_cast<std::uint16_t>(head), &defaults);
      ImagerRecordV4 offsets = ImagerRecord(kImagerOffsets, wanted.settings.gain - defaults.settings.gain,
                                            wanted.settings.exposure - defaults.settings.exposure);
      // Stored values are replaced only once the imager has taken the offsets. The 0xFFFF mark
      // then stops the next call from converting offsets a second time.
      if (SimImagerV4(static_cast<std::uint16_t>(head), &offsets) == 0) {
        a.ImagerTypes = 0xFFFF;
        a.CameraGain = offsets.settings.gain;
        (head == 1 ? a.CameraExposure : a.CameraExposure2) = offsets.settings.exposure;
      }
    }
  }

  std::uint16_t error = 0;
  const wchar_t* failed = nullptr;
  // Chosen after the conversion, so settings that could not be converted are still sent as
  // absolute values.
  const std::uint16_t flags = a.ImagerTypes == 0xFFFF ? kImagerOffsets : kImagerAbsolute;
  ImagerRecordV4 head1 = ImagerRecord(flags, a.CameraGain, a.CameraExposure);
  if ((error = SimImagerV4(1, &head1)) != 0) failed = L"SetSimValues (VKSimImager)";
  if (!failed && heads > 1) {
    ImagerRecordV4 head2 = ImagerRecord(flags, a.CameraGain, a.CameraExposure2);
    if ((error = SimImagerV4(2, &head2)) != 0) failed = L"SetSimValues (VKSimImager head 2)";
  }
  if (!failed) {
    // The engine needs a place for its answer; the level it gives is not used here.
    std::uint16_t level = 0;
    if ((error = SimARThreshold(static_cast<std::uint16_t>(a.ARThreshold), &level)) != 0)
      failed = L"SetSimValues (VKSimARThreshold)";
  }
  if (!failed) {
    FlightSoundSettings sound{};
    sound.size = 30;
    // The names cross over here: the stored Attenuation goes into `level`, and HiddenAttenuation
    // into `attenuation`.
    sound.level = a.SoundData.Attenuation;
    sound.attenuation = a.SoundData.HiddenAttenuation;
    sound.enable = static_cast<std::uint16_t>(a.SoundData.Enable);
    sound.nearDistance = static_cast<std::uint16_t>(a.SoundData.DistanceNear);
    sound.farDistance = static_cast<std::uint16_t>(a.SoundData.DistanceFar);
    sound.nearFrequency = static_cast<std::uint16_t>(a.SoundData.FrequencyNear);
    sound.farFrequency = static_cast<std::uint16_t>(a.SoundData.FrequencyFar);
    if ((error = Sound(&sound)) != 0) failed = L"SetSimValues (VKSound)";
  }
  if (failed && !quiet) ReportEngineError(nullptr, error, failed);
  return failed ? error : 0;
}

std::uint16_t CVKGraphFunc::GetSetup() {
  GraphSetup setup{};
  setup.size = sizeof setup;
  if (std::uint16_t e = CVKGraphDLL::GetSetup(&setup)) {
    ReportEngineError(nullptr, e, L"MainForm Load: Function = VKGetSetup");
    return e;
  }
  // Software rendering wins from either side: a 1 in the engine's setup or in the program's
  // settings is copied to the other. When neither has it, nothing is written.
  if (setup.SoftwareRender == 1 || m_app->SoftwareRendering == 1) {
    setup.SoftwareRender = 1;
    m_app->SoftwareRendering = 1;
    if (std::uint16_t e = CVKGraphDLL::WriteSetup(&setup)) {
      ReportEngineError(nullptr, e, L"MainForm Load: Function = VKWriteSetup");
      return e;
    }
  }
  return 0;
}

std::uint16_t CVKGraphFunc::WriteSetup(int software) {
  GraphSetup setup{};
  setup.size = sizeof setup;
  // The present setup is read first so that writing it back changes the rendering choice alone.
  if (std::uint16_t e = CVKGraphDLL::GetSetup(&setup)) {
    ReportEngineError(nullptr, e, L"MainForm Load: Function = VKGetSetup");
    return e;
  }
  setup.SoftwareRender = static_cast<std::int16_t>(software);
  // The program's setting changes before the engine is told, and stays changed if the write fails.
  m_app->SoftwareRendering = software;
  if (std::uint16_t e = CVKGraphDLL::WriteSetup(&setup)) {
    ReportEngineError(nullptr, e, L"MainForm Load: Function = VKWriteSetup");
    return e;
  }
  if (software == 0) AllowHardwareRender();
  return 0;
}

CString CVKGraphFunc::EngineErrorText(int error) const {
  return m_app->Platform().SectionText(L"VKGraphErrors", static_cast<unsigned>(error));
}

int CVKGraphFunc::ReportEngineError(void* owner, int error, const wchar_t* operation) {
  CString name = operation && *operation ? CString(operation) : RootText(kUnknownOperation, L"Unknown");
  CString head = RootText(kErrorBox, L"");
  if (head.IsEmpty()) {
    head.Format(L"VKGraph error %d in %ls", error, name.GetString());
  } else {
    // The number goes in before the name, so an operation name that happens to contain "!1" is
    // left alone.
    head = WithItem(head, IntText(error));
    head.Replace(L"!2", name);
  }
  CString text = EngineErrorText(error);
  if (text.IsEmpty()) text = RootText(kNoErrorText, L"");
  return ShowBox(head + L"\r\n\r\n" + text, msgbox::kIconWarning, owner);
}

int CVKGraphFunc::ReportEngineErrorEx(void* owner, int error, const wchar_t* text, unsigned style) {
  CString errorText = EngineErrorText(error);
  // An error with no text of its own gets the general text, which may itself be empty; the box is
  // shown all the same.
  if (errorText.IsEmpty()) errorText = RootText(kNoErrorText, L"");
  return m_app->Platform().ShowMessageBox(owner, CString(text ? text : L"") + L"\r\n\r\n" + errorText,
                                          RootText(kCaption, L"Velkora"), style);
}

// ---- memory dumps and the unit's identity ----

std::uint16_t CVKGraphFunc::DumpSimulatorMemory(std::uint16_t selection, SimProgressCallback progress,
                                                std::int32_t context, const wchar_t* path) {
  CString file;
  if (path) {
    file = path;
  } else {
    const SimulatorPlatform::LocalTime t = m_platform->Now();
    CString name;
    // The fields are zero-padded, so names sort by time: 9:05:07 ends in "-090507.vkm".
    name.Format(L"%04u%02u%02u-%02u%02u%02u.vkm", t.year, t.month, t.day, t.hour, t.minute, t.second);
    file = m_app->DataFilePath(name);
  }
  std::string ansi;
  // An empty path, or one that cannot be converted, reaches the engine as null, and its answer is
  // returned. `ansi` must outlive the call because the request points into it.
  const bool converted = !file.IsEmpty() && Ansi(file, ansi);
  SimBackupRequest request{};
  request.size = sizeof request;
  request.path = converted ? ansi.c_str() : nullptr;
  request.flags = selection;
  return SimBackupMemory(&request, progress, context);
}

// Answers -1 without touching the unit if there is no data path, or if the image exists and
// `force` is off. Otherwise the answer is that of the dump.
int CVKGraphFunc::SaveCalibrationImage(bool force) {
  CString name;
  name.Format(L"simcal%u.vkm", GetUnitSerialNumber());
  const CString path = m_app->DataFilePath(name);
  if (path.IsEmpty() || (!force && m_app->Platform().Files().Exists(path))) return -1;
  const std::uint16_t result = DumpSimulatorMemory(63, nullptr, 0, path);
  // The link is opened again after the dump, whether that succeeded or not, and the result of the
  // reopening is not reported.
  OpenLink(static_cast<std::uint16_t>(OpenMode | kOpenModeFlags));
  return result;
}

bool CVKGraphFunc::ReadUnitIdentity(std::uint16_t* status, bool) {
  const char* serial = m_openRecord.serialNumber;
  // A serial number counts only while the link is open and when it starts with "VK" and a digit.
  // The status is given separately, so it is filled in for an invalid serial number too.
  bool valid = m_unitOpen && serial[0] == 'V' && serial[1] == 'K' && serial[2] >= '0' && serial[2] <= '9';
  if (status) *status = m_unitOpen ? m_unitStatus : std::uint16_t{vk::kSimulatorIsNotOpen};
  return valid;
}

// Reads the digits after "VK" up to the first other character: "VK1234A" gives 1234. Zero stands
// for no link, no valid serial number or a number too large.
std::uint32_t CVKGraphFunc::GetUnitSerialNumber() {
  if (!ReadUnitIdentity(nullptr, false)) return 0;
  std::uint64_t n = 0;
  for (const char* p = m_openRecord.serialNumber + 2; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + static_cast<std::uint64_t>(*p - '0');
    // Tested after each digit, so n stays within 32 bits before the next multiplication and the
    // 64-bit sum cannot wrap. 4294967296 is the first number refused.
    if (n > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(n);
}

bool CVKGraphFunc::GetUnitSerialNumber(int* serial) {
  const std::uint32_t n = GetUnitSerialNumber();
  // A number above 2147483647 arrives here as a negative int, so callers should go by the returned
  // bool and not by the sign.
  if (serial) *serial = static_cast<int>(n);
  return n != 0;
}

// ---- events ----

CString CVKGraphFunc::GetEventLog() const { return SimEventState::Instance().GetEventLog(); }

void CVKGraphFunc::ResetFirstShots() { SimEventState::Instance().ResetFirstShots(); }

// ---- sound ----

CVoiceSetList& CVKGraphFunc::VoiceSets() {
  // Built at first use and kept. The list works on the file by reference, so m_voiceFile has to
  // live as long as m_voiceSets. Without a voice.ini an empty profile stands in, and the list has
  // no sets.
  if (!m_voiceSets) {
    m_voiceFile = m_platform->OpenProfile(m_app->InstallFilePath(L"Sound\\voice.ini"));
    if (!m_voiceFile) m_voiceFile = std::make_unique<MemoryProfileFile>();
    m_voiceSets = std::make_unique<CVoiceSetList>(*m_voiceFile);
  }
  return *m_voiceSets;
}

// Answers a folder ending in a backslash, not the full path. The voice's folder is used only if it
// holds this very sound; otherwise the common one is.
CString CVKGraphFunc::ResolveSoundPath(const wchar_t* name) {
  CString plain = m_app->InstallFilePath(L"Sound\\");
  if (m_app->Voice.IsEmpty()) return plain;
  const CString directory = VoiceSets().GetDirectoryByName(m_app->Voice);
  if (directory.IsEmpty()) return plain;
  const CString folder = plain + directory + L"\\";
  return m_app->Platform().Files().Exists(folder + name) ? folder : plain;
}

namespace {

// A backslash makes an entry a path of its own, to be used without the sound folder. A forward
// slash does not.
bool IsPath(const CString& entry) { return entry.Find(L'\\') >= 0; }

}  // namespace

std::uint16_t CVKGraphFunc::PlaySoundSequence(const std::vector<CString>& sounds) {
  if (sounds.empty()) return 0;
  // The first sound chooses the folder for the whole sequence, so the voice does not change
  // halfway. Later entries are not checked for existence.
  const CString folder = ResolveSoundPath(sounds[0]);
  // The stream is opened once and reused by later sequences.
  if (StreamHandle == 0) OpenStream(&StreamHandle);
  for (size_t i = 0; i < sounds.size(); ++i) {
    const CString& entry = sounds[i];
    SoundPlayRequest request{};
    request.size = sizeof request;
    request.stream = StreamHandle;
    // Declared inside the loop but outside the branch, so that the pointer in the request is still
    // valid when PlaySound runs.
    std::string path;
    // An entry such as "*250" is a pause of 250 with no path. In first place the star has no such
    // meaning, and the entry is taken as a sound.
    if (i > 0 && entry.GetLength() > 0 && entry[0] == L'*') {
      request.pause = static_cast<std::uint32_t>(std::wcstoul(entry.Mid(1), nullptr, 10));
    } else {
      const bool converted = Ansi(IsPath(entry) ? entry : folder + entry, path);
      request.path = converted ? path.c_str() : nullptr;
    }
    const std::uint16_t e = PlaySound(&request);
    // Only a failure of the first sound ends the sequence; a later one is passed over and the rest
    // still plays.
    if (i == 0 && e != 0) return e;
  }
  return 0;
}

std::uint16_t CVKGraphFunc::PlaySoundFile(const wchar_t* name) {
  const CString entry = name ? name : L"";
  std::string path;
  const bool converted = Ansi(IsPath(entry) ? entry : ResolveSoundPath(entry) + entry, path);
  SoundPlayRequest request{};
  request.size = sizeof request;
  request.path = converted ? path.c_str() : nullptr;
  // The engine's answer is dropped, so the caller gets 0 even if nothing was played. No stream is
  // set, unlike in a sequence.
  PlaySound(&request);
  return 0;
}

std::uint16_t CVKGraphFunc::LoadSoundFile(const wchar_t* path) {
  std::string bytes;
  const bool converted = path && Ansi(path, bytes);
  SoundLoadRequest request{};
  request.size = sizeof request;
  request.path = converted ? bytes.c_str() : nullptr;
  const std::uint16_t e = LoadSound(&request);
  // A failed load keeps the earlier sound, which PlayLoadedSound then goes on playing.
  if (e == 0) LoadedSound = request.sound;
  return e;
}

std::uint16_t CVKGraphFunc::PlayLoadedSound() {
  SoundPlayRequest request{};
  request.size = sizeof request;
  request.sound = LoadedSound;
  return PlaySound(&request);
}

// ---- the foundation's services ----

std::uint16_t CVKGraphFunc::SimReadServoOffsets(std::int16_t* offsets) {
  // The base has to be named here and in the methods below: its operation has the same name, and
  // an unqualified call would find this method again and recurse without end.
  return CVKGraphDLL::SimReadServoOffsets(offsets);
}
std::uint16_t CVKGraphFunc::SimReadEEPROM(std::uint8_t* buffer) { return CVKGraphDLL::SimReadEEPROM(buffer); }
std::uint16_t CVKGraphFunc::SimReadFlash(std::uint16_t* length, std::uint16_t* capacity, std::uint8_t* buffer,
                                         SimProgressCallback progress, std::int32_t user) {
  return CVKGraphDLL::SimReadFlash(length, capacity, buffer, progress, user);
}
std::uint16_t CVKGraphFunc::SimWaitServos() { return CVKGraphDLL::SimWaitServos(); }
std::uint16_t CVKGraphFunc::SimWriteServoOffsets(const std::int16_t* offsets) {
  return CVKGraphDLL::SimWriteServoOffsets(offsets);
}
std::uint16_t CVKGraphFunc::SimWriteEEPROM(std::uint16_t offset, std::uint16_t count, const std::uint8_t* data,
                                           SimProgressCallback progress, std::int32_t user) {
  return CVKGraphDLL::SimWriteEEPROM(offset, count, data, progress, user);
}
// Writing flash is an optional entry, unlike reading it, so this can answer kMissingEntry on a
// library that loaded without complaint.
std::uint16_t CVKGraphFunc::SimWriteFlash(std::uint16_t length, const std::uint8_t* data, SimProgressCallback progress,
                                          std::int32_t user) {
  return CVKGraphDLL::SimWriteFlash(length, data, progress, user);
}
std::uint16_t CVKGraphFunc::Environment(const EnvironmentRecord* environment, const ServoCalibrationPoint* points) {
  return CVKGraphDLL::Environment(environment, points);
}
// Optional as well, while Environment above is required: a library may take the one and answer
// kMissingEntry here.
std::uint16_t CVKGraphFunc::SetSimulator(SimulatorRecord* simulator, const ServoCalibrationPoint* points) {
  return CVKGraphDLL::SetSimulator(simulator, points);
}
std::uint16_t CVKGraphFunc::DrawText(void* dc, void* font, const void* text, TextRect* rect, std::int32_t lineSpacing,
                                     std::uint32_t flags) {
  return CVKGraphDLL::DrawText(dc, font, text, rect, lineSpacing, flags);
}

/*
 * Works out where the program's install, data and layout files live, checks and seeds them at
 * start-up, and keeps the recent-layout, choke and clay lists. The constructor fixes the folders
 * and BuildFilePaths derives the file paths from them, so paths such as usersFile are empty until
 * it has run. An empty dataFolder carries through as empty paths, which later steps test before
 * touching the disk. Calibration loading picks its file by the device type already held in
 * calibration.
 */
#include "foundation/app_data.h"

#include <algorithm>

namespace {

// An empty folder stays empty: adding the separator would turn "not found" into "\", the root of
// the current drive.
CString WithSeparator(const CString& folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] == L'\\') return folder;
  return folder + L'\\';
}

// Without a backslash ReverseFind gives -1, so Mid(0) returns the whole text.
CString FileNamePart(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

}  // namespace

CAppData::CAppData(AppPlatform& platform) : m_platform(&platform) {
  installFolder = WithSeparator(platform.ProgramFolder());
  CString common;
  if (platform.CommonDataFolder(common, dataFolderProblem) && !common.IsEmpty()) {
    dataFolder = WithSeparator(common) + L"Velkora\\";
    // The platform may have written a text even on success, and a filled one is meant to signal
    // that the folder is absent.
    dataFolderProblem.Empty();
  } else {
    dataFolder.Empty();
    if (dataFolderProblem.IsEmpty()) dataFolderProblem = L"the shared application data folder";
  }
  DataFilePath(layoutsFolder, L"Layouts4\\");
  language = L"eng";
  CString user = platform.UserLanguage();
  if (!user.IsEmpty()) language = user.Left(16);
}

CAppData::~CAppData() = default;

void CAppData::DataFilePath(CString& out, const wchar_t* name) const {
  if (dataFolder.IsEmpty())
    out.Empty();
  else
    out = dataFolder + name;
}

void CAppData::InstallFilePath(CString& out, const wchar_t* name) const { out = installFolder + name; }

CString CAppData::DataFilePath(const wchar_t* name) const {
  CString s;
  DataFilePath(s, name);
  return s;
}

CString CAppData::InstallFilePath(const wchar_t* name) const { return installFolder + name; }

bool CAppData::BuildFilePaths(CString* missing) {
  CString list;
  if (dataFolder.IsEmpty()) {
    list += L"\r\n" + dataFolderProblem;
  } else if (Files().CreateFolder(dataFolder) != 0) {
    // The installer makes it; a first run without it makes it here, and a folder that
    // cannot be made is as good as missing.
    list += L"\r\n" + dataFolder;
  }
  DataFilePath(settingsFile, L"velkora.ini");
  DataFilePath(usersFile, L"velkora.usf");
  // Seeds the users file only when there is none, so existing shooters are never replaced by the
  // shipped list.
  if (!usersFile.IsEmpty() && !Files().Exists(usersFile)) {
    CString shipped = DataFilePath(L"velkora.usg");
    if (Files().Exists(shipped)) Files().Copy(shipped, usersFile, false);
  }
  DataFilePath(oldUsersFile, L"velkora.usr");
  DataFilePath(squadsFile, L"velkora.sqd");
  DataFilePath(equipmentFile, L"velkora.ccc");

  struct InstallFile {
    CString* path;
    const wchar_t* name;
    bool mustExist;
  };
  // Each row points at the member it fills, so one loop both sets the path and tests it. A missing
  // optional file still gets its path and leaves the result true.
  const InstallFile installFiles[] = {
      {&simulatorSoundFile, L"vksound.wav", true},
      // The unit's firmware is not installed with the system: a maintenance file, when one is there.
      {&simulatorFirmwareFile, L"QentraV4.hex", false},
      {&imagerFirmwareFile, L"ImagerPAS106V4.hex", false},
      {&defaultLayoutFile, L"Layouts4\\default.wdf", false},
      {&starterLayoutFile, L"Layouts4\\trap-starter.wdf", true},
      {&testPlateLayoutFile, L"Layouts4\\testplate.wdf", true},
      {&userGuideFile, L"VKManual\\ENG\\guide.html", true},
      {&configTreeFile, L"velkora.cft", false},
  };
  for (const InstallFile& f : installFiles) {
    InstallFilePath(*f.path, f.name);
    if (f.mustExist && !Files().Exists(*f.path)) list += L"\r\n" + FileNamePart(*f.path);
  }
  if (missing) *missing = list;
  return list.IsEmpty();
}

// Needs only the constructor's folders. Files of the same name in the data folder are replaced on
// each call, so changes made to them there do not last.
void CAppData::CopyLayoutFolder() {
  if (layoutsFolder.IsEmpty()) return;
  Files().CreateFolder(layoutsFolder);
  const CString shipped = InstallFilePath(L"Layouts4\\");
  for (const wchar_t* pattern : {L"shooter.*", L"*.tex"}) {
    for (const CString& name : Files().ListFiles(shipped, pattern))
      Files().Copy(shipped + name, layoutsFolder + name, true);
  }
}

void CAppData::ClearImagerSettings() {
  ImagerTypes = 0xFFFF;
  CameraExposure = 0;
  CameraGain = 0;
  CameraColourGain = 0;
  CameraDacOffset = 0;
  CameraExposure2 = -1;
}

void CAppData::ReadCalibrationDefaults(int manual) {
  const CString path = InstallFilePath(calibration.deviceType > 1 ? L"caldefaultsnew.txt" : L"caldefaults.txt");
  std::string bytes;
  // With no install folder the path would be a bare file name, looked up in the current folder.
  if (installFolder.IsEmpty() || !Files().ReadAll(path, bytes)) return;
  calibration.ReadDefaults(bytes, manual);
}

// The offsets are cleared first, so they stay cleared even when the defaults file cannot be read.
void CAppData::LoadCalibrationDefaults() {
  calibration.ClearServoOffsets();
  calibration.SetHeadLimitsForDevice();
  ReadCalibrationDefaults(Reprogram.CompareNoCase(L"AUTO") == 0 ? 0 : 1);
}

// Re-adding a listed path, in whatever letter case, moves it to the front; a new one added to six
// drops the oldest.
void CAppData::AddRecentLayout(const CString& path) {
  std::vector<CString> list{path};
  for (const CString& old : recentLayouts.items) {
    if (list.size() >= 6) break;
    if (old.CompareNoCase(path) != 0) list.push_back(old);
  }
  // Replaces the list only after path was last used, as path may refer to one of its entries.
  // Pointers from GetRecentLayout end here.
  recentLayouts.items = std::move(list);
}

const CString* CAppData::GetRecentLayout(int i, bool search) const {
  const int count = recentLayouts.GetCount();
  if (i < 0) return nullptr;
  for (int k = i; k < count; ++k) {
    const CString& path = recentLayouts.items[static_cast<size_t>(k)];
    int slash = path.ReverseFind(L'\\');
    if (!path.IsEmpty() && slash >= 0 && path.Mid(slash + 1) != L"New-Layout.wdf" && Files().Exists(path)) return &path;
    if (!search) break;
  }
  return nullptr;
}

void CAppData::AddChokeRecord(std::unique_ptr<ChokeRecord> record) {
  if (!record) return;
  // A negative key asks for a new one: with keys 3, 7 and 5 listed, the record gets 8. Other keys
  // are kept without a check for duplicates.
  if (record->key < 0 && !chokes.empty()) {
    int largest = chokes.front()->key;
    for (const auto& c : chokes) largest = std::max(largest, c->key);
    record->key = largest + 1;
  }
  chokes.push_back(std::move(record));
}

namespace {

// Matches by address, not content. Erasing destroys the record, so the caller's pointer must not
// be used after true.
template <class T>
bool DeleteRecord(std::vector<std::unique_ptr<T>>& list, const T* record) {
  auto it = std::find_if(list.begin(), list.end(), [record](const std::unique_ptr<T>& p) { return p.get() == record; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

bool CAppData::DeleteChokeRecord(const ChokeRecord* record) { return DeleteRecord(chokes, record); }

bool CAppData::DeleteClayRecord(const ClayRecord* record) { return DeleteRecord(clays, record); }

ChokeRecord* CAppData::FindChokeByKey(int key) const {
  for (const auto& c : chokes)
    if (c->key == key) return c.get();
  return nullptr;
}

// SimulatorToRight shifts the centre: with left 2, right 3 and shift 0.25 the sides are 2.25 and
// 2.75. The larger is returned uncapped; the smaller is held to half of MaxWallWidth, so 4 gives 2
// and 5 leaves 2.25.
double CAppData::GetUsableWallHalfWidth(bool larger) const {
  const double right = static_cast<double>(UsableWallRight) - SimulatorToRight;
  const double left = static_cast<double>(UsableWallLeft) + SimulatorToRight;
  if (larger) return std::max(left, right);
  const double smaller = std::min(left, right);
  return MaxWallWidth < 2 * smaller ? MaxWallWidth / 2 : smaller;
}

// What layouts and saved laser positions need of the program around them, each behind a small
// seam so the portable code is tested natively:
//
//   ProfileFileStore  the per-layout settings files (".custom"), one ProfileFile per path;
//   LayoutTexts       the layouts' own message files ("Messages\Layouts4\" + name + ".cmf");
//   LayoutEngine      the engine calls of the room-stand placement and the laser positions.
//
// The Windows program installs the system's store and texts at start-up (data/win); until then,
// and natively, settings files live in memory for the life of the process and layouts have no
// message files.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "data/anchor_request_block.h"
#include "foundation/profile_file.h"
#include "platform/core/cstring.h"
#include "vkgraph.h"

class ProfileFileStore {
 public:
  virtual ~ProfileFileStore() = default;
  // The profile file of a full path (kept by the store).
  virtual ProfileFile& Open(const CString& path) = 0;
};

// Profile files held in memory by path (names compared without regard to case).
class MemoryProfileFileStore : public ProfileFileStore {
 public:
  ProfileFile& Open(const CString& path) override;
  // The file of a path, or null when it was never opened.
  MemoryProfileFile* Find(const CString& path);

 private:
  std::map<std::wstring, std::unique_ptr<MemoryProfileFile>> m_files;
};

class LayoutTexts {
 public:
  virtual ~LayoutTexts() = default;
  // Text n of a section of a message file read as UTF-8; false (out unchanged) when the file,
  // the section or the text is missing.
  virtual bool GetText(const CString& file, const CString& section, unsigned n, CString& out) = 0;
};

// The request of the engine's anchor height computation (56 bytes).
struct AnchorHeightRecord {
  std::uint32_t size;  // 56
  float stand[3];      // the stand's position; z is the shooter's eye
  float anchor[3];     // the anchor's room position
  std::uint32_t zero[2];
  float shooterHeight;
  float distance;  // the distance parameter, positive
  float lateral;   // the anchor's position along its wall, metres
  float height;    // out
  std::uint16_t wall;
  std::uint16_t padding;
};
static_assert(sizeof(AnchorHeightRecord) == 56, "AnchorHeightRecord");
static_assert(offsetof(AnchorHeightRecord, shooterHeight) == 36, "AnchorHeightRecord.shooterHeight");
static_assert(offsetof(AnchorHeightRecord, height) == 48, "AnchorHeightRecord.height");
static_assert(offsetof(AnchorHeightRecord, wall) == 52, "AnchorHeightRecord.wall");

class LayoutEngine {
 public:
  virtual ~LayoutEngine() = default;
  // The engine's 16-bit error numbers, 0 for success.
  virtual std::uint16_t GetAnchorHeight(AnchorHeightRecord& request) = 0;
  virtual std::uint16_t SetTrapView(std::uint32_t trap, const AnchorTrapView& view) = 0;
  virtual std::uint16_t Anchor(std::uint32_t trap, std::int16_t count, AnchorRequestEntry* entries,
                               AnchorRequestHeader* header) = 0;
  virtual std::uint16_t GetLaserPositionEx(LaserPositionExRecord& request) = 0;
  virtual std::uint16_t SetLaserAdjust(std::uint16_t head, LaserAdjustEntry* entries, std::uint32_t count,
                                       std::int16_t replace, std::uint32_t* refused) = 0;
  virtual std::uint16_t GetLaserAdjust(std::uint16_t head, LaserAdjustEntry& query) = 0;
  // "VKGraph error %d in %s ..." in the engine's error box.
  virtual void ReportEngineError(int error, const wchar_t* operation) = 0;
  // The open unit's serial number (0 when unknown) and its laser heads (1 or 2).
  virtual std::uint32_t GetUnitSerialNumber() = 0;
  virtual int GetHeadCount() = 0;
};

// The process's defaults, which a layout takes at construction: the store and the texts
// installed (the program's own), else a store in memory and no texts.
ProfileFileStore& DefaultProfileFileStore();
LayoutTexts& DefaultLayoutTexts();
void InstallLayoutServices(ProfileFileStore* store, LayoutTexts* texts);

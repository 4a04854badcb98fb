/*
 * Copies the unit's memories into one sealed file and writes them back from it. A save starts with
 * the header and open record, appends a section for each memory it manages to read, then passes
 * the buffer to SealBackup and writes the result whole. A restore runs the other way: OpenBackup
 * deciphers and checks, WalkBackup lists the sections, and each wanted one is written to its
 * memory. The controller's flash needs the unit in boot loader mode and the other sections need
 * normal mode, so both paths switch modes through ReopenSimulator as they go. Functions return 0
 * for success and an error code otherwise.
 */
#include "backup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "catalogue.h"
#include "common/crc32.h"
#include "firmware.h"
#include "imagers.h"
#include "setup.h"
#include "sim_link.h"
#include "common/three_way.h"
#include "unit_memory.h"

namespace vk::link {

namespace {

// The key every installation has unless the engine's settings name another.
constexpr uint32_t kBuiltInKey[3] = {0x5E1C0A97, 0x2B77D4E3, 0x9046F1B8};

// Low byte first, whatever the host's byte order. The vector must already reach at + 1, since
// nothing here grows it.
void PutU16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr char kMagic[4] = {'V', 'K', 'M', 'D'};
// Bytes below 20 stay in the clear: the magic at 0, the format word at 4 and the initial vector at
// 6 to 17. All from 20 on is enciphered, so the version and the flags mean something only after
// OpenBackup.
constexpr size_t kOpenRecordAt = 20;
constexpr size_t kVersionAt = 592;
constexpr size_t kFlagsAt = 596;
constexpr size_t kSectionHeader = 16;

// The 16-byte header holds the type and the data size, and its other 12 bytes stay zero. The size
// is stored in 16 bits, which the largest section, 16384 bytes, fits.
void AppendSection(std::vector<uint8_t>& file, uint16_t type, const uint8_t* data, size_t size) {
  const size_t at = file.size();
  file.resize(at + kSectionHeader + size, 0);
  PutU16(file, at, type);
  PutU16(file, at + 2, static_cast<uint16_t>(size));
  if (size > 0) std::memcpy(file.data() + at + kSectionHeader, data, size);
}

// Opens the unit in the mode a step needs, unless it is open so already.
uint16_t ReopenSimulator(SimLink& link, bool force, bool bootloader, SimProgressCallback callback, int32_t user) {
  if (link.isOpen() && !force && link.bootloader() == bootloader) return 0;
  // The callback is asked before the reset, so a cancel at this point leaves the link as it was.
  if (uint16_t e = ReportProgress(link, callback, user, kStepResetting, 0, 0)) return e;
  return link.Reopen(static_cast<uint16_t>(kOpenReset | kOpenResetCommand | kOpenNoHeadMovement | kOpenComPortFirst |
                                           (bootloader ? kOpenBootloader : 0)));
}

// The boot loader's page size and the program flash's size.
uint16_t IdentifyBootloader(SimLink& link, uint32_t* pageSize, uint32_t* flashSize) {
  ReplySlots slots;
  Command identify = commands::BootloaderIdentification();
  if (uint16_t e = link.SendCommand(identify, &slots)) return e;
  *pageSize = slots.bootloaderId >> 8;
  *flashSize = static_cast<uint32_t>(slots.bootloaderByte) * 256;
  // Besides refusing unknown boot loaders, this keeps a page size of zero away from the divisions
  // in ReadControllerFlash and the remainder in SimRestoreMemory.
  if (*pageSize != 64 && *pageSize != 128) return kProcessorPageSizeIsUnsupported;
  return 0;
}

// The controller's program flash through its boot loader.
uint16_t ReadControllerFlash(SimLink& link, std::vector<uint8_t>* out, SimProgressCallback callback, int32_t user) {
  uint32_t pageSize = 0, size = 0;
  if (uint16_t e = IdentifyBootloader(link, &pageSize, &size)) return e;
  // Capped to the largest size that WalkBackup accepts for section 0, then cut to whole pages
  // below.
  if (size > kBackupSectionSize[0]) size = kBackupSectionSize[0];
  out->assign(size / pageSize * pageSize, 0);
  const uint32_t pages = static_cast<uint32_t>(out->size()) / pageSize;
  const uint32_t step = link.progressStep + 16;
  for (uint32_t page = 0; page < pages; ++page) {
    if (uint16_t e = ReportProgress(link, callback, user, step, pages, page)) return e;
    ReplySlots slots;
    Command c = commands::ReadProgramPage(kCmdImagerMemory, static_cast<uint16_t>(page * pageSize));
    if (uint16_t e = link.SendCommand(c, &slots)) return e;
    // The copy takes exactly one page from the reply, so a reply of another length ends the read
    // instead of leaving wrong bytes in the image.
    if (slots.imagerMemoryLength != pageSize) return kFlashFileContentsAreCorrupt;
    std::memcpy(out->data() + page * pageSize, slots.imagerMemory, pageSize);
  }
  return ReportProgress(link, callback, user, step, pages, pages);
}

// Equal types match, and type 4 on either side pairs with every type but 1. Stored 4 against 2 now
// is a match, while 4 against 1, or 2 against 3, is not.
bool TypesMatch(uint16_t stored, uint16_t now) {
  if (stored == now) return true;
  if (stored == 4) return now != 1;
  if (now == 4) return stored != 1;
  return false;
}

// From the engine's own folder rules: a restore may come before any link was opened.
std::string BackupPath(engine::EngineState& state, const char* name) {
  return engine::BuildFileName(state, name, 0, nullptr, ".VKM");
}

}  // namespace

// Each output byte takes a fresh counter value through four Feistel rounds and keeps only the low
// byte of the right half. The counter carries on between calls, so a second call continues the
// sequence, and equal seeds give equal sequences.
void RandomBytes::Generate(uint8_t* out, size_t count) {
  // Our own round constants for the four rounds of the mixing.
  static constexpr uint32_t kFirst[4] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A};
  static constexpr uint32_t kSecond[4] = {0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
  for (size_t n = 0; n < count; ++n) {
    uint32_t left = ++counter_, right = seed_;
    for (int i = 0; i < 4; ++i) {
      const uint32_t swap = right;
      const uint32_t a = right ^ kFirst[i];
      const uint32_t low = a & 0xFFFF, high = a >> 16;
      const uint32_t b = low * low + ~(high * high);
      // The halves of b are swapped before the second constant is mixed in. All sums and products
      // are unsigned and wrap at 32 bits, which the result depends on.
      right = left ^ ((((b >> 16) | ((b & 0xFFFF) << 16)) ^ kSecond[i]) + low * high);
      left = swap;
    }
    out[n] = static_cast<uint8_t>(right);
  }
}

void BackupKey(SimLink& link, uint32_t key[3]) {
  // The built-in key goes in first, so when the platform has no key to give, key still holds a
  // complete value.
  std::memcpy(key, kBuiltInKey, sizeof kBuiltInKey);
  uint8_t bytes[12];
  if (link.platform().ReadBackupKey(bytes)) three_way::LoadWords(bytes, key);
  std::memset(bytes, 0, sizeof bytes);
}

// The order matters: end header, padding and initial vector are put in place, the CRC is taken
// over the plain bytes, and only then is all from byte 20 enciphered. The CRC therefore covers the
// vector and the clear header too.
std::vector<uint8_t> SealBackup(const uint32_t key[3], std::vector<uint8_t> file, const uint8_t iv[12]) {
  const size_t body = file.size() + kSectionHeader + 4 - kOpenRecordAt;
  // Pads the enciphered part to whole 12-byte blocks. With the 728-byte header and one 512-byte
  // section the file is 1256 bytes, and body is 1256 + 16 + 4 - 20 = 1256, which leaves 8 over a
  // multiple of 12. The padding is 4, the end header's size 8 and the whole file 1280, of which
  // 1260 bytes are enciphered.
  const size_t padding = (12 - body % 12) % 12;
  const size_t end = file.size();
  file.resize(end + kSectionHeader + padding, 0);
  PutU16(file, end, kBackupEndType);
  PutU16(file, end + 2, static_cast<uint16_t>(padding + 4));
  std::memcpy(file.data() + 6, iv, 12);
  const uint32_t crc = Crc32(file.data(), file.size());
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  three_way::EncryptCbc(key, iv, file.data() + kOpenRecordAt, file.size() - kOpenRecordAt);
  return file;
}

// The cheap tests on size, magic, format and block count come before the deciphering. Deciphering
// works in place, so after a CRC failure the buffer no longer holds the file as read.
uint16_t OpenBackup(const uint32_t key[3], std::vector<uint8_t>* file) {
  std::vector<uint8_t>& f = *file;
  if (f.size() < kBackupMinSize || f.size() > kBackupMaxSize || std::memcmp(f.data(), kMagic, 4) != 0)
    return kMemoryDumpFileIsInvalid;
  if (GetU16(f.data() + 4) > 0) return kMemoryDumpFileFormatIsNotSupported;
  if ((f.size() - kOpenRecordAt) % 12 != 0) return kMemoryDumpFileIsInvalid;
  uint8_t iv[12];
  std::memcpy(iv, f.data() + 6, 12);
  three_way::DecryptCbc(key, iv, f.data() + kOpenRecordAt, f.size() - kOpenRecordAt);
  // Running the CRC over data followed by its own CRC, low byte first, gives a fixed residue, so
  // the stored value need not be cut out and compared.
  if (~Crc32(f.data(), f.size()) != kCrc32Residue) return kMemoryDumpFileIsInvalid;
  return 0;
}

uint16_t WalkBackup(const uint8_t* file, size_t length, std::vector<BackupSection>* sections) {
  sections->clear();
  if (length < kBackupHeaderSize + kSectionHeader + 4) return kMemoryDumpFileIsInvalid;
  const size_t crcAt = length - 4;
  uint16_t seen = 0;
  // Each pass needs room for a section header before the CRC. This also keeps the subtraction in
  // the size test below from wrapping.
  for (size_t at = kBackupHeaderSize; at + kSectionHeader <= crcAt;) {
    const uint16_t type = GetU16(file + at), size = GetU16(file + at + 2);
    if (type == kBackupEndType) {
      // The end header's size counts the padding behind it and the CRC.
      return size >= 4 && at + kSectionHeader + size == length ? 0 : uint16_t{kMemoryDumpFileIsInvalid};
    }
    // The bit per type in seen refuses a second section of the same type, so callers meet each
    // memory at most once.
    if (type > 5 || (seen & (1u << type))) return kMemoryDumpFileIsInvalid;
    // The controller's flash is saved in whole pages of its boot loader (64 or 128 bytes), and
    // written back in whole pages: any other size would program bytes from beyond the section.
    const bool sized = type == 0 ? size > 0 && size <= kBackupSectionSize[0] && size % kSmallestControllerPage == 0
                                 : size == kBackupSectionSize[type];
    if (!sized || size > crcAt - at - kSectionHeader) return kMemoryDumpFileIsInvalid;
    seen = static_cast<uint16_t>(seen | (1u << type));
    sections->push_back({type, size, at + kSectionHeader});
    at += kSectionHeader + size;
  }
  // Running out of sections without meeting an end header means the file is cut short or damaged.
  return kMemoryDumpFileIsInvalid;
}

// Reads the wanted memories one by one, and a section that fails is left out without stopping the
// others unless the client cancels. The file is written only if result ends as 0 and at least one
// section was read; request->done tells which ones are in it.
uint16_t SimSaveMemory(engine::EngineState& state, SimLink& link, SimBackupRequest* request,
                       SimProgressCallback callback, int32_t user) {
  if (request == nullptr || request->size != static_cast<int32_t>(sizeof(SimBackupRequest)))
    return kStructureIsIncorrectLength;
  if (!link.isOpen()) return kSimulatorIsNotOpen;
  if (link.normalOpen() && !link.externalPower()) return kSimulatorExternalPowerIsSwitchedOff;
  request->done = 0;
  uint16_t wanted = request->flags & kBackupAllSections;
  // No section bits at all means every section.
  if (wanted == 0) wanted = kBackupAllSections;
  const bool automatic = (request->flags & kBackupAutomatic) != 0;
  LinkPlatform& platform = link.platform();
  if (automatic) {
    if (link.newerProtocol()) return kSimulatorIsNotAV3Device;
    if (!platform.HasBackupsKey()) return kFailedToAccessRegistry;
  }
  if (request->path == nullptr || request->path[0] == 0) return kCantCreateCalibrationFile;
  const std::string path = BackupPath(state, request->path);
  // A file that cannot be made fails the save before the unit is read for seconds.
  if (const uint16_t e = platform.CheckFileCanBeCreated(path.c_str())) return e;
  const bool wasBootloader = link.bootloader();

  std::vector<uint8_t> file(kBackupHeaderSize, 0);
  std::memcpy(file.data(), kMagic, 4);
  auto takeOpenRecord = [&] { std::memcpy(file.data() + kOpenRecordAt, &link.openData(), sizeof(SimOpenRecord)); };
  takeOpenRecord();
  const uint32_t version = state.version;
  std::memcpy(file.data() + kVersionAt, &version, 4);

  uint16_t result = 0, done = 0;
  bool cancelled = false;
  // Keeps only the latest outcome: a later section that succeeds replaces an earlier error with 0.
  // A skipped section calls nothing and leaves the result alone.
  auto note = [&](uint16_t e) {
    result = e;
    cancelled = e == kInterruptedByClient;
  };
  if (wanted & 0x01) {
    std::vector<uint8_t> flash;
    link.progressStep = 0;
    uint16_t e = ReopenSimulator(link, false, true, callback, user);
    if (e == 0) e = ReadControllerFlash(link, &flash, callback, user);
    if (e == 0) {
      AppendSection(file, 0, flash.data(), flash.size());
      done |= 0x01;
    }
    note(e);
  }
  if (!cancelled && (wanted & 0x3E)) {
    uint16_t e = ReopenSimulator(link, false, false, callback, user);
    if (e == 0) {
      // The record is taken again after the switch to normal mode and replaces the copy made at
      // the start.
      takeOpenRecord();
      if (!link.externalPower()) e = kSimulatorExternalPowerIsSwitchedOff;
    }
    if (e != 0) {
      // If the controller's flash is already in the buffer, a failed switch to normal mode is not
      // counted: result becomes 0 and a file with section 0 alone is written.
      note(done == 0 ? e : uint16_t{0});
      if (e == kInterruptedByClient) cancelled = true;
    } else {
      if (wanted & 0x02) {
        uint8_t eeprom[kEepromSize];
        e = ReadEepromBlock(link, eeprom, 0);
        if (e == 0) {
          AppendSection(file, 1, eeprom, sizeof eeprom);
          done |= 0x02;
        }
        note(e);
      }
      const uint8_t firmware = link.SlotsCopy().Status().firmware;
      for (int head = 0; head < 2 && !cancelled; ++head) {
        const uint16_t bit = static_cast<uint16_t>(0x04 << head);
        if (!(wanted & bit) || link.imagers[head].type == 0 || firmware < kFirstNewerFirmware) continue;
        std::vector<uint8_t> memory(kImagerMemorySize);
        e = SelectImagerProgramming(link, static_cast<uint8_t>(head), true);
        if (e == 0)
          e = ReadImagerPages(link, memory.data(), 0, kImagerMemorySize, nullptr, 17 + static_cast<uint32_t>(head),
                              callback, user);
        // Programming mode is ended even when selecting or reading failed. Its own error counts
        // only if nothing failed before it.
        const uint16_t ended = EndImagerProgramming(link);
        if (e == 0) e = ended;
        if (e == 0) {
          AppendSection(file, static_cast<uint16_t>(2 + head), memory.data(), memory.size());
          done |= bit;
        }
        note(e);
      }
      for (int head = 0; head < 2 && !cancelled; ++head) {
        const uint16_t bit = static_cast<uint16_t>(0x10 << head);
        const ImagerHead& im = link.imagers[head];
        if (!(wanted & bit) || !link.newerProtocol() || im.type < 2 || im.firmware < kFirstNewerFirmware) continue;
        uint8_t eeprom[kImagerEepromSize];
        e = ReadImagerEeprom(link, head, eeprom, 0);
        if (e == 0) {
          AppendSection(file, static_cast<uint16_t>(4 + head), eeprom, sizeof eeprom);
          done |= bit;
        }
        note(e);
      }
    }
  }

  // The header records the sections really read, not those asked for, plus the automatic bit that
  // SimRestoreMemory looks for.
  const uint16_t flags = static_cast<uint16_t>((request->flags & kBackupAutomatic) | done);
  std::memcpy(file.data() + kFlagsAt, &flags, 2);
  std::memcpy(&request->open, file.data() + kOpenRecordAt, sizeof(SimOpenRecord));
  request->done = done;
  if (result == 0 && done != 0) {
    uint32_t key[3];
    BackupKey(link, key);
    uint8_t iv[12];
    link.Random().Generate(iv, sizeof iv);
    const std::vector<uint8_t> sealed = SealBackup(key, std::move(file), iv);
    // Written beside the old file and put in its place only when whole.
    result = platform.WriteWholeFile(path.c_str(), sealed.data(), sealed.size());
    if (result == 0 && automatic && !platform.AddBackupValue(platform.LocalTimeStamp().c_str(), path.c_str()))
      result = kFailedToAccessRegistry;
  } else if (result == 0) {
    result = kCantWriteCalibrationFile;  // nothing was read: no file
  }
  // Goes back to the mode the unit had on entry. An error here is reported only when the save
  // itself had none.
  const uint16_t reopened = ReopenSimulator(link, false, wasBootloader, callback, user);
  return result != 0 ? result : reopened;
}

// With no section bits the call only inspects the file: it fills request->open and checks the
// layout, and needs no open link. Otherwise the wanted sections are written in file order.
uint16_t SimRestoreMemory(engine::EngineState& state, SimLink& link, SimBackupRequest* request,
                          SimProgressCallback callback, int32_t user) {
  if (request == nullptr || request->size != static_cast<int32_t>(sizeof(SimBackupRequest)))
    return kStructureIsIncorrectLength;
  const uint16_t wanted = request->flags & kBackupAllSections;
  if (wanted != 0 && !link.isOpen()) return kSimulatorIsNotOpen;
  request->done = 0;
  const bool automatic = (request->flags & kBackupAutomatic) != 0;
  if (automatic && link.openData().firmwareVersion >= kFirstNewerFirmware) return kCantProgramV4Simulator;
  if (request->path == nullptr || request->path[0] == 0) return kCantOpenFirmwareFile;
  const std::string path = BackupPath(state, request->path);
  std::vector<uint8_t> file;
  // The limit is one byte above the largest valid file, so an oversized one shows itself by its
  // length and is reported as an invalid dump, not as a read error.
  if (uint16_t e = link.platform().ReadWholeFile(path.c_str(), kBackupMaxSize + 1, &file))
    return e == kCantReadFirmwareFile && file.size() > kBackupMaxSize ? uint16_t{kMemoryDumpFileIsInvalid} : e;
  uint32_t key[3];
  BackupKey(link, key);
  if (uint16_t e = OpenBackup(key, &file)) return e;
  uint16_t fileFlags = 0;
  std::memcpy(&fileFlags, file.data() + kFlagsAt, 2);
  if (automatic && !(fileFlags & kBackupAutomatic)) return kMemoryDumpFileIsNotAV3AutoBackup;
  SimOpenRecord stored;
  std::memcpy(&stored, file.data() + kOpenRecordAt, sizeof stored);
  request->open = stored;
  std::vector<BackupSection> sections;
  if (uint16_t e = WalkBackup(file.data(), file.size(), &sections)) return e;
  if (wanted == 0) return 0;

  const bool wasBootloader = link.bootloader();
  // The controller's section is checked against the boot loader before anything is written.
  uint32_t pageSize = 0;
  for (const BackupSection& s : sections) {
    if (s.type != 0 || !(wanted & 0x01)) continue;
    if (link.newerProtocol() && stored.firmwareVersion < kFirstNewerFirmware) return kFirmwareTypeMismatch;
    if (uint16_t e = ReopenSimulator(link, false, true, callback, user)) return e;
    uint32_t flashSize = 0;
    uint16_t e = IdentifyBootloader(link, &pageSize, &flashSize);
    // The limit follows the page size: 64-byte pages allow 64 * 128 - 256 = 7936 bytes, 128-byte
    // pages 16128.
    if (e == 0 && s.size > pageSize * 128 - 256) e = kFirmwareIsTooLong;
    // Pages of another boot loader's size: the last one would take bytes from beyond the section.
    if (e == 0 && s.size % pageSize != 0) e = kProcessorPageSizeIsUnsupported;
    if (e != 0) {
      ReopenSimulator(link, false, wasBootloader, callback, user);
      return e;
    }
  }

  uint16_t result = 0, done = 0;
  bool imagerFlashWritten = false;
  for (const BackupSection& s : sections) {
    const uint16_t bit = static_cast<uint16_t>(1u << s.type);
    if (!(wanted & bit)) continue;
    const uint8_t* data = file.data() + s.at;
    const bool bootloader = s.type == 0;
    // The first imager EEPROM section after an imager flash write forces a reset and reopen,
    // though the mode is already right. The flag is cleared once that succeeds, so the next one
    // does not repeat it.
    const bool force = s.type >= 4 && imagerFlashWritten;
    uint16_t e = ReopenSimulator(link, force, bootloader, callback, user);
    if (e != 0) {
      result = e;
      break;
    }
    if (force) imagerFlashWritten = false;
    if (!bootloader && !link.externalPower()) {
      result = kSimulatorExternalPowerIsSwitchedOff;
      break;
    }
    bool written = false;
    if (s.type == 0) {
      link.progressStep = 20;
      e = WriteImagerMemory(link, true, data, s.size, pageSize, callback, user);
      written = e == 0;
    } else if (s.type == 1) {
      link.progressStep = 26;
      e = WriteEepromBlock(link, 0, kEepromSize, data, callback, user, kEepromIgnoreInvalid);
      written = e == 0;
    } else if (s.type <= 3) {
      const int head = s.type - 2;
      // A head whose imager type does not match the stored one is passed over, and its bit stays
      // out of done.
      if (!TypesMatch(stored.imagerType[head], link.imagers[head].type)) continue;
      e = link.CheckPowered();
      if (e == 0) e = SelectImagerProgramming(link, static_cast<uint8_t>(head), false);
      if (e == 0) {
        link.progressStep = head == 0 ? 22 : 24;
        e = WriteImagerMemory(link, false, data, s.size, kImagerPageSize, callback, user);
      }
      const uint16_t ended = EndImagerProgramming(link);
      if (e == 0) e = ended;
      written = e == 0;
      imagerFlashWritten = true;
    } else {
      const int head = s.type - 4;
      const ImagerHead& im = link.imagers[head];
      if (!link.newerProtocol() || im.type < 2 || im.firmware < kFirstNewerFirmware) continue;
      e = WriteImagerEeprom(link, head, 0, data, kImagerEepromSize, kImagerEepromIgnoreInvalid);
      written = e == 0;
    }
    if (written) done = static_cast<uint16_t>(done | bit);
    // Updated after each section tried, so the caller can see what was written even when a cancel
    // returns just below.
    request->done = done;
    result = e;
    if (e == kInterruptedByClient) return e;
  }
  const uint16_t reopened = ReopenSimulator(link, false, wasBootloader, callback, user);
  return result != 0 ? result : reopened;
}

}  // namespace vk::link

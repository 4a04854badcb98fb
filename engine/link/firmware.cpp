/*
 * Turns Intel-hex firmware files into memory contents of the controller or of a head's imager,
 * checking the file before a page is written and reading the pages back afterwards. A whole-unit
 * update opens the unit in its boot loader for the controller, reopens it normally, then programs
 * the heads in turn; both kinds of target share one file check and one page writer. An imager must
 * be selected before its pages are accessed and released afterwards. The link carries the shared
 * state: the progress step, the memory command that later reads use, and the detected imager
 * types.
 */
#include "firmware.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imagers.h"
#include "setup.h"
#include "sim_link.h"
#include "unit_memory.h"
#include "usb_eeprom.h"

namespace vk::link {

namespace {

constexpr uint32_t kMinimumControllerCode = 3400;
constexpr uint8_t kFirstSequenceFirmware = 27;

// An error reply while programming means the memory refused the data.
uint16_t Programming(uint16_t error) {
  // Only this one error is translated; 0 and the other errors pass through, so a different link
  // failure keeps its own code.
  return error == kErrorResponseFromSimulator ? uint16_t{kFailedToProgramImager} : error;
}

bool AllErased(const uint8_t* p, uint32_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0xFF; });
}

// Sets the flag on both heads, whichever one is about to be selected.
void MarkHeadsReset(SimLink& link) {
  for (ImagerHead& im : link.imagers) im.state |= 2;
}

bool Given(const char* name) { return name != nullptr && name[0] != 0; }

}  // namespace

uint16_t ReadHexFile(engine::EngineState& engine, LinkPlatform& platform, const char* name, HexImage* image) {
  if (!Given(name)) return kInvalidFirmwareFilename;
  const std::string path = engine::BuildFileName(engine, name, 0, nullptr, ".HEX");
  std::vector<uint8_t> text;
  if (uint16_t e = platform.ReadWholeFile(path.c_str(), kMaxHexFile, &text)) return e;
  return ParseHexImage(text.data(), text.size(), image);
}

uint16_t GetFirmwareInfo(engine::EngineState& engine, LinkPlatform& platform, const char* name,
                         FirmwareInfoRecord* info) {
  HexImage image;
  if (uint16_t e = ReadHexFile(engine, platform, name, &image)) return e;
  if (info != nullptr) DescribeHexImage(image, info);
  return 0;
}

uint16_t WriteImagerMemory(SimLink& link, bool controller, const uint8_t* image, uint32_t size, uint32_t pageSize,
                           SimProgressCallback callback, int32_t user, uint32_t first) {
  const uint8_t command = controller ? kCmdImagerMemory : kCmdImagerSelect;
  // Rounds up to whole pages, and for an imager to a whole pair: 100 bytes in pages of 16 give 7,
  // hence 8. The last page may therefore reach past size, and its bytes are taken from the image
  // as they are.
  uint32_t pages = (size + pageSize - 1) / pageSize;
  if (!controller && (pages & 1)) ++pages;
  const uint32_t step = link.progressStep;
  // The same offset, first included, addresses both the image and the device memory.
  auto address = [&](uint32_t page) { return static_cast<uint16_t>(first + page * pageSize); };

  for (uint32_t page = 0; page < pages;) {
    if (uint16_t e = ReportProgress(link, callback, user, step, pages, page)) return e;
    const uint8_t* bytes = image + first + page * pageSize;
    // Tested on even pages only, so a pair is skipped whole or not at all. Page 0 is exempt, which
    // means the first pair is written even when it is all 0xFF.
    if (!controller && page > 0 && page % 2 == 0 && AllErased(bytes, 2 * pageSize)) {
      page += 2;  // an erased pair stays erased: only the verification reads it
      continue;
    }
    Command c = commands::WriteProgramPage(command, address(page), bytes, pageSize);
    if (uint16_t e = link.SendCommand(c)) return Programming(e);
    ++page;
  }
  if (uint16_t e = ReportProgress(link, callback, user, step, pages, pages)) return e;

  // Verification covers the skipped pairs too, so one that was not really erased is caught here.
  // Errors of these reads are returned untranslated, unlike those of the writes.
  for (uint32_t page = 0; page < pages; ++page) {
    if (uint16_t e = ReportProgress(link, callback, user, step + 1, pages, page)) return e;
    ReplySlots slots;
    Command c = commands::ReadProgramPage(command, address(page));
    if (uint16_t e = link.SendCommand(c, &slots)) return e;
    // The length is compared first, so a short reply cannot match on bytes left beyond its end.
    if (slots.imagerMemoryLength != pageSize ||
        std::memcmp(slots.imagerMemory, image + first + page * pageSize, pageSize) != 0)
      return kFirmwareVerifyFailed;
  }
  return ReportProgress(link, callback, user, step + 1, pages, pages);
}

uint16_t SelectImagerProgramming(SimLink& link, uint8_t selector, bool newerRequired) {
  if (uint16_t e = link.CheckPowered()) return e;
  if (newerRequired && !link.newerProtocol()) return kSimulatorIsNotAV4Device;
  MarkHeadsReset(link);
  WaitImagerSpacing(link);
  Command c = commands::ImagerSelectHead(selector);
  uint16_t error = link.SendCommand(c);
  // Set even when the selection failed; ReadImagerMemory uses it to choose which memory it reads.
  link.memoryCommand = kCmdImagerSelect;
  return Programming(error);
}

uint16_t EndImagerProgramming(SimLink& link) {
  Command c = commands::ImagerEndProgramming();
  uint16_t error = link.SendCommand(c);
  // Noted whether or not the command succeeded, because WaitImagerSpacing spaces the next
  // selection.
  NoteImagerSelection(link);
  return error;
}

uint16_t ReadImagerMemory(SimLink& link, uint16_t address, uint8_t* out, uint8_t* sum) {
  ReplySlots slots;
  Command c = commands::ReadProgramPage(link.memoryCommand, address);
  if (uint16_t e = link.SendCommand(c, &slots)) return e;
  // out has room for exactly one 16-byte page, so a reply of another length is refused before the
  // copy.
  if (slots.imagerMemoryLength != kImagerPageSize) return kProcessorPageSizeIsUnsupported;
  std::memcpy(out, slots.imagerMemory, kImagerPageSize);
  // Adds to what the caller passed in, modulo 256, so a sum can run over several calls: 0xF0 plus
  // a byte 0x20 gives 0x10. The caller sets the starting value.
  if (sum != nullptr)
    for (uint32_t i = 0; i < kImagerPageSize; ++i) *sum = static_cast<uint8_t>(*sum + out[i]);
  return 0;
}

uint16_t ReadImagerPages(SimLink& link, uint8_t* buffer, uint16_t address, uint32_t length, uint8_t* sum, uint32_t step,
                         SimProgressCallback callback, int32_t user) {
  const uint32_t pages = (length + kImagerPageSize - 1) / kImagerPageSize;
  for (uint32_t page = 0; page < pages; ++page) {
    if (uint16_t e = ReportProgress(link, callback, user, step, pages, page)) return e;
    uint8_t bytes[kImagerPageSize];
    const uint32_t at = page * kImagerPageSize;
    if (uint16_t e = ReadImagerMemory(link, static_cast<uint16_t>(address + at), bytes, sum)) return e;
    // The last page is read whole but copied only up to length: for 20 bytes the second page gives
    // 4. The sum still takes in all 16 bytes of that page.
    std::memcpy(buffer + at, bytes, std::min(kImagerPageSize, length - at));
  }
  return ReportProgress(link, callback, user, step, pages, pages);
}

uint16_t ProgramFirmwareImage(SimLink& link, uint16_t target, int head, const char* file, uint32_t maximum,
                              uint32_t pageSize, SimProgressCallback callback, int32_t user) {
  HexImage image;
  if (uint16_t e = ReadHexFile(link.engine(), link.platform(), file, &image)) return e;
  const uint8_t stated = image.type();
  // Type 4 leaves the choice between 2 and 3 to the file; the comparison that follows then uses
  // the type the file states.
  if (target == 4 && (stated == 2 || stated == 3)) target = stated;
  if (stated != 0 && stated != target) return kFirmwareTypeMismatch;
  // A file that states no type is accepted only under the older protocol. The newer one also asks
  // for a minimum version, except for imager type 1, and for at least 3400 bytes of controller
  // code, which stops a fragment from being programmed.
  if (link.newerProtocol()) {
    if (stated == 0) return kFirmwareTypeMismatch;
    if (target != 1 && image.version() < kFirstNewerFirmware) return kFirmwareTypeMismatch;
    if (target == kControllerFirmwareType && image.codeSize < kMinimumControllerCode) return kFirmwareTypeMismatch;
  }
  if (image.codeSize > maximum) return kFirmwareIsTooLong;

  // The controller takes its pages without a head selection, so this path needs no closing
  // command.
  if (target == kControllerFirmwareType) {
    link.memoryCommand = kCmdImagerMemory;
    return WriteImagerMemory(link, true, image.code.data(), image.codeSize, pageSize, callback, user);
  }
  if (uint16_t e = link.CheckPowered()) return e;
  MarkHeadsReset(link);
  WaitImagerSpacing(link);
  Command select = commands::ImagerSelectHead(static_cast<uint8_t>(head));
  uint16_t error = Programming(link.SendCommand(select));
  // The mode command follows the selection and is sent only to units whose status reports firmware
  // 27 or later; earlier ones go straight to the pages.
  if (error == 0 && link.SlotsCopy().Status().firmware >= kFirstSequenceFirmware) {
    Command mode = commands::ImagerProgrammingMode(ImagerProgrammingSequence(static_cast<uint8_t>(target)));
    error = Programming(link.SendCommand(mode));
  }
  if (error == 0) {
    link.memoryCommand = kCmdImagerSelect;
    error = WriteImagerMemory(link, false, image.code.data(), image.codeSize, kImagerPageSize, callback, user);
  }
  // Runs after a failed selection or write as well, so the imager is not left selected. The
  // earlier error takes precedence over one from this command.
  uint16_t ended = EndImagerProgramming(link);
  return error != 0 ? error : ended;
}

uint16_t SimProgramAvr(SimLink& link, const char* file, SimProgressCallback callback, int32_t user) {
  if (!link.isOpen()) return kSimulatorIsNotOpen;
  if (!link.bootloader()) return kSimulatorIsNotInBootloaderMode;
  ReplySlots slots;
  Command identify = commands::BootloaderIdentification();
  if (uint16_t e = link.SendCommand(identify, &slots)) return e;
  // The page size is the part of the identification above its low byte: 0x8003 gives 128. The code
  // limit is 128 pages less 256 bytes, so 7936 bytes for pages of 64 and 16128 for pages of 128.
  const uint32_t pageSize = slots.bootloaderId >> 8;
  if (pageSize != 64 && pageSize != 128) return kProcessorPageSizeIsUnsupported;
  link.progressStep = kStepProgramming;
  return ProgramFirmwareImage(link, kControllerFirmwareType, 0, file, pageSize * 128 - 256, pageSize, callback, user);
}

uint16_t SimGetImagerType(SimLink& link, uint16_t head, uint16_t* type) {
  if (uint16_t e = link.CheckOpen()) return e;
  if (head == 0 || head > 2) return kInvalidHeadNumber;
  const uint8_t t = link.imagers[head - 1].type;
  // The type is stored even when it is 0 and an error is returned.
  if (type != nullptr) *type = t;
  return t == 0 ? uint16_t{kTheImagerTypeCannotBeDetermined} : uint16_t{0};
}

uint16_t SimProgramImager(SimLink& link, uint16_t head, const char* file, SimProgressCallback callback, int32_t user) {
  if (head == 0 || head > 2) return kInvalidHeadNumber;
  const int index = head - 1;
  if (uint16_t e = link.CheckPowered()) return e;
  if (link.imagers[index].type == 0) return kTheImagerTypeCannotBeDetermined;
  link.progressStep = index == 0 ? kStepHead1 : kStepHead2;
  uint16_t error = ProgramFirmwareImage(link, link.imagers[index].type, index, file, kImagerMemorySize, kImagerPageSize,
                                        callback, user);
  // Detection is repeated even after a failure, so the link's record of this head reflects its
  // present state. The mask has one bit per head: 1 for head 1, 2 for head 2.
  uint16_t detected = DetectImagers(link, static_cast<uint8_t>(1 << index));
  return error != 0 ? error : detected;
}

uint16_t SimProgramImagerEx(SimLink& link, uint16_t head, const FirmwareUpdateRecord* record,
                            SimProgressCallback callback, int32_t user) {
  if (head == 0 || head > 2) return kInvalidHeadNumber;
  if (record == nullptr) return kStructureIsIncorrectLength;
  const int index = head - 1;
  if (uint16_t e = link.CheckPowered()) return e;
  uint8_t type = link.imagers[index].type;
  if (type == 0) return kTheImagerTypeCannotBeDetermined;
  // The second round serves an imager whose type was assumed wrongly. Type 4 with no assumption is
  // programmed as 2; if it is then detected as 3 without running firmware, the next round programs
  // the file for type 3.
  for (int round = 0; round < 2; ++round) {
    uint8_t t = type;
    if (t == 4) {
      const uint16_t assumed = record->assumedType[index];
      // Clamped before narrowing, since a plain cast would turn 0x0102 into the valid type 2; 0xFF
      // is refused just below.
      t = assumed == 0 || assumed == 4 ? 2 : static_cast<uint8_t>(assumed > 0xFF ? 0xFF : assumed);
    }
    if (t > 3) return kImagerTypeIsInvalid;
    const char* file = record->imager[t - 1];
    if (!Given(file)) return kNoFirmwareProvidedForImager;
    // Parses the file without wanting its description, so an unreadable one is refused before the
    // imager is touched.
    if (uint16_t e = GetFirmwareInfo(link.engine(), link.platform(), file, nullptr)) return e;
    if (uint16_t e = link.CheckPowered()) return e;
    link.progressStep = index == 0 ? kStepHead1 : kStepHead2;
    if (uint16_t e = ProgramFirmwareImage(link, t, index, file, kImagerMemorySize, kImagerPageSize, callback, user))
      return e;
    if (uint16_t e = DetectImagers(link, static_cast<uint8_t>(1 << index))) return e;
    const ImagerHead& im = link.imagers[index];
    if (im.type == 0) return kTheImagerTypeCannotBeDetermined;
    // Firmware that answers ends the work, yet a head still detected as type 4 counts as having
    // none.
    if (im.present && im.firmware != 0) return im.type == 4 ? uint16_t{kImagerHasNoFirmware} : uint16_t{0};
    // Another round makes sense only if detection now gives a different type, and that type is 2
    // or 3.
    if (round == 1 || im.type == type || (im.type != 2 && im.type != 3)) return kImagerHasNoFirmware;
    type = im.type;
  }
  return kImagerHasNoFirmware;
}

uint16_t SimProgram(engine::EngineState& state, SimLink& link, FirmwareUpdateRecord* record,
                    SimProgressCallback callback, int32_t user) {
  if (record == nullptr || record->size != static_cast<int32_t>(sizeof(FirmwareUpdateRecord)))
    return kStructureIsIncorrectLength;
  const char* files[4] = {record->controller, record->imager[0], record->imager[1], record->imager[2]};
  // Each index from 1 to 3 is also the imager type its file must state, so given[] can be indexed
  // by type later.
  const uint16_t types[4] = {kControllerFirmwareType, 1, 2, 3};
  bool given[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!Given(files[i])) continue;
    FirmwareInfoRecord info;
    // The files are checked before the unit is opened: with the engine's folder rules, not the link's.
    uint16_t e = GetFirmwareInfo(state, link.platform(), files[i], &info);
    if (e == kCantOpenFirmwareFile) continue;  // a missing file counts as not given
    if (e != 0) return e;
    if (info.type != types[i]) return kFirmwareTypeMismatch;
    if (i != 1 && info.version < kFirstNewerFirmware) return kFirmwareTypeMismatch;
    given[i] = true;
  }
  auto step = [&](uint32_t code) { return ReportProgress(link, callback, user, code, 0, 0); };
  const uint16_t normalOpen = kOpenReset | kOpenResetCommand | kOpenNoHeadMovement | kOpenComPortFirst;

  if (given[0]) {
    // Must be read before the reopening, after which the link may report the protocol of the new
    // firmware.
    const bool olderBefore = link.isOpen() && !link.newerProtocol();
    if (uint16_t e = step(kStepResetting)) return e;
    if (uint16_t e = link.Reopen(kOpenReset | kOpenBootloader | kOpenComPortFirst)) return e;
    ReplySlots slots;
    Command identify = commands::BootloaderIdentification();
    if (uint16_t e = link.SendCommand(identify, &slots)) return e;
    const uint32_t pageSize = slots.bootloaderId >> 8;
    if (pageSize != 64 && pageSize != 128) return kProcessorPageSizeIsUnsupported;
    link.progressStep = kStepProgramming;
    if (uint16_t e = ProgramFirmwareImage(link, kControllerFirmwareType, 0, files[0], pageSize * 128 - 256, pageSize,
                                          callback, user))
      return e;
    if (uint16_t e = step(kStepResetting)) return e;
    if (uint16_t e = link.Reopen(normalOpen)) return e;
    // The flash block is written only after a move from the older protocol or when the restarted
    // unit reports corrupt flash; otherwise it is left alone.
    if (olderBefore || (link.StatusFlags() & kStatusFlashCorrupt)) {
      link.progressStep = kStepProgrammingEeprom;
      if (uint16_t e = WriteFlashBlock(link, 0, nullptr, callback, user, 0)) return e;
    }
  }

  bool programmed = false;
  // Both heads are checked before either is programmed, so a missing file for head 2 does not
  // leave head 1 already updated.
  for (int index = 0; index < 2; ++index) {
    const uint8_t type = link.imagers[index].type;
    if (type == 0) continue;
    if (!link.normalOpen()) return kSimulatorIsNotOpen;
    // Type 4 may turn out to be 2 or 3, so both files must be there.
    const bool fileGiven = type == 4 ? given[2] && given[3] : type <= 3 && given[type];
    if (!fileGiven) return kNoFirmwareProvidedForImager;
  }
  FirmwareUpdateRecord chosen = *record;  // only the files that are there
  for (int t = 0; t < 3; ++t)
    if (!given[t + 1]) chosen.imager[t] = nullptr;
  for (int index = 0; index < 2; ++index) {
    if (link.imagers[index].type == 0) continue;
    if (uint16_t e = SimProgramImagerEx(link, static_cast<uint16_t>(index + 1), &chosen, callback, user)) return e;
    programmed = true;
  }
  if (programmed) {
    if (uint16_t e = step(kStepResetting)) return e;
    if (uint16_t e = link.Reopen(normalOpen)) return e;
  }

  // Hands the detected types back to the caller; passed in again, they serve as the assumption for
  // a head of type 4. An earlier return leaves the fields as they were.
  record->assumedType[0] = link.imagers[0].type;
  record->assumedType[1] = link.imagers[1].type;

  const SimOpenRecord& open = link.openData();
  // The bridge is programmed only when there is a device handle and its two USB identifiers are
  // not both the expected ones.
  if (link.deviceHandle() != nullptr && !(open.vendorId == 0x0403 && open.productId == 0xD8B2)) {
    if (uint16_t e = step(kStepProgrammingBridge)) return e;
    if (uint16_t e = ProgramUsb(link, "")) return e;
  }
  return 0;
}

}  // namespace vk::link

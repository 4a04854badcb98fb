// Records of the library's interface that need no window types: the item of the item lists and
// the details record. Both cross the library boundary with the layouts fixed here.
#pragma once
#include <cstddef>
#include <cstdint>

namespace textor {

#pragma pack(push, 1)
// One item of an item list: "!n" in a text is replaced by item n. The value is a number or, in
// the 32-bit library, a pointer (types 0 and 7 to 12).
struct MessageItem {
  std::uint16_t type;
  std::uint32_t value;
};
#pragma pack(pop)
static_assert(sizeof(MessageItem) == 6, "an item is 6 bytes");
static_assert(offsetof(MessageItem, value) == 2, "the value follows the type");

enum MessageItemType : std::uint16_t {
  kItemText = 0,          // zero-ended text
  kItemLong = 1,          // signed 32-bit
  kItemShort = 2,         // signed 16-bit (low half)
  kItemULong = 3,         // unsigned 32-bit
  kItemUShort = 4,        // unsigned 16-bit
  kItemChar = 5,          // a character (low byte)
  kItemByte = 6,          // unsigned 8-bit
  kItemPointerFirst = 7,  // 7..12: pointer to a value of type 1..6
  kItemPointerLast = 12,
};

// What GetSystemPIDetails fills: the details of a handle, each text zero-ended.
struct SystemPIDetails {
  char name[50];
  char filePath[144];
  char detailsPath[144];
};
static_assert(sizeof(SystemPIDetails) == 338, "the details record is 338 bytes");
static_assert(offsetof(SystemPIDetails, filePath) == 50, "layout of the details record");
static_assert(offsetof(SystemPIDetails, detailsPath) == 194, "layout of the details record");

}  // namespace textor

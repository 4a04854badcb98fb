/*
 * Merges partial scan updates into a device record, and builds and compares the textual UUIDs by
 * which services and characteristics are matched.
 */
#include "ble.h"

#include <cstdio>

namespace ble {

void ApplyUpdate(DeviceInfo& info, const DeviceUpdate& update) {
  if (update.name) info.name = *update.name;
  if (update.address) info.address = *update.address;
  // This tests presence, not the flag's value, so a reported false also overwrites.
  if (update.isConnectable) info.isConnectable = update.isConnectable;
  if (update.isConnected) info.isConnected = update.isConnected;
}

std::string ShortUuid(uint16_t number) {
  char text[40];
  // 0x2B00 gives 00002b00 in front, 36 characters in all.
  std::snprintf(text, sizeof text, "0000%04x-0000-1000-8000-00805f9b34fb", number);
  return text;
}

bool SameUuid(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace ble

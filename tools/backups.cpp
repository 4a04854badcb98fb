/*
 * Picks the usable backups from a list of stored values, newest first, and turns a backup's name
 * into a readable time line. Both rely on the same fixed name length, with the time fields at set
 * offsets from the left.
 */
#include "tools/backups.h"

#include <algorithm>
#include <cstdio>

namespace vk::tools {

namespace {
constexpr size_t kBackupNameLength = 17;
}

std::vector<BackupEntry> UsableBackups(const std::vector<BackupValue>& values,
                                       const std::function<bool(const std::string& path)>& fileOpens) {
  std::vector<BackupEntry> usable;
  for (const BackupValue& v : values) {
    // The cheap tests come first, so fileOpens is called only for string values with a name of the
    // right length and a path.
    if (!v.isString || v.name.size() != kBackupNameLength || v.path.empty() || !fileOpens(v.path)) continue;
    usable.push_back({v.name, v.path});
  }
  // The names are fixed-width digit texts, so their byte order is their time order.
  std::sort(usable.begin(), usable.end(), [](const BackupEntry& a, const BackupEntry& b) { return a.name > b.name; });
  return usable;
}

// Stops at the first non-digit, so "7x" gives 7 and blanks give 0.
unsigned ParseDecimalField(const char* field, size_t width) {
  unsigned value = 0;
  for (size_t i = 0; i < width && field[i] >= '0' && field[i] <= '9'; ++i)
    value = value * 10 + static_cast<unsigned>(field[i] - '0');
  return value;
}

std::string BackupLine(const std::string& name) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string digits = name;
  // Padding a short name keeps the fixed offsets below inside the text; the missing fields then
  // read as 0.
  digits.resize(kBackupNameLength, ' ');
  const char* d = digits.c_str();
  const unsigned year = ParseDecimalField(d, 4), month = ParseDecimalField(d + 4, 2), day = ParseDecimalField(d + 6, 2),
                 hour = ParseDecimalField(d + 8, 2), minute = ParseDecimalField(d + 10, 2),
                 second = ParseDecimalField(d + 12, 2);
  const char* monthName = month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
  char line[64];
  std::snprintf(line, sizeof line, "%2u-%s-%04u  %2u:%02u:%02u", day, monthName, year, hour, minute, second);
  return line;
}

}  // namespace vk::tools

// The automatic backups the engine lists under "V3Backups": which values can be restored, their
// order and the lines the restore tool shows for them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vk::tools {

// One value of the registry key as read.
struct BackupValue {
  std::string name;  // 17 digits: year, month, day, hour, minute, second, milliseconds
  bool isString;
  std::string path;  // the backup file
};

// A backup that can be offered.
struct BackupEntry {
  std::string name;
  std::string path;
};

// The values the key holds; false when the key cannot be opened or read (then it counts as empty).
class BackupRegistry {
 public:
  virtual ~BackupRegistry() = default;
  virtual bool ReadValues(std::vector<BackupValue>* values) = 0;
};

// The usable backups, newest first: a string value with a 17-character name and a path to a
// file that opens (fileOpens).
std::vector<BackupEntry> UsableBackups(const std::vector<BackupValue>& values,
                                       const std::function<bool(const std::string& path)>& fileOpens);

// The value of the decimal digits at the start of a field of width characters (0 without any).
unsigned ParseDecimalField(const char* field, size_t width);

// The list line of a backup name: "%2u-%s-%04u  %2u:%02u:%02u" (day, month, year, hour, minute,
// second), "???" for a month outside 1..12.
std::string BackupLine(const std::string& name);

}  // namespace vk::tools

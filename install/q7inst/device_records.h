// The device information records handed to the installer's entry point (and kept in a file the
// launcher may be given): per record an index, a length in bytes, a reserved word and UTF-16LE
// text; a single -1 ends the sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace q7 {

// The [Device] key of each index 0..8.
const char* DeviceValueName(int index);
constexpr int kDeviceValueCount = 9;
constexpr int32_t kRecordsEnd = -1;
// No value is longer than this (the work file's values are read into 1024 characters).
constexpr int32_t kMostRecordBytes = 64 * 1024;

using DeviceValues = std::map<int, std::u16string>;

// Reads the records within size bytes: indexes outside 0..8 are stepped over; the reading stops
// at the end marker, at a negative or too large length, and at a record that does not fit. Gives
// the number of bytes that made whole records (the end marker included when it was found).
size_t ReadRecords(const uint8_t* data, size_t size, DeviceValues* values, bool* ended = nullptr);

// Writes one record per value in index order and the end marker. With a buffer that is too small
// (or none) nothing is written. Gives the size the records need.
size_t WriteRecords(const DeviceValues& values, uint8_t* buffer, size_t size);

}  // namespace q7

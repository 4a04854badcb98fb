// "rovazovez.dat": one target's gun-motion messages for reading outside the program. One JSON
// array in UTF-8 with a byte-order mark and no line breaks:
//
//   [{"align":{"gx":0.01,"gy":-0.02,"gz":0}},["gm",{...}],...,{"launch":true},...,
//    {"shot":{"t":0.8,"x":1.5,"y":0.25,"z":-2,"hit":1}}]
//
// The align object holds the gyro bias, then come the message log's entries as received (the hub's
// compact JSON texts and the launch marker), then one object for each shot with a shot record.
// Numbers are "%g" in the C locale whatever the process's locale; a bias or shot value that is not
// finite has no JSON form and is written null.
//
// Portable: the file goes through FileSystem.
#pragma once
#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/text_list.h"
#include "gunmotion/rovazovez_recording.h"

constexpr const wchar_t* kRovAzovezExportName = L"rovazovez.dat";
// At most this many shot objects (the shots a recording marks).
constexpr int kRovAzovezExportShots = 10;

// The file's bytes.
std::string RovAzovezExportBytes(double gx, double gy, double gz, const CTextList& log,
                                 const std::vector<RovAzovezShotRecord>& shots);

// Replaces the file at path with the export. Nothing is written when the log is empty; false
// then, and when the file cannot be written (nothing is reported).
bool WriteRovAzovezExport(const CString& path, double gx, double gy, double gz, const CTextList& log,
                          const std::vector<RovAzovezShotRecord>& shots, FileSystem& files);

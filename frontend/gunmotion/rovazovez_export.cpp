/*
 * Builds the whole export in memory and hands it to the file system in one call. The byte builder
 * appends the bias object, the log entries and the shot objects in that order, formatting
 * floating-point values without the locale, and the writer turns away an empty log before any of
 * this happens.
 */
#include "gunmotion/rovazovez_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/utf.h"

namespace {

// "%g" as the C locale writes it: to_chars does not look at the locale.
void AppendG(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  // Six significant digits: 0.0123456789 becomes 0.0123457. The longest results, such as
  // -1.23457e-308, take 13 characters, so the buffer cannot run out and the error code is not
  // looked at.
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  out.append(buffer, r.ptr);
}

}  // namespace

std::string RovAzovezExportBytes(double gx, double gy, double gz, const CTextList& log,
                                 const std::vector<RovAzovezShotRecord>& shots) {
  std::string out = "\xEF\xBB\xBF[";
  out += "{\"align\":{\"gx\":";
  AppendG(out, gx);
  out += ",\"gy\":";
  AppendG(out, gy);
  out += ",\"gz\":";
  AppendG(out, gz);
  out += "}}";
  // Entries go in unquoted, so each must be a JSON value by itself. The align object always
  // precedes them, which is why the comma comes first.
  for (const CString& entry : log.items) {
    out += ',';
    out += vk::Utf8(entry.View());
  }
  // With 12 shots only the first 10 are written; a shorter list is written whole.
  const size_t count = std::min(shots.size(), static_cast<size_t>(kRovAzovezExportShots));
  for (size_t i = 0; i < count; ++i) {
    const RovAzovezShotRecord& shot = shots[i];
    out += ",{\"shot\":{\"t\":";
    AppendG(out, shot.time);
    out += ",\"x\":";
    AppendG(out, shot.point[0]);
    out += ",\"y\":";
    AppendG(out, shot.point[1]);
    out += ",\"z\":";
    AppendG(out, shot.point[2]);
    out += ",\"hit\":";
    out += std::to_string(shot.hit);
    out += "}}";
  }
  out += ']';
  return out;
}

bool WriteRovAzovezExport(const CString& path, double gx, double gy, double gz, const CTextList& log,
                          const std::vector<RovAzovezShotRecord>& shots, FileSystem& files) {
  if (log.GetCount() == 0) return false;
  return files.WriteAll(path, RovAzovezExportBytes(gx, gy, gz, log, shots)) == 0;
}

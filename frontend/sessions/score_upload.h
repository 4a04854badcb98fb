// ScoreUpload: the fields of a score upload as a JSON object, and their post to the score
// service (path "/uploadscore" on the host of the setting WebServicesHost) as the form field
// "data": UTF-8, percent-encoded, over HTTPS.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

class CJsonNode;
class CJsonRoot;
class SessionFrame;
class WebHostSettings;
struct GunValues;
struct ShooterValues;

inline constexpr wchar_t kScoreUploadPath[] = L"/uploadscore";

class ScoreUpload {
 public:
  // "serial_number", "layout", "score" and, when scoreString is given, "scorestring".
  static void AddScore(CJsonNode* object, std::uint32_t serialNumber, const CString& layout, int score,
                       const wchar_t* scoreString);
  // "gun": {"barrels": [{"muzzle_velocity": v1}, {"muzzle_velocity": v2}]}; nothing without a gun.
  static void AddGun(CJsonNode* object, const GunValues* gun);
  // "shooter": {"name": ...}; nothing without a shooter.
  static void AddShooter(CJsonNode* object, const ShooterValues* shooter);
  // A session's upload: the score fields of the frame, then its gun and shooter when current.
  static void BuildSessionUpload(SessionFrame& frame, CJsonRoot& json);

#if defined(_WIN32)
  // Posts the JSON text as the form field "data" over HTTPS: 0 when the service took it, -1
  // without a connection, else the reply's status (-2 when none came).
  static int Send(const wchar_t* host, const wchar_t* path, const CJsonRoot& root);
  // Send to the score service of the settings; -3 when the host setting is not a host.
  static int SendToScoreService(const WebHostSettings& hosts, const CJsonRoot& root);
#endif
};

// Host names of our web services: settings of "velkora.ini", never written into code paths.
//
//   CString host;
//   if (!ResolveWebHost(settings, kLayoutShareHostKey, &host)) -> report: host is the bad text
//   ... post to host ...
//
// Each value is "host" or "host:port" (ParseWebHost); an empty value means the key's default.
// A value that is not a valid host is refused, never replaced: the request is not made.
// Callers take the settings as a WebHostSettings so that tests give their own hosts;
// AppDataWebHosts answers from the configuration object.
#pragma once
#include "platform/core/cstring.h"

class CAppData;

inline constexpr wchar_t kOnlineScorecardsHostKey[] = L"OnlineScorecardsHost";
inline constexpr wchar_t kLayoutShareHostKey[] = L"LayoutShareHost";
inline constexpr wchar_t kWebServicesHostKey[] = L"WebServicesHost";

inline constexpr wchar_t kScorecardsHostDefault[] = L"scorecards.velkora.example";
inline constexpr wchar_t kLayoutShareHostDefault[] = L"layouts.velkora.example";
inline constexpr wchar_t kWebServicesHostDefault[] = L"services.velkora.example";

class WebHostSettings {
 public:
  virtual ~WebHostSettings() = default;
  // The setting's text as stored (empty: the default); empty for an unknown key.
  virtual CString GetHostSetting(const wchar_t* key) const = 0;
};

// The three settings of a configuration object (which must outlive this one).
class AppDataWebHosts : public WebHostSettings {
 public:
  explicit AppDataWebHosts(const CAppData& data) : m_data(data) {}
  CString GetHostSetting(const wchar_t* key) const override;

 private:
  const CAppData& m_data;
};

// The default of a key; empty for an unknown key.
CString DefaultWebHost(const wchar_t* key);

// The host of the key's service: the setting, or the default when it is empty (blanks around
// it are not part of it). False when the text is not a valid host; *host then holds the text
// as found, for the report.
bool ResolveWebHost(const WebHostSettings& settings, const wchar_t* key, CString* host);

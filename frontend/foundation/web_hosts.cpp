/*
 * Resolves a service key to its host through one table, whose rows tie a key to its default and to
 * the CAppData member that holds the setting. ResolveWebHost trims the stored text, takes the
 * default when nothing is left, and lets ParseWebHost judge the outcome.
 */
#include "foundation/web_hosts.h"

#include "foundation/app_data.h"
#include "foundation/web_text.h"

namespace {

struct HostKey {
  const wchar_t* key;
  const wchar_t* defaultHost;
  CString CAppData::*field;
};

const HostKey kHostKeys[] = {
    {kOnlineScorecardsHostKey, kScorecardsHostDefault, &CAppData::OnlineScorecardsHost},
    {kLayoutShareHostKey, kLayoutShareHostDefault, &CAppData::LayoutShareHost},
    {kWebServicesHostKey, kWebServicesHostDefault, &CAppData::WebServicesHost},
};

const HostKey* FindKey(const wchar_t* key) {
  for (const HostKey& k : kHostKeys)
    if (key && CString(key).CompareNoCase(k.key) == 0) return &k;
  return nullptr;
}

}  // namespace

CString AppDataWebHosts::GetHostSetting(const wchar_t* key) const {
  const HostKey* k = FindKey(key);
  return k ? m_data.*(k->field) : CString();
}

CString DefaultWebHost(const wchar_t* key) {
  const HostKey* k = FindKey(key);
  return k ? CString(k->defaultHost) : CString();
}

bool ResolveWebHost(const WebHostSettings& settings, const wchar_t* key, CString* host) {
  CString text = settings.GetHostSetting(key);
  text.Trim();
  // An unknown key has no default either, so the text stays empty and ParseWebHost refuses it.
  if (text.IsEmpty()) text = DefaultWebHost(key);
  if (host) *host = text;
  return ParseWebHost(text.View(), nullptr);
}

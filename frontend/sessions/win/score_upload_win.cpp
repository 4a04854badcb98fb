// The score upload's post: the JSON text as the form field "data" over the web client's
// verified HTTPS.
#include "common/json/json.h"
#include "foundation/web_hosts.h"
#include "foundation/win/web_client.h"
#include "sessions/score_upload.h"

int ScoreUpload::Send(const wchar_t* host, const wchar_t* path, const CJsonRoot& root) {
  CHttpFormPost form;
  form.AddField(L"data", root.ToText());
  if (form.Post(host, path, kWebPostHttps) < 0) {
    return -1;
  }
  if (form.Succeeded()) {
    return 0;
  }
  return form.GetStatus() != 0 ? form.GetStatus() : -2;
}

int ScoreUpload::SendToScoreService(const WebHostSettings& hosts, const CJsonRoot& root) {
  CString host;
  if (!ResolveWebHost(hosts, kWebServicesHostKey, &host)) {
    return -3;
  }
  return Send(host, kScoreUploadPath, root);
}

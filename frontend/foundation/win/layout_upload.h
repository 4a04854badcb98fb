// Sharing the open layout: its file is posted over HTTPS to our layout-sharing service
// (the host is the setting LayoutShareHost), which answers with a token; the share page of
// that token then opens in the user's web browser.
//
//   CLayoutUpload upload;                  // on the stack, for one upload
//   upload.ReadSimulatorSerial(engine);    // null (no engine binding) or no unit: serial 0
//   switch (upload.Upload(layoutPath, m_hWnd)) {
//   case kLayoutUploadNoInternet: RootMessageSection.ShowMessageBox(m_hWnd, 622, 1, MB_ICONEXCLAMATION); break;
//   case kLayoutUploadFailed:     break;   // already shown to the user
//   case kLayoutUploadShared:     break;
//   }
//
// Every other failure (an unreadable file, a host setting that is not a host, a service that
// cannot be reached or refuses the layout, a reply that is not a token, a browser that does
// not start) is shown here in a box of the "LayoutShare" section, and no page opens. The token
// must be 1 to 128 characters of [A-Za-z0-9_-]; it goes into the link percent-encoded, and the
// link is handed to the shell whole, as the document to open, never as a command line.
#pragma once
#include <windows.h>

#include "foundation/simulator_serial_source.h"
#include "foundation/web_hosts.h"
#include "platform/core/cstring.h"

// Opens a web address in the user's browser.
class SharePageOpener {
 public:
  virtual ~SharePageOpener() = default;
  // False (with the system's error) when the page could not be opened.
  virtual bool OpenWebPage(HWND owner, const CString& address, DWORD* error) = 0;
};

// The shell (ShellExecuteW with the address as the document). It opens only "https://"
// addresses without blanks, quotes or control characters, so it can never start a program.
SharePageOpener& SystemSharePageOpener();
// Tests observe the pages opened through their own opener; null: the system's again.
void SetSharePageOpener(SharePageOpener* opener);

enum LayoutUploadResult {
  kLayoutUploadNoInternet = -1,  // no internet session: the caller shows root message 622
  kLayoutUploadShared = 0,       // posted, and the share page opened
  kLayoutUploadFailed = 1,       // shown to the user here; no page opened
};

class CLayoutUpload {
 public:
  CLayoutUpload();
  ~CLayoutUpload();
  CLayoutUpload(const CLayoutUpload&) = delete;
  CLayoutUpload& operator=(const CLayoutUpload&) = delete;

  // The serial of the connected unit; 0 without an engine binding or a unit. Returns 0.
  int ReadSimulatorSerial(SimulatorSerialSource* engine);
  // Posts the layout file and opens its share page (a LayoutUploadResult).
  int Upload(const wchar_t* layoutPath, HWND owner = nullptr);

  int GetSerial() const { return m_serial; }
  // The sharer's address, sent when there is no serial.
  void SetEmail(const CString& email) { m_email = email; }
  // The hosts to use (the object must outlive this one); the default is TheAppData's.
  void SetHostSettings(const WebHostSettings& settings) { m_hosts = &settings; }

 private:
  int m_serial = 0;
  CString m_email;
  AppDataWebHosts m_appHosts;
  const WebHostSettings* m_hosts;

  int Report(HWND owner, unsigned message, const CString& item1 = CString(), const CString& item2 = CString());
};

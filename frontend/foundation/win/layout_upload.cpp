/*
 * Sends a layout file to the sharing service and opens the page it answers with. Upload resolves
 * the host, reads the file, posts the form, checks the returned token and hands the link to the
 * page opener, stopping at the first step that fails. Most failures pass through Report, which
 * shows a message and supplies the return value. ReadSimulatorSerial must run before Upload for
 * the serial number to be sent.
 */
#include "foundation/win/layout_upload.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/app_data.h"
#include "foundation/web_text.h"
#include "foundation/win/message_section.h"
#include "foundation/win/web_client.h"
#include "platform/ui_seam.h"

namespace {

// Messages of the "LayoutShare" section.
enum LayoutShareMessage : unsigned {
  kShareCaption = 1,
  kShareFileUnreadable = 2,      // !1 the file
  kShareServiceUnreachable = 3,  // !1 the system's error number
  kShareRefused = 4,             // !1 the status
  kShareNoToken = 5,
  kShareBadHost = 6,        // !1 the setting's text
  kSharePageNotOpened = 7,  // !1 the link, !2 the system's error number
};

// Layout files are small; a file beyond this is not one.
constexpr long kMaxLayoutBytes = 16 * 1024 * 1024;

class ShellPageOpener : public SharePageOpener {
 public:
  bool OpenWebPage(HWND owner, const CString& address, DWORD* error) override {
    if (!IsOpenableAddress(address)) {
      if (error) *error = ERROR_INVALID_PARAMETER;
      return false;
    }
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", address, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32; lower values are error codes, such as 2
    // for a file not found.
    if (error) *error = result > 32 ? 0 : static_cast<DWORD>(result);
    return result > 32;
  }

 private:
  // The shell's open verb also starts programs and documents, so only an https address with
  // something after the scheme gets through. Blanks, control characters, quotes, angle brackets,
  // backslashes and non-ASCII characters are refused.
  static bool IsOpenableAddress(const CString& address) {
    if (address.Left(8) != L"https://" || address.GetLength() <= 8) return false;
    for (int i = 0; i < address.GetLength(); ++i) {
      const wchar_t c = address[i];
      if (c <= L' ' || c >= 0x7F || c == L'"' || c == L'\'' || c == L'<' || c == L'>' || c == L'\\') return false;
    }
    return true;
  }
};

// Null selects the system's opener. The pointer is not owned, so a replacement must live until it
// is taken out again.
SharePageOpener* g_opener = nullptr;

// The file's bytes up to its first zero byte; false when it cannot be read.
bool ReadLayoutBytes(const wchar_t* path, std::string& bytes) {
  FILE* f = path ? _wfopen(path, L"rb") : nullptr;
  if (!f) return false;
  bytes.clear();
  char buffer[16384];
  bool ok = true;
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    bytes.append(buffer, n);
    // Checked after each block, so a huge file is not read to its end. Exactly 16777216 bytes
    // still pass; one more fails.
    if (bytes.size() > static_cast<size_t>(kMaxLayoutBytes)) {
      ok = false;
      break;
    }
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  // The size limit has already been applied to the whole file, including what is cut off here.
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return ok;
}

CString FileNameOf(const wchar_t* path) {
  const CString p = path;
  int cut = -1;
  for (int i = 0; i < p.GetLength(); ++i)
    if (p[i] == L'\\' || p[i] == L'/') cut = i;
  // Without a separator cut stays -1 and the whole text is returned; for "C:\a\b.txt" it is 4 and
  // "b.txt" remains.
  return p.Mid(cut + 1);
}

CString Number(unsigned long n) {
  CString s;
  s.Format(L"%lu", n);
  return s;
}

}  // namespace

SharePageOpener& SystemSharePageOpener() {
  static ShellPageOpener opener;
  return opener;
}

void SetSharePageOpener(SharePageOpener* opener) { g_opener = opener; }

CLayoutUpload::CLayoutUpload() : m_appHosts(TheAppData), m_hosts(&m_appHosts) {}

CLayoutUpload::~CLayoutUpload() = default;

int CLayoutUpload::ReadSimulatorSerial(SimulatorSerialSource* engine) {
  int serial = 0;
  // Zero stands for no serial number, whether the engine is missing or gives none; Upload then
  // turns to the e-mail address.
  m_serial = engine && engine->GetUnitSerialNumber(&serial) ? serial : 0;
  return 0;
}

// Returns the failure code so that Upload can show the message and leave in one statement.
int CLayoutUpload::Report(HWND owner, unsigned message, const CString& item1, const CString& item2) {
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, L"LayoutShare");
  texts.SetStringItem(1, item1);
  texts.SetStringItem(2, item2);
  const CString text = texts.GetTextWithItems(message);
  vk::ui::ShowMessageBoxW(owner, text, texts.GetText(kShareCaption), MB_OK | MB_ICONEXCLAMATION);
  return kLayoutUploadFailed;
}

int CLayoutUpload::Upload(const wchar_t* layoutPath, HWND owner) {
  CString host;
  if (!ResolveWebHost(*m_hosts, kLayoutShareHostKey, &host)) return Report(owner, kShareBadHost, host);
  std::string bytes;
  // Reading also fails for a null path, so the path is not null from here on.
  if (!ReadLayoutBytes(layoutPath, bytes)) return Report(owner, kShareFileUnreadable, layoutPath ? layoutPath : L"");

  CHttpFormPost form;
  // The serial number takes precedence over the e-mail address; with neither, no identifying field
  // is added.
  if (m_serial != 0)
    form.AddUnsignedField(L"serial", static_cast<unsigned>(m_serial));
  else if (!m_email.IsEmpty())
    form.AddField(L"email", m_email);
  form.AddIntField(L"c", std::rand());
  form.AddField(L"filename", FileNameOf(layoutPath));
  // The file's bytes are decoded by the calling thread's ANSI code page.
  form.AddField(L"layout", TextFromCodePage(bytes, CP_THREAD_ACP));
  // A negative result ends the upload with its own code and without a message from here.
  if (form.Post(host, L"/layoutupload", kWebPostHttps) < 0) return kLayoutUploadNoInternet;

  if (!form.Succeeded()) {
    // Status 0 means no HTTP answer arrived, so the system's error number is shown instead of a
    // status.
    if (form.GetStatus() == 0) return Report(owner, kShareServiceUnreachable, Number(form.GetLastError()));
    return Report(owner, kShareRefused, Number(static_cast<unsigned long>(form.GetStatus())));
  }
  const CString token = TrimShareToken(form.GetResponseText());
  // A successful status alone is not enough: the answer must have the form of a token before a
  // link is built from it.
  if (!IsShareToken(token.View())) return Report(owner, kShareNoToken);

  const CString link = BuildShareLink(host, token);
  DWORD error = 0;
  SharePageOpener& opener = g_opener ? *g_opener : SystemSharePageOpener();
  if (!opener.OpenWebPage(owner, link, &error)) return Report(owner, kSharePageNotOpened, link, Number(error));
  return kLayoutUploadShared;
}

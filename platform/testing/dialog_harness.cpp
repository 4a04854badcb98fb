/*
 * Drives real Win32 dialogs from a test and records what they look like. The control helpers
 * change or read a control by its dialog id and send the notifications that a change made by
 * program does not raise. Pictures come by two routes: SaveScreenshot copies the window's area
 * from the screen, while SavePrintedScreenshot has the window and its children paint into memory.
 * SaveScreenshotWithViews builds on the first and trades request and answer files with an outside
 * composer until the views are in the picture. Both routes end in WritePng, with pixels as
 * 0xRRGGBB, top row first.
 */
#include "dialog_harness.h"

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/utf.h"

namespace vk::testing {

void PumpMessages() {
  MSG msg;
  // Bounded: a window that keeps posting to itself must not hang a test.
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    // PeekMessageW has already taken the quit message off the queue, so it is posted again for the
    // message loop further out, which would otherwise never end.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The reported length can exceed the real one, so the text is cut to the count actually copied. A
// control that does not exist gives an empty text.
std::wstring GetText(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  int n = GetWindowTextLengthW(c);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(c, &s[0], n + 1);
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return s;
}

// Returns the text read back from the control, so a change the dialog makes while handling the new
// text shows in the result.
std::wstring SetText(HWND dialog, int id, const std::wstring& text) {
  SetDlgItemTextW(dialog, id, text.c_str());
  return GetText(dialog, id);
}

// Imitates the message a control sends its parent: id in the low word, code in the high word, the
// control's handle in lParam. The dialog's handler has finished when this returns.
void Notify(HWND dialog, int id, int code) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Carries the bare NMHDR, so it suits only codes whose handler reads nothing beyond that header.
// The header may live on the stack because SendMessageW waits for the handler.
LRESULT NotifyHeader(HWND dialog, int id, int code) {
  NMHDR h{GetDlgItem(dialog, id), static_cast<UINT_PTR>(id), static_cast<UINT>(code)};
  return SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&h));
}

// Returns the id whether or not the click went through. IsWindowVisible also looks at the parents,
// so in a hidden dialog no button is clicked.
int Click(HWND dialog, int id) {
  // A user cannot click a disabled or hidden button.
  HWND b = GetDlgItem(dialog, id);
  if (IsWindowEnabled(b) && IsWindowVisible(b)) SendMessageW(b, BM_CLICK, 0, 0);
  return id;
}

// CB_SETCURSEL does not tell the parent, so the notification a user's choice would cause is sent
// by hand.
void SelectComboIndex(HWND dialog, int id, int index) {
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Notify(dialog, id, CBN_SELCHANGE);
}

// Lists the entries in order, each ended by a bar and the selected one led by a star: A, B, C with
// B selected gives "A|*B|C|".
std::string ComboEntries(HWND dialog, int id) {
  std::string out;
  const int count = static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
  const int selected = static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text(
        static_cast<size_t>(SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, L'\0');
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
    // CB_GETLBTEXTLEN may report more than the text needs, and the buffer has one more for the
    // zero; both are cut off here.
    text.resize(wcslen(text.c_str()));
    out += (i == selected ? "*" : "") + vk::Utf8(text) + "|";
  }
  return out;
}

// As with the combo box, LB_SETCURSEL raises no notification itself. It works on single-selection
// lists only.
void SelectListIndex(HWND dialog, int id, int index) {
  SendDlgItemMessageW(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Notify(dialog, id, LBN_SELCHANGE);
}

bool IsEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool IsVisible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

namespace {

// The part of the window on the screen: a maximised window reaches beyond its edges, and a copy
// from beyond them fails as a whole under Wine (the picture stays black).
bool ShotRect(HWND window, RECT* r) {
  if (!GetWindowRect(window, r)) return false;
  // The virtual screen spans all monitors, so its left and top can be negative. On a single
  // 1920-wide screen, a window from -8 to 1928 is cut to 0 to 1920.
  const RECT screenRect = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                           GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                           GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // An empty intersection counts as failure: the window lies wholly off the screen.
  return IntersectRect(r, r, &screenRect) != FALSE;
}

// Converts with the ANSI code page, the one fopen uses by default, so the wide file calls reach
// the same file as the narrow ones. The returned count includes the ending zero, hence the minus
// one.
std::wstring Widened(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n) - 1 : 0);
  return wide;
}

// A file that cannot be opened reads as empty, which lets ComposeViews poll for an answer that
// does not exist yet.
std::string FileText(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return text;
  char block[512];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
  std::fclose(f);
  return text;
}

}  // namespace

unsigned PixelRgb(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  // A COLORREF keeps red in its lowest byte, so the channels are put in the 0xRRGGBB order used by
  // the other pixel functions here.
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

bool SaveScreenshot(HWND window, const std::string& path) {
  // Repaints the window and its children before returning; the pump then handles whatever that
  // painting posted, so the copy below shows the current state.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();
  RECT r;
  if (!ShotRect(window, &r)) return false;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bmp && bits) {
    HGDIOBJ old = SelectObject(mem, bmp);
    ok = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
    // GDI may batch its drawing; without the flush the bits could be read before the copy has
    // reached them.
    GdiFlush();
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(mem, old);
    if (ok) ok = WritePng(path, w, h, static_cast<const unsigned*>(bits));
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

namespace {

// The window's client painted into a bitmap of its own, then copied to (x, y) of the target:
// not every control's painting follows a device context's moved origin.
void PrintInto(HDC target, HWND window, POINT at) {
  RECT client{};
  GetClientRect(window, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // What lies beneath first: a control that paints only part of itself (a group box) shows it.
  BitBlt(memory, 0, 0, client.right, client.bottom, target, at.x, at.y, SRCCOPY);
  // Straight to the client's painting: not every control's default WM_PRINT reaches it.
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  // The children from the bottom of the order up, each at its place in the window's client.
  for (HWND child = GetWindow(GetWindow(window, GW_CHILD), GW_HWNDLAST); child != nullptr;
       child = GetWindow(child, GW_HWNDPREV)) {
    // A hidden child is skipped together with everything inside it.
    if (!IsWindowVisible(child)) continue;
    RECT r{};
    GetClientRect(child, &r);
    // The child's client area, not its whole window, is placed in the parent's coordinates, so
    // borders and scroll bars outside it are not painted.
    MapWindowPoints(child, window, reinterpret_cast<POINT*>(&r), 2);
    PrintInto(memory, child, POINT{r.left, r.top});
  }
  // Copied back before the parent goes on to its next child, so a sibling higher in the order
  // finds this one beneath it.
  BitBlt(target, at.x, at.y, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace

// Runs paint on a white memory bitmap and copies out the result. When the bitmap cannot be made,
// paint is not called, pixels stays as it was and the result is false.
bool PaintedPixels(int width, int height, const std::function<void(HDC)>& paint, std::vector<unsigned>* pixels) {
  HDC mem = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bmp && bits) {
    HGDIOBJ old = SelectObject(mem, bmp);
    PatBlt(mem, 0, 0, width, height, WHITENESS);
    paint(mem);
    GdiFlush();
    SelectObject(mem, old);
    const auto* p = static_cast<const unsigned*>(bits);
    pixels->assign(p, p + static_cast<size_t>(width) * height);
    // The fourth byte of a 32-bit BI_RGB pixel carries no colour and GDI may leave anything there;
    // clearing it lets callers compare with plain 0xRRGGBB values.
    for (unsigned& c : *pixels) c &= 0xFFFFFF;
    ok = true;
  }
  if (bmp) DeleteObject(bmp);
  DeleteDC(mem);
  return ok;
}

// Needs no place on the screen, as the window paints into memory. Either output pointer may be
// null; both are filled even if writing the PNG fails. The pixel at (x, y) is at index y * width +
// x.
bool SavePrintedScreenshot(HWND window, const std::string& path, std::vector<unsigned>* pixels, int* width) {
  RECT client{};
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
  const int w = client.right, h = client.bottom;
  std::vector<unsigned> rgb;
  if (!PaintedPixels(
          w, h,
          [&](HDC mem) {
            PrintInto(mem, window, POINT{0, 0});
          },
          &rgb))
    return false;
  const bool ok = WritePng(path, w, h, rgb.data());
  if (pixels) *pixels = std::move(rgb);
  if (width) *width = w;
  return ok;
}

// EnumChildWindows also visits children of children, so views nested at any depth are found. The
// areas returned are in screen coordinates.
std::vector<ChildArea> VisibleChildrenOfClass(HWND window, const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    std::vector<ChildArea> found;
  } search{className, {}};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM p) WINAPI -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[128] = L"";
        GetClassNameW(child, name, 128);
        RECT client;
        if (lstrcmpW(name, s->className) != 0 || !IsWindowVisible(child) || !GetClientRect(child, &client) ||
            IsRectEmpty(&client))
          return TRUE;
        MapWindowPoints(child, nullptr, reinterpret_cast<POINT*>(&client), 2);
        s->found.push_back(ChildArea{child, client});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

namespace {

// One request to the X side's composer for the views of a screenshot just saved; its answer, or
// what failed.
std::string ComposeViews(HWND window, const wchar_t* viewClass, const RECT& shot, const std::string& path, DWORD start,
                         DWORD timeoutMs) {
  const std::string request = path + ".views", answer = path + ".composed";
  // An answer left by an earlier request must go before the new request appears, or the loop below
  // would take it for this one's.
  DeleteFileW(Widened(answer).c_str());
  const std::vector<ChildArea> views = VisibleChildrenOfClass(window, viewClass);
  if (views.empty()) return "ok";
  // Written whole, then renamed: the composer never reads half a request. It names the composer
  // that started this program, where one did: another program's composer may watch the folder.
  std::string lines;
  char composer[32] = "";
  const DWORD named = GetEnvironmentVariableA("VK_COMPOSER", composer, sizeof composer);
  // GetEnvironmentVariableA returns 0 for an unset variable and the size needed when the buffer is
  // too small. Either way the composer line is left out.
  if (named > 0 && named < sizeof composer) lines = std::string("composer ") + composer + "\n";
  for (const ChildArea& v : views) {
    char line[96];
    // Positions are relative to the picture's corner: a view at (110, 70) on the screen, in a shot
    // starting at (100, 50), is written as 10 20 and its size.
    std::snprintf(line, sizeof line, "%ld %ld %ld %ld\n", v.client.left - shot.left, v.client.top - shot.top,
                  v.client.right - v.client.left, v.client.bottom - v.client.top);
    lines += line;
  }
  const std::string partial = request + ".part";
  FILE* f = std::fopen(partial.c_str(), "wb");
  const bool written = f && std::fwrite(lines.data(), 1, lines.size(), f) == lines.size();
  if (f) std::fclose(f);
  if (!written || !MoveFileExW(Widened(partial).c_str(), Widened(request).c_str(), MOVEFILE_REPLACE_EXISTING))
    return "the request " + request + " could not be written";
  std::string reply;
  // The ending newline marks a complete answer; a missing, empty or half-written file is read
  // again.
  while ((reply = FileText(answer)).empty() || reply.back() != '\n') {
    // The unsigned difference stays right when the tick count wraps. The caller's start is used,
    // so retries share one time limit.
    if (GetTickCount() - start > timeoutMs) {
      // Withdrawn, so that a composer starting later does not act on a request nobody waits for.
      DeleteFileW(Widened(request).c_str());
      return "no answer to " + request + " within " + std::to_string(timeoutMs / 1000) +
             " s: is the program run by scripts/compose-views.py?";
    }
    Sleep(50);
  }
  reply.pop_back();
  return reply;
}

}  // namespace

bool SaveScreenshotWithViews(HWND window, const wchar_t* viewClass, const std::string& path, std::string* problem,
                             DWORD timeoutMs) {
  std::string unused;
  std::string& why = problem ? *problem : unused;
  why.clear();
  if (!SaveScreenshot(window, path)) {
    why = "no screenshot of the window";
    return false;
  }
  RECT shot;
  if (!ShotRect(window, &shot)) {
    why = "the window is not on the screen";
    return false;
  }
  // A view that has not drawn into its picture yet (just made or resized: "blank"), or whose X
  // window Wine has not made or sized yet ("pending"), is asked to draw again.
  const DWORD start = GetTickCount();
  for (;;) {
    const std::string reply = ComposeViews(window, viewClass, shot, path, start, timeoutMs);
    if (reply == "ok") return true;
    // The lengths of these prefixes, 6 and 8, are the offsets used below to cut them off.
    const bool blank = reply.rfind("blank ", 0) == 0, pending = reply.rfind("pending ", 0) == 0;
    // Only these two replies are worth another try; any other ends the wait at once with the reply
    // as the reason.
    if ((!blank && !pending) || GetTickCount() - start > timeoutMs) {
      why = blank
                ? "the views at " + reply.substr(6) + " drew nothing within " + std::to_string(timeoutMs / 1000) + " s"
            : pending ? reply.substr(8) + " (within " + std::to_string(timeoutMs / 1000) + " s)"
                      : reply;
      return false;
    }
    if (pending) {
      // Painted now when this thread owns them; another process's views paint on their own.
      for (const ChildArea& v : VisibleChildrenOfClass(window, viewClass))
        RedrawWindow(v.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    Sleep(100);
    // The next request names the same file, so the picture is taken afresh first.
    if (!SaveScreenshot(window, path)) {
      why = "no screenshot of the window";
      return false;
    }
  }
}

namespace {

// CRC-32 one bit at a time, lowest bit first. Returns the running value without the final
// inversion, which Chunk applies.
unsigned Crc(const unsigned char* p, size_t n, unsigned crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial is
    // mixed in only when the bit shifted out is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

void Be32(std::vector<unsigned char>& out, unsigned v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// The length counts the data alone, but the checksum covers type and data, so start is taken after
// the length is written. The type must have four characters.
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  Be32(out, static_cast<unsigned>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out, Crc(&out[start], out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

std::string ReadFileBytes(const std::wstring& path) {
  std::string bytes;
  // Sharing for writing lets a file be read while another handle still has it open for writing. A
  // file that cannot be opened gives the same empty result as an empty one.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(f, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(f);
  return bytes;
}

// Needs width * height pixels; the top byte of each is ignored. The data is stored uncompressed,
// so no compression library is needed, at the price of larger files.
bool WritePng(const std::string& path, int width, int height, const unsigned* pixels) {
  std::vector<unsigned char> raw;  // filter byte 0, then RGB per pixel
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      unsigned p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
    }
  }
  std::vector<unsigned char> z{0x78, 0x01};  // zlib stream of stored blocks
  for (size_t pos = 0; pos < raw.size() || raw.empty();) {
    // A stored block's length field has 16 bits. A 200 by 150 picture has 150 * 601 = 90150 raw
    // bytes, split into blocks of 65535 and 24615.
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its complement, which a decoder checks.
    z.push_back(static_cast<unsigned char>(n));
    z.push_back(static_cast<unsigned char>(n >> 8));
    z.push_back(static_cast<unsigned char>(~n));
    z.push_back(static_cast<unsigned char>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
    if (last) break;
  }
  // Adler-32 over the raw bytes, without the block headers. Unlike the block lengths, it is
  // written high byte first.
  unsigned a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521u;
    b = (b + a) % 65521u;
  }
  Be32(z, (b << 16) | a);

  std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  Be32(ihdr, static_cast<unsigned>(width));
  Be32(ihdr, static_cast<unsigned>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose comes first in the test so the file is closed even after a short write, and a failure
  // to flush the last bytes also counts.
  return std::fclose(f) == 0 && ok;
}

}  // namespace vk::testing

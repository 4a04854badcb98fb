// CTargetPlateView: the rifle target on the computer's screen while rifle shooting runs: the ring
// face with the current group's shots, the score, the status time (red after a time ran out), a
// large countdown number and a caption line. Double-buffered with GDI+; the picture is the
// portable target_plate's draw steps.
//
//   plate.Create(splitter, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
//   plate.SetSession(session);                   // its current group is drawn
//   plate.SetStatus(L"12.3", false);             // repaints only the status strip
#pragma once
#include <windows.h>

#include "modes/target_plate.h"
#include "platform/win/window_impl.h"
#include "sessions/win/card_graphics.h"

class CRifleShootingSession;

class CTargetPlateView : public CWindowImpl<CTargetPlateView>, private StepFonts {
 public:
  DECLARE_WND_CLASS_EX(L"VkTargetPlateView", CS_HREDRAW | CS_VREDRAW, -1)

  CTargetPlateView() = default;
  ~CTargetPlateView() override;
  CTargetPlateView(const CTargetPlateView&) = delete;
  CTargetPlateView& operator=(const CTargetPlateView&) = delete;

  // The session whose current group and simulation are drawn; null for none. No repaint.
  void SetSession(CRifleShootingSession* session) { m_session = session; }
  CRifleShootingSession* Session() const { return m_session; }
  // The big number; -1 hides it and releases its font at once. The same number again (the
  // rifle tick gives it ten times a second) does not repaint.
  void SetCountdown(int number);
  void SetCaption(const wchar_t* text);
  // The status time, drawn followed by "s"; null empties it and keeps the flag.
  void SetStatus(const wchar_t* text, bool alarm);
  // Repaints the whole view without erasing.
  void Repaint();

  const TargetPlateTexts& Texts() const { return m_texts; }
  HFONT CountdownFont() const { return m_countdownFont; }

  BEGIN_MSG_MAP(CTargetPlateView)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  END_MSG_MAP()

 private:
  HFONT Get(int font) const override;
  void ReleaseFonts();
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrintClient(UINT, WPARAM, LPARAM, BOOL&);
  // Draws the part `dirty` of the picture onto dc (the client's coordinates).
  void PaintInto(HDC dc, const RECT& dirty);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);

  CRifleShootingSession* m_session = nullptr;
  TargetPlateTexts m_texts;
  HFONT m_countdownFont = nullptr;  // for m_countdownHeight, made on first use
  int m_countdownHeight = 0;
  HFONT m_scoreFont = nullptr;
  HFONT m_captionFont = nullptr;
};

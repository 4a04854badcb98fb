// The online score card on Windows: the main window's side of the card (its layout, counters,
// date, boxes and the upload dialog) and the maker the frame is built with.
//
//   WindowsOnlineScorecards cards(frame, app, [this] { return m_hWnd; });
//   FrameCore(..., cards);     // the first complete-layout session makes the card through it
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "results/online_scorecard.h"

class CAppData;
class SessionFrame;

class FrameScorecardHost : public ScorecardHost {
 public:
  // All three must outlive the host; owner gives the window the dialog runs on.
  FrameScorecardHost(SessionFrame& frame, CAppData& app, std::function<HWND()> owner)
      : m_frame(frame), m_app(app), m_owner(std::move(owner)) {}
  ScorecardLayout CurrentLayout() override;
  void GetCounters(int* hitTotal, int* clayTotal) override;
  ScorecardDate Today() override;
  void WarnAlreadyUploaded() override;
  ScorecardUploadResult RunUploadDialog(const ScorecardUploadRequest& request) override;
  int TestLogin(const CString& email, const CString& password) override;
  void OpenWebsite() override;

 private:
  SessionFrame& m_frame;
  CAppData& m_app;
  std::function<HWND()> m_owner;
};

class WindowsOnlineScorecards : public OnlineScorecardMaker {
 public:
  WindowsOnlineScorecards(SessionFrame& frame, CAppData& app, std::function<HWND()> owner)
      : m_host(frame, app, std::move(owner)) {}
  std::unique_ptr<OnlineScorecard> Make(CUserDetails* shooter) override {
    return std::make_unique<COnlineScorecard>(shooter, m_host);
  }

 private:
  FrameScorecardHost m_host;
};

// The subscription dialog (template 327) on a shooter's e-mail and mode; IDOK when confirmed.
INT_PTR RunScorecardSubscription(HWND owner, const CAppData& app, CString& email, int& mode);

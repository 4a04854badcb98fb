// COnlineScorecard: the card of a complete layout as the online score-card service takes it (a
// JSON document built from the session's shot log), and its upload through the upload dialog.
// The main window owns one; the complete-layout session binds it to the shooter, clears it at
// the start of a round, marks it complete at the end and uploads it.
//
//   COnlineScorecard card(shooter, host);          // host: the window side (ScorecardHost)
//   card.ResetFlags(); ... card.SetComplete(true);
//   card.UploadCard(log);                          // -1 cancelled, 0 otherwise
#pragma once
#include <memory>
#include <vector>

#include "platform/core/cstring.h"
#include "sessions/session_frame.h"

class CJsonNode;
class CJsonRoot;
class CShotLog;
class CUserDetails;
class CWorldDefinition;

// Kills, first-barrel kills, clays and points of a stand or target. score -1: the layout
// scores no points, and it is never added to.
struct ScoreTotals {
  int kills = 0;
  int firstKills = 0;
  int clays = 0;
  int score = 0;
  static ScoreTotals Fresh(bool scoresPoints) { return {0, 0, 0, scoresPoints ? 0 : -1}; }
};

// What the card reads of the layout.
struct ScorecardLayout {
  CString discipline;
  int options = 0;  // layout::DisciplineOption bits: by target 0x1, separate targets 0x2
  int standCount = 0;
  struct Target {
    int stand = 0;  // from 1
    bool pair = false;
  };
  std::vector<Target> targets;  // target n is targets[n - 1]
  int firstPoints = 1;          // of a first-barrel kill ("#SCORING"; 1 without the line)
  int secondPoints = 1;
  bool ScoresPoints() const { return firstPoints > 1; }
};
ScorecardLayout ScorecardLayoutOf(const CWorldDefinition& layout);

struct ScorecardDate {
  int day = 1, month = 1, year = 2000;
};

// The document: one object with "context", "discipline", "date", "rounds", "hit_total" and
// "clay_total" (hitTotal and clayTotal: the frame's score and clay counters).
void BuildScorecardJson(const ScorecardLayout& layout, const CShotLog& log, int hitTotal, int clayTotal,
                        const ScorecardDate& date, CJsonRoot& root);

// The upload dialog as the card runs it.
enum ScorecardPrompt : int {
  kPromptAutomatic = 201,  // mode 3: the round was shot, please send it
  kPromptPassword = 202,   // mode 1 without a remembered password
  kPromptManual = 207,
};
struct ScorecardUploadRequest {
  CString email, password, json;
  int prompt = kPromptManual;
  bool automatic = false;  // send at once with the password and close when done
};
struct ScorecardUploadResult {
  int endCode = 2;  // IDOK 1, IDCANCEL 2
  bool done = false;
  bool remember = false;
  CString password;  // as typed
};
// The upload modes ("OnlineScores").
enum ScorecardMode : int { kScorecardModeAsk = 0, kScorecardModeAutomatic = 1, kScorecardModePrompt = 3 };
// The dialog a mode runs (the password is the one remembered for this run).
ScorecardUploadRequest ChooseScorecardDialog(int mode, const CString& rememberedPassword);

// What the card needs of the main window.
class ScorecardHost {
 public:
  virtual ~ScorecardHost() = default;
  virtual ScorecardLayout CurrentLayout() = 0;
  // The session's score and clay counters.
  virtual void GetCounters(int* hitTotal, int* clayTotal) = 0;
  virtual ScorecardDate Today() = 0;
  // The warning that this card was sent already (root message 133).
  virtual void WarnAlreadyUploaded() = 0;
  virtual ScorecardUploadResult RunUploadDialog(const ScorecardUploadRequest& request) = 0;
  // The login test (ClassifyScorecardTestLogin's answers) and the service's web site.
  virtual int TestLogin(const CString& email, const CString& password) = 0;
  virtual void OpenWebsite() = 0;
};

class COnlineScorecard : public OnlineScorecard {
 public:
  // The host must outlive the card; the shooter is not owned.
  COnlineScorecard(CUserDetails* shooter, ScorecardHost& host) : m_shooter(shooter), m_host(host) {}

  void SetUser(CUserDetails* shooter) { m_shooter = shooter; }
  void SetCredentials(const CString& email, const CString& password) {
    m_email = email;
    m_password = password;
  }
  void ResetFlags() {
    m_complete = false;
    m_uploaded = false;
  }
  bool IsUploaded() const { return m_uploaded; }

  // -1 when the dialog was cancelled, 0 otherwise (also after the warning of a second upload).
  int UploadCard(const CShotLog& log);
  int TestLogin() { return m_host.TestLogin(m_email, m_password); }
  void OpenWebsite() { m_host.OpenWebsite(); }

  // One target (index from 0) into the stand object; the targets array, made on first use.
  static CJsonNode* AddTargetJson(const ScorecardLayout& layout, const CShotLog& log, CJsonNode* stand,
                                  CJsonNode* targets, int index, ScoreTotals& totals, int options);

  // OnlineScorecard
  void SetShooter(CUserDetails* shooter) override { SetUser(shooter); }
  CUserDetails* Shooter() const override { return m_shooter; }
  void Reset() override { ResetFlags(); }
  void SetComplete(bool complete) override { m_complete = complete; }
  bool IsComplete() const override { return m_complete; }
  void Upload(const CShotLog& log) override { UploadCard(log); }

 private:
  CUserDetails* m_shooter;
  CString m_email;  // of the login test
  CString m_password;
  bool m_complete = false;
  bool m_uploaded = false;
  ScorecardHost& m_host;
};

// Makes the main window's card (the window build gives its own at the frame's construction).
class OnlineScorecardMaker {
 public:
  virtual ~OnlineScorecardMaker() = default;
  // The card of the shooter; null when there is none to make.
  virtual std::unique_ptr<OnlineScorecard> Make(CUserDetails* shooter) = 0;
};

// CMainPage: the trigger app's one page, as a presenter. It drives the unit's connection sequence
// from the unit's states, shows what happens in three text lines, shows and edits the unit's
// settings, flashes "SHOT!" on a trigger pull and registers the unit with the hub once it is
// ready. It talks to its window through MainPageView and reaches the window's thread through
// PageDispatcher; every call on the unit is made on that thread.
//
// The page was designed as a XAML page on the core dispatcher; Quillset shows it in a Win32
// dialog (win/main_dlg.*) and posts its work as window messages.
#pragma once

#include "hub_link.h"
#include "trigger_unit.h"

#include <cstdint>
#include <functional>
#include <string>

namespace trigger {

enum PageControl : int {
  kStatusText,
  kShotText,
  kHintText,
  kConnectHubButton,
  kModeLabel,
  kMode0Radio,
  kMode2Radio,
  kMode4Radio,
  kCfg1LabelA,
  kCfg1LabelB,
  kCfg1Box,
  kCfg2LabelA,
  kCfg2LabelB,
  kCfg2Box,
  kAmLabel,
  kAmBox,
  kAw0Label,
  kAw0Box,
  kAw1Label,
  kAw1Box,
  kAw2Label,
  kAw2Box,
  kAdvancedButton,
  kVersionText,
  kUseUnitButton,  // "Use this unit": connects to a unit other than the one used before
  kPageControlCount,
};

class MainPageView {
 public:
  virtual ~MainPageView() = default;
  virtual void SetText(PageControl control, const std::string& text) = 0;
  virtual void Show(PageControl control, bool visible) = 0;
  virtual bool IsShown(PageControl control) = 0;
  virtual void SetChecked(PageControl control, bool checked) = 0;
};

// The window thread's queue: work given from any thread runs there, in order.
class PageDispatcher {
 public:
  virtual ~PageDispatcher() = default;
  virtual void Post(std::function<void()> work) = 0;
  virtual void PostAfter(uint32_t delayMs, std::function<void()> work) = 0;
};

// Where the address of the unit in use is kept from run to run.
class UnitMemory {
 public:
  virtual ~UnitMemory() = default;
  virtual std::string Load() = 0;
  virtual void Save(const std::string& address) = 0;
};

// What the page uses of its hub link (CRovAzovezConnection; tests give their own).
class PageHubLink {
 public:
  virtual ~PageHubLink() = default;
  virtual void Start(HubLinkOwner* page) = 0;
  virtual void StartConnectLoop() = 0;
  virtual void UnregisterSensor() = 0;
  virtual void SendAddSensor() = 0;
  virtual bool IsConnected() = 0;
  virtual void SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) = 0;
};

// The real link behind PageHubLink.
class PageHubLinkAdapter : public PageHubLink {
 public:
  explicit PageHubLinkAdapter(CRovAzovezConnection& link) : link_(link) {}
  void Start(HubLinkOwner* page) override { link_.Start(page); }
  void StartConnectLoop() override { link_.StartConnectLoop(); }
  void UnregisterSensor() override { link_.UnregisterSensor(); }
  void SendAddSensor() override { link_.Context().SendAddSensor(); }
  bool IsConnected() override { return link_.IsConnected(); }
  void SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) override {
    link_.SendSample(time, accX, accY, accZ, gyroX, gyroY, gyroZ);
  }

 private:
  CRovAzovezConnection& link_;
};

class CMainPage : public TriggerUnitOwner, public SampleSink, public HubLinkOwner {
 public:
  static constexpr uint32_t kShotMs = 150;
  static constexpr uint32_t kSearchAgainMs = 2000;

  CMainPage(CVelkoraTriggerUnit& unit, PageHubLink& hub, MainPageView& view, PageDispatcher& dispatcher,
            UnitMemory& memory, std::string localFolder);
  ~CMainPage() override;
  CMainPage(const CMainPage&) = delete;
  CMainPage& operator=(const CMainPage&) = delete;

  // Loaded and Unloaded.
  void StartTriggerUnit();
  void ReleaseTriggerUnit();

  // The window's events (window thread).
  void OnModeChecked(int mode);
  void OnBoxChanged(PageControl box, const std::string& text);
  void OnConnectHubClicked();
  void OnAdvancedClicked();
  void OnUseUnitClicked();

  void RegisterRovAzovez();
  void UpdateRovAzovezStatus();
  void ForwardSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ);

  bool IsConnectedFlag() const { return connected_; }
  bool IsRegistered() const { return registered_; }
  bool AreSettingsShown() const { return settingsShown_; }

  // A text box's decimal reading: leading white space and a sign allowed, reading stops at the
  // first other character, no digit reads 0 (saturating at the int range).
  static int ReadDecimal(const std::string& text);
  // "Trigger Unit Version 12.34.56" from the version reply.
  static std::string VersionLine(const std::string& version);

  // TriggerUnitOwner
  SampleSink* GetSampleSink() override { return this; }
  std::string LocalFolder() override { return localFolder_; }
  std::string RememberedUnitAddress() override;
  void RememberUnitAddress(const std::string& address) override;
  // SampleSink: the unit's samples go on to the hub link.
  void SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) override;
  // HubLinkOwner
  void OnHubConnected() override;
  void OnHubDisconnected() override;
  void ShowHubText(const std::string& text) override;
  CVelkoraTriggerUnit* GetTriggerUnit() override { return &unit_; }

 private:
  void OnTriggerUnitStatus(int state);
  void OnReceivedText();
  void SearchAgain(int state);
  void ShowSettings();
  void HideSettings();
  void ShowRovAzovezStatus();
  void ShowGroup(const PageControl* controls, size_t count, bool visible);

  CVelkoraTriggerUnit& unit_;
  PageHubLink& hub_;
  MainPageView& view_;
  PageDispatcher& dispatcher_;
  UnitMemory& memory_;
  std::string localFolder_;
  // The window thread's.
  bool connected_ = false;
  bool registered_ = false;
  bool settingsShown_ = false;
  std::string dots_;
};

}  // namespace trigger

/*
 * Drives the page from the trigger unit's states: each state raised is posted to the dispatcher,
 * and OnTriggerUnitStatus answers it by updating the view and starting the unit's next step, from
 * search through connection and subscription to the settings. Edits in the view go back through
 * the unit's setters and WriteSettings. The hub link's callbacks are posted in the same way, so
 * the flags connected_ and registered_ change on the dispatcher's side. The unit is registered
 * with the hub once both are ready, whichever comes last, and motion samples pass straight through
 * to the hub.
 */
#include "main_page.h"

#include <climits>
#include <iterator>
#include <utility>

namespace trigger {

namespace {

const PageControl kBasicGroup[] = {kModeLabel,  kMode0Radio, kMode2Radio, kMode4Radio, kCfg1LabelA,
                                   kCfg1LabelB, kCfg1Box,    kCfg2LabelA, kCfg2LabelB, kCfg2Box};
// Shown only by OnAdvancedClicked. ShowSettings takes kAw0Box as the sign for the whole group, so
// these are shown and hidden together.
const PageControl kAdvancedGroup[] = {kAmLabel, kAmBox, kAw0Label, kAw0Box, kAw1Label, kAw1Box, kAw2Label, kAw2Box};

// A fixed list, independent of the locale and defined for negative char values, which isspace is
// not.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

CMainPage::CMainPage(CVelkoraTriggerUnit& unit, PageHubLink& hub, MainPageView& view, PageDispatcher& dispatcher,
                     UnitMemory& memory, std::string localFolder)
    : unit_(unit),
      hub_(hub),
      view_(view),
      dispatcher_(dispatcher),
      memory_(memory),
      localFolder_(std::move(localFolder)) {}

// The handler holds this page's pointer, so the unit must let go of it before the page is gone.
CMainPage::~CMainPage() { unit_.SetStatusHandler(nullptr); }

void CMainPage::StartTriggerUnit() {
  // The state is taken at the raise: every text raise then takes exactly one text, however late
  // its work runs, so the unit's list of received texts cannot grow without end.
  unit_.SetStatusHandler([this](CVelkoraTriggerUnit&, CVelkoraTriggerEvent& event) {
    const int state = event.State();
    dispatcher_.Post([this, state] { OnTriggerUnitStatus(state); });
  });
  // Comes after the handler is set, so that no state raised by the search is missed.
  unit_.StartSearch(this);
  hub_.Start(this);
}

void CMainPage::ReleaseTriggerUnit() { unit_.CloseDevice(); }

// Only the state number was captured at the raise; the device and detail are read from the event
// now and may have changed or gone since. Each case starts one step, and that step's own state
// brings the next call.
void CMainPage::OnTriggerUnitStatus(int state) {
  CVelkoraTriggerEvent& event = unit_.StatusEvent();
  switch (state) {
    case kFound: {
      const std::optional<ble::DeviceInfo> device = event.Device();
      if (!device) return;  // closed since the raise
      // A different unit is not connected by itself: the search goes on, and OnUseUnitClicked
      // takes it if the user agrees.
      if (event.IsOtherUnit()) {
        view_.SetText(kStatusText, "Found " + device->name + " (not the unit used before)");
        view_.SetText(kHintText, "Power on the unit used before, or use this one.");
        view_.Show(kUseUnitButton, true);
        return;
      }
      // A property without a value counts as not true.
      const bool connectable = device->isConnectable.value_or(false) || device->isConnected.value_or(false);
      view_.Show(kUseUnitButton, false);
      // A unit that is not connectable yet leaves the search running, so a later report can still
      // lead to Connect.
      if (connectable) {
        view_.SetText(kStatusText, "Connecting to " + device->name + "...");
        unit_.StopSearch();
        unit_.Connect();
      } else {
        view_.SetText(kStatusText, "Found " + device->name);
      }
      view_.SetText(kHintText, "Please wait.");
      break;
    }
    case kDeviceOpened: {
      const std::optional<ble::DeviceInfo> device = event.Device();
      view_.SetText(kStatusText, "Finding services on " + (device ? device->name : std::string("???")) + "...");
      unit_.FindServices();
      break;
    }
    case kServiceFound:
      view_.SetText(kStatusText, "Found services: " + event.Detail());
      unit_.FindCharacteristics();
      break;
    case kCharacteristicsFound:
      view_.SetText(kStatusText, "Subscribing...");
      unit_.Subscribe();
      break;
    case kSubscribed:
      view_.SetText(kStatusText, "Reading settings.");
      dots_ = ".";
      unit_.RequestVersion();
      break;
    case kReady:
      view_.SetText(kStatusText, "Connected OK");
      // Ends the progress dots and lets ShowRovAzovezStatus write its hint, which it refuses to do
      // before this.
      connected_ = true;
      UpdateRovAzovezStatus();
      ShowSettings();
      RegisterRovAzovez();
      break;
    case kTextReceived:
      OnReceivedText();
      break;
    case kSearchCompleted:
    case kLost:
      SearchAgain(state);
      break;
    case kFailed:
      view_.SetText(kStatusText, "Retrying...");
      // Closes the device and searches again at once, whereas SearchAgain waits kSearchAgainMs
      // first.
      unit_.CloseDevice();
      unit_.StartSearch(this);
      break;
    default:
      break;
  }
}

// Takes one text per raise; there may be none left, and then nothing changes.
void CMainPage::OnReceivedText() {
  const std::optional<std::string> text = unit_.TakeReceivedText();
  if (!text || text->empty()) return;
  // A prefix test: whatever follows "~F" is ignored, and a text of one character simply does not
  // match.
  if (text->compare(0, 2, "~F") == 0) {
    view_.SetText(kShotText, "SHOT!");
    view_.Show(kShotText, true);
    view_.Show(kStatusText, false);
    dispatcher_.PostAfter(kShotMs, [this] {
      view_.Show(kShotText, false);
      view_.Show(kStatusText, true);
    });
    return;
  }
  // Until the settings are read each text adds a dot: dots_ starts as ".", so the first one shows
  // "Reading settings..".
  if (connected_) return;
  dots_ += ".";
  view_.SetText(kStatusText, "Reading settings" + dots_);
  view_.Show(kShotText, false);
  view_.Show(kStatusText, true);
}

// Serves both a search that ended without success and a lost unit; only the first needs the search
// stopped and the device closed here.
void CMainPage::SearchAgain(int state) {
  view_.Show(kShotText, false);
  view_.Show(kStatusText, true);
  view_.SetText(kStatusText, "Searching for trigger unit...");
  view_.SetText(kHintText, "Power off the trigger unit, wait 10 seconds and then power it on.");
  HideSettings();
  if (state == kSearchCompleted) {
    unit_.StopSearch();
    unit_.CloseDevice();
    view_.SetText(kStatusText, "Searching for trigger unit (again)...");
  }
  // The hub ends a client that removes a sensor it never added: only a registered unit is removed.
  if (registered_) hub_.UnregisterSensor();
  // Both flags are cleared only now, because the removal above depends on registered_.
  connected_ = false;
  registered_ = false;
  // Posted back to this thread, so the search never runs beside another call on the unit.
  dispatcher_.PostAfter(kSearchAgainMs, [this] { unit_.StartSearch(this); });
}

void CMainPage::ShowGroup(const PageControl* controls, size_t count, bool visible) {
  for (size_t i = 0; i < count; ++i) view_.Show(controls[i], visible);
}

// Hides the advanced group too, so the next ShowSettings offers the Advanced button again.
void CMainPage::HideSettings() {
  ShowGroup(kBasicGroup, std::size(kBasicGroup), false);
  ShowGroup(kAdvancedGroup, std::size(kAdvancedGroup), false);
  view_.Show(kAdvancedButton, false);
  view_.Show(kVersionText, false);
  view_.Show(kUseUnitButton, false);
}

// Reads blanks, one sign and then digits, and stops at the first other character: " -12ms" gives
// -12. Text without digits gives 0, so there is no error result.
int CMainPage::ReadDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Capping at INT_MAX + 1 keeps the product in range however many digits follow, and still
  // reaches both limits: "3000000000" ends as INT_MAX, and with a minus sign as INT_MIN.
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // saturates
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Uses the first word only, so blanks or a line end around the version do not show: "020104" gives
// "02.01.04".
std::string CMainPage::VersionLine(const std::string& version) {
  size_t start = 0;
  while (start < version.size() && IsBlank(version[start])) ++start;
  size_t end = start;
  while (end < version.size() && !IsBlank(version[end])) ++end;
  const std::string word = version.substr(start, end - start);
  if (word.size() < 4) {
    // Too short for the pairs: shown as it stands.
    return "Trigger Unit Version " + (word.empty() ? std::string("?") : word);
  }
  // A word of four or five characters leaves the last piece empty or short: "0201" gives "02.01."
  // and "02010" gives "02.01.0".
  auto piece = [&word](size_t at) { return at < word.size() ? word.substr(at, 2) : std::string(); };
  return "Trigger Unit Version " + piece(0) + "." + piece(2) + "." + piece(4);
}

void CMainPage::ShowSettings() {
  // While this is false OnModeChecked and OnBoxChanged return at once, so filling the controls
  // cannot write the values back to the unit.
  settingsShown_ = false;
  // Keeps bits 1 to 3 and drops bit 0: 0x05 gives 4. Values other than 2 and 4, such as 6, show as
  // mode 0.
  const int mode = unit_.Cfg0() & 14;
  view_.SetChecked(kMode0Radio, mode != 2 && mode != 4);
  view_.SetChecked(kMode2Radio, mode == 2);
  view_.SetChecked(kMode4Radio, mode == 4);
  view_.SetText(kCfg1Box, std::to_string(static_cast<unsigned>(unit_.Cfg1())));
  view_.SetText(kCfg2Box, std::to_string(static_cast<unsigned>(unit_.Cfg2())));
  view_.SetText(kAmBox, std::to_string(static_cast<unsigned>(unit_.Am())));
  view_.SetText(kAw0Box, std::to_string(static_cast<unsigned>(unit_.Aw0())));
  view_.SetText(kAw1Box, std::to_string(static_cast<unsigned>(unit_.Aw1())));
  view_.SetText(kAw2Box, std::to_string(static_cast<unsigned>(unit_.Aw2())));
  ShowGroup(kBasicGroup, std::size(kBasicGroup), true);
  // The button is offered only while the advanced boxes are hidden, so a refresh does not bring it
  // back beside them.
  if (!view_.IsShown(kAw0Box)) view_.Show(kAdvancedButton, true);
  view_.SetText(kVersionText, VersionLine(unit_.Version()));
  view_.Show(kVersionText, true);
  view_.Show(kUseUnitButton, false);
  settingsShown_ = true;
}

void CMainPage::OnModeChecked(int mode) {
  if (!settingsShown_) return;
  if (unit_.SetCfg0(mode)) unit_.WriteSettings();
}

void CMainPage::OnBoxChanged(PageControl box, const std::string& text) {
  if (!settingsShown_) return;
  // An emptied box reads as 0 and is offered to the setter like any number; settings are written
  // only if the setter returns true.
  const int value = ReadDecimal(text);
  bool taken = false;
  switch (box) {
    case kCfg1Box:
      taken = unit_.SetCfg1(value);
      break;
    case kCfg2Box:
      taken = unit_.SetCfg2(value);
      break;
    case kAmBox:
      taken = unit_.SetAm(value);
      break;
    case kAw0Box:
      taken = unit_.SetAw(0, value);
      break;
    case kAw1Box:
      taken = unit_.SetAw(1, value);
      break;
    case kAw2Box:
      taken = unit_.SetAw(2, value);
      break;
    default:
      break;
  }
  if (taken) unit_.WriteSettings();
}

void CMainPage::OnConnectHubClicked() { hub_.StartConnectLoop(); }

void CMainPage::OnAdvancedClicked() {
  view_.Show(kAdvancedButton, false);
  ShowGroup(kAdvancedGroup, std::size(kAdvancedGroup), true);
  unit_.SaveRovAzovezText();
}

void CMainPage::OnUseUnitClicked() {
  view_.Show(kUseUnitButton, false);
  // The unit has to be accepted first; then the same path as for a known unit follows, and
  // kDeviceOpened carries on in OnTriggerUnitStatus.
  unit_.AcceptFoundUnit();
  const std::optional<ble::DeviceInfo> device = unit_.StatusEvent().Device();
  if (!device) return;
  view_.SetText(kStatusText, "Connecting to " + device->name + "...");
  view_.SetText(kHintText, "Please wait.");
  unit_.StopSearch();
  unit_.Connect();
}

// Called when the unit becomes ready and when the hub connects, so the later of the two registers.
// registered_ prevents a second "addsensor" on the same connection.
void CMainPage::RegisterRovAzovez() {
  if (!hub_.IsConnected() || !unit_.IsConnected() || !unit_.IsReady() || registered_) return;
  hub_.SendAddSensor();
  registered_ = true;
  UpdateRovAzovezStatus();
}

// Posted rather than shown at once, so the hint reflects a registration made later in the same
// handler.
void CMainPage::UpdateRovAzovezStatus() {
  dispatcher_.Post([this] { ShowRovAzovezStatus(); });
}

void CMainPage::ShowRovAzovezStatus() {
  if (!connected_) return;
  std::string text = "Fire at any time to check settings.";
  if (hub_.IsConnected()) {
    text += registered_ ? "  Registered with Velkora for gun motion" : "  Connected to Velkora for gun motion";
  } else {
    // No registration outlives its connection; left set, the flag would block RegisterRovAzovez
    // later.
    registered_ = false;
  }
  view_.SetText(kHintText, text);
}

// Samples skip the dispatcher and go to the hub link on the caller's thread.
void CMainPage::ForwardSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) {
  hub_.SendSample(time, accX, accY, accZ, gyroX, gyroY, gyroZ);
}

void CMainPage::SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) {
  ForwardSample(time, accX, accY, accZ, gyroX, gyroY, gyroZ);
}

std::string CMainPage::RememberedUnitAddress() { return memory_.Load(); }

void CMainPage::RememberUnitAddress(const std::string& address) { memory_.Save(address); }

void CMainPage::OnHubConnected() {
  // A new connection has no registration yet, whatever the old one had.
  dispatcher_.Post([this] {
    // Must come before RegisterRovAzovez, which does nothing while the flag is set.
    registered_ = false;
    RegisterRovAzovez();
    ShowRovAzovezStatus();
  });
}

void CMainPage::OnHubDisconnected() {
  dispatcher_.Post([this] {
    // Clearing this also keeps SearchAgain from removing a sensor that the next connection never
    // added.
    registered_ = false;
    ShowRovAzovezStatus();
  });
}

void CMainPage::ShowHubText(const std::string& text) {
  // The text is captured by value, since the caller's string may be gone when the work runs.
  dispatcher_.Post([this, text] { view_.SetText(kHintText, text); });
}

}  // namespace trigger

#include "app/win/frame_shot_ports.h"

#include "app/win/main_frame.h"
#include "foundation/win/message_section.h"
#include "simulator/sim_events.h"

CVKGraphView& FrameShotPorts::ViewOf(int view) {
  FrameViews& views = m_frame.ViewWindows();
  return view == kSecondView ? views.secondView : views.mainView;
}

int FrameShotPorts::RegisterHit(int trap) {
  const auto record = static_cast<std::uint32_t>(trap);
  return m_frame.ViewWindows().mainView.SimHitTarget(&record);
}

void FrameShotPorts::ShowMainViewMessage(const CString& text) {
  m_frame.ViewWindows().mainView.SetMessage(text, nullptr, 0);
}

void FrameShotPorts::ShowResultOverlays() {
  // A result hidden since (a negative mode) shows again; the second view's panel is on its right.
  m_frame.ViewWindows().mainView.SetOverlayMode(1, false);
  m_frame.ViewWindows().secondView.SetOverlayMode(2, false);
}

void FrameShotPorts::ShowMainPaneAlone() {
  FrameViews& views = m_frame.ViewWindows();
  if (views.mainView.m_hWnd && views.secondView.m_hWnd)
    views.mainView.Engine().CopyView(views.mainView.m_hWnd, views.secondView.m_hWnd);
  if (!m_frame.viewSplitter.m_hWnd) return;
  m_frame.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  m_frame.viewSplitter.UpdateSplitterLayout();
  views.RedrawShownViews();
}

void FrameShotPorts::ShowPanesSideBySide() {
  if (!m_frame.viewSplitter.m_hWnd) return;
  RECT client;
  m_frame.viewSplitter.GetClientRect(&client);
  m_frame.viewSplitter.SetSinglePaneMode(SPLIT_PANE_NONE);
  m_frame.viewSplitter.SetSplitterPos((client.right - client.left) / 2);
  m_frame.viewSplitter.UpdateSplitterLayout();
  m_frame.ViewWindows().RedrawShownViews();
}

void FrameShotPorts::SetMainView() { m_frame.ViewWindows().mainView.SetView(); }

ShotViewPort::Shown FrameShotPorts::ProcessShot(int view, int slot, unsigned flags) {
  CVKGraphView& v = ViewOf(view);
  Shown shown;
  m_shown[view == kSecondView ? 1 : 0] = GraphShotResult{};
  shown.error = v.ProcessShot(m_frame.GetLayout(), slot, &m_shown[view == kSecondView ? 1 : 0], flags);
  // The view's count of the shot: its clays broken (points of a ring on a star layout).
  shown.kill = shown.error == 0 && v.PatternValues()[1] > 0;
  return shown;
}

bool FrameShotPorts::ShotSlot(int slot, ShotFields* fields) {
  SimShotSlot record{};
  if (!SimEventState::Instance().CopyFirstShot(slot, record)) return false;
  *fields = ReadShotFields(record);
  return true;
}

void FrameShotPorts::ShowShotTitle(int view, unsigned value) {
  ViewOf(view).SetTitleText(RootMessageSection.GetText(kShotTitleMessage), static_cast<int>(value));
}

void FrameShotPorts::LookAtShot(int view, const double* pose) {
  CVKGraphView& v = ViewOf(view);
  if (pose != nullptr) {
    const float given[6] = {static_cast<float>(pose[0]), static_cast<float>(pose[1]), static_cast<float>(pose[2]),
                            static_cast<float>(pose[3]), static_cast<float>(pose[4]), static_cast<float>(pose[5])};
    v.LookFrom(given);
  } else {
    v.LookAlongShot(m_shown[view == kSecondView ? 1 : 0]);
  }
  // The main view stays the engine's selected view, as the display left it.
  if (view == kSecondView) m_frame.ViewWindows().mainView.SetView();
}

void FrameShotPorts::ShowResultText(int view, int slot, int message, unsigned flags) {
  ShotFields fields;
  if (!ShotSlot(slot, &fields)) return;
  GraphShotResult result{};
  ViewOf(view).ShowStoredResult(m_frame.GetLayout(), slot, 0, fields.trap, &result, static_cast<unsigned>(message),
                                flags);
}

// Drawn at once when the engine does not pace the view: the camera may have moved since the shot
// was drawn.
void FrameShotPorts::RepaintView(int view) {
  CVKGraphView& v = ViewOf(view);
  if (v.m_hWnd) v.Repaint();
}

bool FrameShotPorts::ViewShotInfo(int view, ShotInfo* info) { return ViewOf(view).LastShotInfo(info); }

void FrameShotPorts::LoadShotSound(const CString& file) {
  // A bare name is one of the install folder's sounds.
  const CString path = file.Find(L'\\') >= 0 ? file : m_frame.SimulatorBinding().ResolveSoundPath(file) + file;
  if (path == m_soundPath) return;
  CVKGraphView* views[2] = {&m_frame.ViewWindows().mainView, &m_frame.ViewWindows().secondView};
  for (int i = 0; i < 2; ++i) {
    CVKGraphFunc& engine = views[i]->Engine();
    const std::uint32_t loaded = engine.LoadSoundFile(path) == 0 ? engine.LoadedSound : 0;
    // The sound it replaces is closed: a play already under way keeps it until it ends.
    const std::uint32_t previous = m_sound[i].exchange(loaded);
    if (previous != 0 && previous != loaded) engine.CloseSound(previous);
  }
  // A file that did not load is tried again next time.
  m_soundPath = m_sound[0].load() != 0 ? path : CString();
}

// <windows.h> names PlaySound as a macro; the binding's operation keeps the engine's name.
#pragma push_macro("PlaySound")
#undef PlaySound
void FrameShotPorts::PlayShotSound(int view) {
  const std::uint32_t sound = m_sound[view == kSecondView ? 1 : 0].load();
  if (sound == 0) return;
  SoundPlayRequest request{};
  request.size = sizeof request;
  request.sound = sound;
  ViewOf(view).Engine().PlaySound(&request);
}
#pragma pop_macro("PlaySound")

void FrameShotPorts::ShowStatusIcon(int resource) {
  if (!m_frame.statusBar.m_hWnd) return;
  HICON& icon = resource == IDI_SHOT_STATUS ? m_frame.shotStatusIcon : m_frame.linkStatusIcon;
  // The link icon is loaded once; the "no simulator" icon of the start is replaced by it.
  if (icon == nullptr || resource == IDI_LINK_STATUS) {
    HICON loaded = static_cast<HICON>(
        ::LoadImageW(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(resource), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    if (loaded != nullptr) {
      if (icon != nullptr) ::DestroyIcon(icon);
      icon = loaded;
    }
  }
  m_frame.statusBar.SetPaneIcon(kPaneSimulator, icon);
}

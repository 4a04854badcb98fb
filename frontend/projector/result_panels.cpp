// The result panels on the projection: the side panel with the practice target and its hits,
// the score panel, the score and spread charts, the rifle panel and its aiming mark, and the
// wind dial. Each reads the view's state at every frame and keeps nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/app_data.h"
#include "projector/projector_view.h"

namespace {

// Colours are ARGB with alpha in the top byte: 0xAA lets the projection show through the panels,
// and 0x80 makes the chart bars half transparent. Each bar colour also serves as the colour of its
// chart's title.
constexpr std::uint32_t kPanelWhite = 0xAAFFFFFF;
constexpr std::uint32_t kPanelEdge = 0x30E0E0E0;
constexpr std::uint32_t kPanelAxis = 0xFF808080;
constexpr std::uint32_t kScoreBars = 0x80FF0000;
constexpr std::uint32_t kSpreadBars = 0x800000FF;
constexpr int kChartRounds = 20;  // earlier rounds, besides the current one
constexpr double kResultsPi = 3.14159265358979323846;

// The font size travels in the last argument of MakeShapeStep, the one the line and outline steps
// use for their stroke width.
ProjectorStep PanelText(const CString& text, double points, int flags, double x, double y, double w, double h,
                        std::uint32_t argb) {
  ProjectorStep step = MakeShapeStep(ProjectorOp::kPanelText, x, y, w, h, argb, points);
  step.text = text;
  step.flags = flags;
  return step;
}

CString PanelFormat(const wchar_t* format, int a) {
  wchar_t text[64];
  std::swprintf(text, 64, format, a);
  return text;
}

// The longest text built here, "Score: %d, shots: %d", has 16 fixed characters and two numbers of
// at most 11, so 64 is enough; check this again before passing a longer format.
CString PanelFormat(const wchar_t* format, int a, int b) {
  wchar_t text[64];
  std::swprintf(text, 64, format, a, b);
  return text;
}

// %g keeps six significant digits and drops trailing zeros: 2.50 gives "2.5", 1234567 gives
// "1.23457e+06".
CString PanelReal(double value) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%g", value);
  return text;
}

// The panel's background and its right edge.
void PanelBackground(std::vector<ProjectorStep>& steps, int p, int h) {
  steps.push_back(MakeShapeStep(ProjectorOp::kFillRect, 0, 0, p, h, kPanelWhite));
  steps.push_back(MakeShapeStep(ProjectorOp::kLine, p, 0, 0, h, kPanelEdge, 2.0));
}

}  // namespace

// Replaces each "!n" in one pass from left to right. Inserted text is not scanned again, so an
// item may itself contain "!1". A mark that names no item, such as "!0" or a lone "!", is copied
// as it stands.
CString FillResultItems(const CString& message, const CString items[12]) {
  CString out;
  const int n = message.GetLength();
  // Gives -1 past the end as well, so a "!1" that closes the message is read without touching
  // characters beyond it.
  auto digit = [&](int i) { return i < n && message[i] >= L'0' && message[i] <= L'9' ? message[i] - L'0' : -1; };
  for (int i = 0; i < n; ++i) {
    const int first = message[i] == L'!' ? digit(i + 1) : -1;
    if (first >= 0) {
      // "!1" to "!12": two digits when they name an item.
      const int second = digit(i + 2);
      const int two = second >= 0 ? first * 10 + second : -1;
      // Two digits win when they make 1 to 12, otherwise the first digit counts alone: "!12" is
      // item 12, while "!13" is item 1 followed by a plain "3".
      const int number = two >= 1 && two <= 12 ? two : first;
      if (number >= 1 && number <= 12) {
        out += items[number - 1];
        // Skips the digits used; the loop's own increment passes the "!".
        i += number == two ? 2 : 1;
        continue;
      }
    }
    out += message[i];
  }
  return out;
}

// Keeps the end of the name. A name of 21 characters or more comes out 23 long, dots included.
CString ShortTargetName(const CString& name) {
  if (name.GetLength() <= 20) return name;
  return CString(L"...") + name.Right(20);
}

// Pixels from the dial's centre to the arrow's tip. Calm gives 5, so the arrow never vanishes, and
// 16 is the cap: speed 5 of 10 scales to 8 and gives 13, and from 11/16 of the maximum the length
// stays 16.
int WindArrowLength(double speed, double maxSpeed) {
  // No maximum set: the arrow shows only that there is wind.
  if (!(maxSpeed > 0)) return 5;
  const double scaled = speed * 16.0 / maxSpeed;
  // The comparison comes before the cast so that a huge ratio is never converted to int.
  const int length = scaled >= 16.0 ? 16 : static_cast<int>(scaled) + 5;
  return std::min(16, length);
}

void CProjectorView::DrawSidePanel(std::vector<ProjectorStep>& steps) {
  const int w = m_width.load();
  const int h = m_height.load();
  const int p = w / 4;
  PanelBackground(steps, p, h);
  // The size checks protect the divisions that give the scale below.
  if (m_practice != nullptr && m_practice->HasHitZones() && m_practice->Width() > 0 && m_practice->Height() > 0) {
    PixelRect fitted{p / 8, 20, p - p / 8, h - p / 4 + 20};
    m_practice->Draw(steps, fitted);
    // The scale is taken after Draw, from the rectangle as it then stands, so that the marks lie
    // on the drawn target.
    const double sx = fitted.Width() / m_practice->Width();
    const double sy = fitted.Height() / m_practice->Height();
    const double ox = fitted.left + m_practice->AimX() * sx;
    // The aim point is measured up from the target's bottom edge, but a mark's y is added
    // downwards from it. With a scale of 2 and the aim at pixel 260, a mark at x = 10 is centred
    // on 280 and its 4-pixel dot starts at 278.
    const double oy = fitted.bottom - m_practice->AimY() * sy;
    for (int i = 0; i < m_hitMarkCount; ++i) {
      const HitMark& mark = m_hitMarks[static_cast<std::size_t>(i)];
      steps.push_back(MakeShapeStep(ProjectorOp::kFillEllipse, ox + mark.x * sx - 2, oy + mark.y * sy - 2, 4, 4,
                                    mark.value != 0 ? 0xFFFF0000 : 0xFFC000C0));
    }
  }
  // m_scores is not tested here, so HasShotGroup must be false while it is null; both charts rely
  // on this too. The round shown is the last completed one, RoundCount() - 1, not the current one
  // at index RoundCount().
  if (HasShotGroup() && m_scores->RoundCount() > 0) {
    const ProjectorRound last = m_scores->Round(m_scores->RoundCount() - 1);
    steps.push_back(
        PanelText(PanelFormat(L"Score: %d, shots: %d", last.score, last.shots), 12, 0, 0, h - 25, p, 25, 0xE0000000));
  }
}

void CProjectorView::DrawScorePanel(std::vector<ProjectorStep>& steps) {
  CString name;
  if (m_scores == nullptr || !m_scores->UserName(name)) return;
  const int w = m_width.load();
  const int p = w / 4;
  // The strip ends 5 pixels short of the view's right edge, and the total score takes its last 50
  // pixels.
  steps.push_back(MakeShapeStep(ProjectorOp::kFillRect, w - p, 20, p - 5, 60, 0x80C0C0C0));
  steps.push_back(PanelText(name, 14, kPanelBold, w - p, 20, 0, 0, 0xE0000000));
  steps.push_back(PanelText(m_scoreTarget, 12, 0, w - p, 45, p - 5, 40, 0xE0000000));
  if (m_scores->HasShotGroup())
    steps.push_back(PanelText(PanelFormat(L"%d", m_scores->TotalScore()), 18, kPanelBold, w - p + (p - 5) - 50, 25, 50,
                              50, 0xE0000000));
}

void CProjectorView::DrawSpreadChart(std::vector<ProjectorStep>& steps) {
  if (!HasShotGroup()) return;
  const int w = m_width.load();
  const int hh = m_height.load();
  const int p = w / 4;
  const int x0 = w - p;
  // Starts 20 pixels below the foot of the score chart. At a height of 1080 the scores span 100 to
  // 350 and the spreads 370 to 620, so the two layouts must change together.
  const int t = hh / 4 + 100;
  const int h = hh / 4 - 20;
  const int b = p / 20;
  steps.push_back(MakeShapeStep(ProjectorOp::kLine, x0, t, 0, h, kPanelAxis, 1.2));
  steps.push_back(MakeShapeStep(ProjectorOp::kLine, x0, t + h, p, 0, kPanelAxis, 1.2));
  const int n = m_scores->RoundCount();
  // At least 1, which avoids a division by zero and keeps tiny spreads from filling the chart.
  const double largest = std::max(1.0, m_scores->MaxSpread());
  const int first = std::max(0, n - kChartRounds);
  // The bound is inclusive because Round(n) is the current round. With 25 completed rounds, first
  // is 5 and 21 bars are drawn.
  for (int i = first; i <= n; ++i) {
    const double height = h * m_scores->Round(i).spread / largest;
    const int k = i - first;
    steps.push_back(MakeShapeStep(ProjectorOp::kFillRect, x0 + 1 + k * b, t + h - height, b, height, kSpreadBars));
  }
  steps.push_back(PanelText(L"Spread", 12, kPanelBold | kPanelFar, x0 + p, t, 0, 0, kSpreadBars));
}

void CProjectorView::DrawScoreChart(std::vector<ProjectorStep>& steps) {
  if (!HasShotGroup()) return;
  const int w = m_width.load();
  const int hh = m_height.load();
  const int p = w / 4;
  const int x0 = w - p;
  const int h = hh / 4 - 20;
  const int b = p / 20;
  const int foot = hh / 4 + 80;  // whole pixels
  steps.push_back(MakeShapeStep(ProjectorOp::kLine, x0, 100, 0, h, kPanelAxis, 1.2));
  steps.push_back(MakeShapeStep(ProjectorOp::kLine, x0, foot, p, 0, kPanelAxis, 1.2));
  const int n = m_scores->RoundCount();
  int g = 0;
  int first = 0;
  // The practice target's own maximum sets the scale only until a first round is completed, and
  // only when it is below 1000; otherwise the score list's maximum does.
  if (m_practice == nullptr || m_practice->MaxScore() >= 1000 || n > 0) {
    g = m_scores->MaxScore();
    first = std::max(0, n - kChartRounds);
  } else {
    g = m_practice->MaxScore();
  }
  // Without a positive maximum only the axes and the title appear.
  if (g > 0) {
    for (int i = first; i <= n; ++i) {
      // Converted to double before dividing, so fractions survive: a score of 30 with a maximum of
      // 75 on a 250-pixel chart gives 100 pixels.
      const double height = static_cast<double>(m_scores->Round(i).score) * h / g;
      const int k = i - first;
      steps.push_back(MakeShapeStep(ProjectorOp::kFillRect, x0 + 1 + k * b, 100 + h - height, b, height, kScoreBars));
    }
  }
  steps.push_back(PanelText(L"Scores", 12, kPanelBold | kPanelFar, x0 + p, 100, 0, 0, kScoreBars));
}

void CProjectorView::DrawRiflePanel(std::vector<ProjectorStep>& steps) {
  if (m_session == nullptr) return;
  ProjectorRifleSession& session = *m_session;
  const int w = m_width.load();
  const int h = m_height.load();
  const int p = w / 4;
  PanelBackground(steps, p, h);
  if (!session.HasTarget()) return;
  // DrawTarget both adds the target's steps and returns the score, so it must run before the score
  // text is made. The rectangle is a square with sides of p - 40.
  const int score = session.DrawTarget(steps, PixelRect{20, 120, p - 20, p + 80});
  const int limit = session.ShotLimit();
  const CString scoreText =
      limit == ProjectorRifleSession::kNoShotLimit ? PanelFormat(L"%d", score) : PanelFormat(L"%d / %d", score, limit);
  steps.push_back(PanelText(scoreText, 20, kPanelBold | kPanelFar, 20, 20, p - 40, 40, 0xFF000000));
  steps.push_back(PanelText(session.StatusText(), 20, kPanelBold, 20, 20, p - 40, 40, 0xFF800000));

  const int shots = session.TargetShotCount();
  if (shots > 0) {
    const int y0 = p + 110;
    const int planned = std::max(1, session.PlannedShots());
    // One column per planned shot: with p = 480 and 10 planned, shots lie 39 pixels apart and shot
    // 3 is at x = 187.
    const double step = static_cast<double>(p - 90) / planned;
    for (int g = -1; g <= 6; ++g)
      steps.push_back(MakeShapeStep(ProjectorOp::kLine, 70, y0 + 10 * g, p - 90, 0, 0xFF808080));
    steps.push_back(MakeShapeStep(ProjectorOp::kLine, 70, y0, p - 90, 0, 0xFF303030));
    steps.push_back(MakeShapeStep(ProjectorOp::kLine, 70, y0 - 10, 0, 70, 0xFF303030));
    for (int k = 0; k < shots; ++k) {
      // One pixel is 0.01 of the error's unit, so the 10-pixel grid lines are 0.1 apart; positive
      // errors go up from the darker zero line.
      const double e = 100.0 * session.VerticalError(k);
      if (std::fabs(e) >= 50.0) continue;  // off the chart
      steps.push_back(MakeShapeStep(ProjectorOp::kFillRect, 70 + k * step, y0 - e, 2, 2, 0xFF0000FF));
    }
  }

  const ProjectorRifleSession::BallisticText data = session.Ballistics();
  CString items[12];
  // items[n - 1] fills "!n" in root text 670, so this order is tied to that text: 1 is the time in
  // whole milliseconds (cut, not rounded), 2 to 5 the whole numbers, 6 the first real, 7 the
  // target name, 8 to 12 the other reals.
  items[0] = PanelFormat(L"%d", static_cast<int>(session.LastShotSeconds() * 1000));
  for (int i = 0; i < 4; ++i) items[1 + i] = PanelFormat(L"%d", data.whole[i]);
  items[5] = PanelReal(data.real[0]);
  items[6] = ShortTargetName(session.TargetName());
  for (int i = 0; i < 5; ++i) items[7 + i] = PanelReal(data.real[1 + i]);
  steps.push_back(
      PanelText(FillResultItems(m_host.RootText(670), items), 10, 0, 20, p + 190, p - 20, h - p - 190, 0xFF000000));

  const CString bottom = session.ShotsFired() < session.PlannedShots() ? session.NextShotText() : session.ClosingText();
  steps.push_back(PanelText(bottom, 20, kPanelBold, 20, h - 50, 0, 0, 0xFF000000));
}

void CProjectorView::DrawRifleAim(std::vector<ProjectorStep>& steps) {
  if (m_session == nullptr || !m_session->HasTarget()) return;
  const double height = m_frame != nullptr ? m_frame->EyeHeight() : m_app.ShooterHeight;
  double u = 0, v = 0;
  if (!m_session->AimPoint(height, u, v)) return;
  // The aim point's v is measured from the eye, as the plane formula takes it.
  PixelPoint centre;
  AngleToScreen(centre, u, v);
  // Half the mark's width on the wall, added to u. Converting this second point at the same v
  // gives the mark's radius in pixels as side.x - centre.x.
  const double edge = m_app.ShooterToWall * m_session->AimRatio() * 0.5 + u;
  PixelPoint side;
  AngleToScreen(side, edge, v);
  // A radius of 9 pixels gives a ring of 10, a dot of 5 and a white square 40 wide. The square is
  // pushed first so that the ring and dot lie over it; a dot of 1 or less is left out.
  const int ring = std::max(2, side.x - centre.x + 1);
  const int dot = (side.x - centre.x + 1) / 2;
  steps.push_back(MakeShapeStep(ProjectorOp::kFillRect, centre.x - ring - 10, centre.y - ring - 10, 2 * ring + 20,
                                2 * ring + 20, 0xFFFFFFFF));
  steps.push_back(
      MakeShapeStep(ProjectorOp::kFrameEllipse, centre.x - ring, centre.y - ring, 2 * ring, 2 * ring, 0xFF000000));
  if (dot > 1)
    steps.push_back(
        MakeShapeStep(ProjectorOp::kFillEllipse, centre.x - dot, centre.y - dot, 2 * dot, 2 * dot, 0xFF000000));
}

void CProjectorView::DrawWindIndicator(std::vector<ProjectorStep>& steps) {
  const int w = m_width.load();
  const int top = 0;
  ProjectorStep disc = MakeShapeStep(ProjectorOp::kFillEllipse, w - 60, top + 10, 40, 40, 0xFFE0E0F0);
  disc.antialias = true;
  steps.push_back(disc);
  ProjectorStep ring = MakeShapeStep(ProjectorOp::kFrameEllipse, w - 60, top + 10, 40, 40, 0xFF284BD1, 2.0);
  ring.antialias = true;
  steps.push_back(ring);
  const double cx = w - 40;
  const double cy = top + 30;
  // Screen y grows downwards, so direction 0 points the arrow down and 90 points it left.
  const double a = (m_windDirection + 90) * kResultsPi / 180.0;
  const double length = WindArrowLength(m_windSpeed, m_app.WindSpeedMax);
  ProjectorStep arrow = MakeShapeStep(ProjectorOp::kFillPolygon, 0, 0, 0, 0, 0xFF286D6D);
  arrow.antialias = true;
  // The tip, then two barbs 2.6 radians (about 149 degrees) to either side. The centre goes
  // between the barbs in the point list and forms the notch, so the order of the points matters.
  const double angles[3] = {a, a + 2.6, a - 2.6};
  arrow.points = {static_cast<float>(cx + length * std::cos(angles[0])),
                  static_cast<float>(cy + length * std::sin(angles[0])),
                  static_cast<float>(cx + length * std::cos(angles[1])),
                  static_cast<float>(cy + length * std::sin(angles[1])),
                  static_cast<float>(cx),
                  static_cast<float>(cy),
                  static_cast<float>(cx + length * std::cos(angles[2])),
                  static_cast<float>(cy + length * std::sin(angles[2]))};
  steps.push_back(arrow);
  steps.push_back(PanelText(m_windText, 9, kPanelBold | kPanelCentre, w - 40, top + 52, 0, 0, 0xFF286D6D));
}

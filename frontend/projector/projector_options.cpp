/*
 * Carries the projector options between the stored settings and the dialog's form, and builds the
 * laser records and test points for checking the projection. Loading lets a layout's own
 * background win over the program's; storing writes the background to one or the other by the
 * form's scope. The arcade bits are not stored here: they are returned by ProjectorOptionsArcade
 * for the caller to keep. The slider helpers serve both directions, so that a loaded position and
 * a stored factor use one scale.
 */
#include "projector/projector_options.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "data/world_definition.h"
#include "foundation/app_data.h"

namespace {

constexpr wchar_t kOptionsWideMark[] = L"*wide*";
constexpr wchar_t kOptionsDefaultMark[] = L"*default*";
constexpr wchar_t kOptionsBackgroundKey[] = L"Background";
constexpr wchar_t kOptionsBackgroundRectKey[] = L"BackgroundRect";
constexpr double kOptionsInch = 0.0254;

// Four numbers are needed and the area must be positive. "10,10,5,20" is read into rect but gives
// false, so callers must go by the result and not by the numbers.
bool OptionsParseRect(const CString& text, PixelRect& rect) {
  int v[4] = {};
  if (swscanf(text.GetString(), L"%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
  rect = PixelRect{v[0], v[1], v[2], v[3]};
  return rect.right > rect.left && rect.bottom > rect.top;
}

CString OptionsRectText(const PixelRect& rect) {
  CString text;
  text.Format(L"%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
  return text;
}

}  // namespace

ProjectorOptionsForm LoadProjectorOptions(const CAppData& app, const CWorldDefinition* layout, bool resultsShown,
                                          unsigned arcadeOptions) {
  ProjectorOptionsForm form;
  for (int i = 0; i < 4; ++i) form.display[i] = (app.ProjDisplayOptions & kOptionsDisplayBits[i]) != 0;
  form.arcadeOptions = arcadeOptions;
  form.arcade = (arcadeOptions & 1u) != 0;
  const unsigned arcade = arcadeOptions;
  // The order matters: 0xC contains bit 8, which alone means entry 3, so the pair is tested first.
  // 0x18 gives entry 2, as 0x10 is tested before 8.
  if ((arcade & 0xCu) == 0xCu)
    form.arcadeEntry = 1;
  else if ((arcade & 0x10u) != 0)
    form.arcadeEntry = 2;
  else if ((arcade & 8u) != 0)
    form.arcadeEntry = 3;

  CString layoutBackground = layout ? layout->ReadSetting(nullptr, kOptionsBackgroundKey, L"") : CString();
  bool wide = app.ProjectorWideScreen != 0;
  CString picture = app.ProjectorImageFile;
  form.hasSelection = OptionsParseRect(app.ProjectorImageRect, form.selection);
  if (layoutBackground == kOptionsWideMark) {
    wide = true;
    picture.Empty();
  } else if (layoutBackground == kOptionsDefaultMark) {
    wide = false;
    picture.Empty();
  } else if (!layoutBackground.IsEmpty()) {
    picture = layoutBackground;
    int r[4] = {};
    layout->ReadSettingRect(nullptr, kOptionsBackgroundRectKey, r);
    form.selection = PixelRect{r[0], r[1], r[2], r[3]};
    form.hasSelection = form.selection.right > form.selection.left && form.selection.bottom > form.selection.top;
  }
  form.picture = picture;
  form.background = !picture.IsEmpty() ? kOptionsOwnPicture : wide ? kOptionsWide : kOptionsStandard;
  // An area belongs to an own picture; a rectangle left over in the settings must not count for a
  // standard or wide canvas.
  if (picture.IsEmpty()) form.hasSelection = false;
  form.scope = !layoutBackground.IsEmpty() ? 1 : app.PreferLayoutImage != 0 ? 2 : 0;

  form.claySlider = OptionsSliderPosition(app.ClaySizeMultiplier);
  form.trapSlider = OptionsSliderPosition(app.TrapSizeMultiplier);
  form.resultsShown = resultsShown;
  if (resultsShown) {
    form.resultsText.Format(L"%d", std::abs(app.ProjectionResultsTimeout));
    form.resultsNegative = app.ProjectionResultsTimeout < 0;
  }
  form.trapOption = app.ProjectorTrapOption;
  form.clayColour = app.ProjectClayColour;
  return form;
}

bool StoreProjectorOptions(const ProjectorOptionsForm& form, CAppData& app, CWorldDefinition* layout) {
  const bool own = form.background == kOptionsOwnPicture;
  const CString picture = own ? form.picture : CString();
  bool written = true;
  // Scope 1 leaves the program's background settings alone. Without a layout it falls through to
  // them, with PreferLayoutImage cleared.
  if (form.scope == 1 && layout != nullptr) {
    const CString value = !picture.IsEmpty()                ? picture
                          : form.background == kOptionsWide ? CString(kOptionsWideMark)
                                                            : CString(kOptionsDefaultMark);
    // The write stands before && so that it is tried even after an earlier one failed; the result
    // is true only when all that ran succeeded.
    written = layout->WriteSettingText(nullptr, kOptionsBackgroundKey, value) && written;
    if (!picture.IsEmpty() && form.hasSelection)
      written =
          layout->WriteSettingText(nullptr, kOptionsBackgroundRectKey, OptionsRectText(form.selection)) && written;
    else
      written = layout->WriteSetting(nullptr, kOptionsBackgroundRectKey) && written;
  } else {
    app.ProjectorWideScreen = form.background == kOptionsWide ? 1 : 0;
    app.PreferLayoutImage = form.scope == 2 ? 1 : 0;
    app.ProjectorImageFile = picture;
    app.ProjectorImageRect = !picture.IsEmpty() && form.hasSelection ? OptionsRectText(form.selection) : CString();
    if (layout != nullptr) {
      // Only a layout that has its own keys is written: removing nothing must not create its file.
      if (!layout->ReadSetting(nullptr, kOptionsBackgroundKey, L"").IsEmpty())
        written = layout->WriteSetting(nullptr, kOptionsBackgroundKey) && written;
      if (!layout->ReadSetting(nullptr, kOptionsBackgroundRectKey, L"").IsEmpty())
        written = layout->WriteSetting(nullptr, kOptionsBackgroundRectKey) && written;
    }
  }

  // Bits the dialog does not show are other options' and are kept.
  unsigned display = (app.ProjDisplayOptions & ~(2u | 4u | 8u | 32u)) | 1u;  // the rectangle is used from now on
  for (int i = 0; i < 4; ++i)
    if (form.display[i]) display |= kOptionsDisplayBits[i];
  app.ProjDisplayOptions = display;
  app.ProjectorTrapOption = form.trapOption;
  app.ClaySizeMultiplier = OptionsSliderFactor(form.claySlider);
  app.TrapSizeMultiplier = OptionsSliderFactor(form.trapSlider);
  // Text without a number gives 0, as does a form whose results were not shown. A zero cannot
  // carry the negative flag, so the flag is lost on the next load.
  const int seconds = form.resultsShown ? static_cast<int>(std::wcstol(form.resultsText.GetString(), nullptr, 10)) : 0;
  app.ProjectionResultsTimeout = form.resultsNegative ? -seconds : seconds;
  app.ProjectClayColour = form.clayColour;
  return written;
}

// Clears the bits the form sets (0x1D = 1 + 4 + 8 + 0x10) and keeps the others. From 0x23 with
// arcade on and entry 2: 0x22 | 1 | 0x10 = 0x33. An entry outside 0 to 3 counts as 0.
unsigned ProjectorOptionsArcade(const ProjectorOptionsForm& form) {
  static constexpr unsigned kArcadeEntryBits[4] = {0, 0xC, 0x10, 8};
  const int entry = form.arcadeEntry >= 0 && form.arcadeEntry <= 3 ? form.arcadeEntry : 0;
  return (form.arcadeOptions & ~0x1Du) | (form.arcade ? 1u : 0u) | kArcadeEntryBits[entry];
}

// One step is 0.05, and the range 20 to 100 stands for 1.0 to 5.0. A factor of 1.27 becomes 25 and
// is stored as 1.25; 0.5 becomes 20, thus 1.0.
int OptionsSliderPosition(double factor) {
  const int position = static_cast<int>(std::lround(factor * 20.0));
  return position < 20 ? 20 : position > 100 ? 100 : position;
}

double OptionsSliderFactor(int position) { return position / 20.0; }

CString OptionsSliderLabel(int position) {
  CString text;
  text.Format(L"%d%%", position * 5);
  return text;
}

CString OptionsViewPicture(const ProjectorOptionsForm& form) {
  if (form.background == kOptionsOwnPicture && !form.picture.IsEmpty()) return form.picture;
  return form.background == kOptionsStandard ? CString(L"canvas.jpg") : CString(L"canvas_wide.jpg");
}

CString OptionsPreviewPicture(const ProjectorOptionsForm& form) {
  if (form.background == kOptionsOwnPicture && !form.picture.IsEmpty()) return form.picture;
  return L"canvas.jpg";
}

bool OptionsOkEnabled(const ProjectorOptionsForm& form) {
  return !form.picture.IsEmpty() || form.background != kOptionsOwnPicture;
}

ProjectionEdgeAim ProjectionEdgeRecords(const double rect[4], double shooterHeight, bool imperial, int across, int up,
                                        int flags) {
  ProjectionEdgeAim aim;
  const double scale = imperial ? kOptionsInch : 1.0;
  auto record = [](double x, double y) {
    SimTargetRecord r{};
    r.x = static_cast<float>(x);
    r.y = static_cast<float>(y);
    r.reference = 0x80;  // the front wall
    r.laserMode = 1;
    r.head = 1;
    r.flags = 2;
    return r;
  };
  // The middle choice has no edge to aim at, so up to two side points at height 0 are taken, by
  // bits 1 and 2 of flags; with neither bit no record is added.
  if (across == 1 && up == 1) {
    aim.sidePoints = true;
    if ((flags & 1) != 0) aim.records[aim.count++] = record(aim.sideAcross[0], 0);
    if ((flags & 2) != 0) aim.records[aim.count++] = record(aim.sideAcross[1], 0);
    return aim;
  }
  const double x = (across == 2 ? rect[2] : rect[0]) * scale;
  // rect and shooterHeight must be in one unit, inches when imperial: top 90 with height 60 gives
  // 30 * 0.0254 = 0.762 m. Values of across or up other than 2 take the left or top edge.
  const double y = ((up == 2 ? rect[3] : rect[1]) - shooterHeight) * scale;
  aim.records[aim.count++] = record(x, y);
  return aim;
}

void ProjectorTestCellPoint(const double rect[4], double shooterHeight, double simulatorToRight, int cx, int cy,
                            double& across, double& height) {
  const double w = rect[2] - rect[0];
  const double h = std::fabs(rect[3] - rect[1]);
  // w / 256 is half a step: cx = 127 gives 255/256 of the width, so the last point still lies
  // inside the rectangle.
  across = cx * w / 128 + rect[0] + w / 256 + simulatorToRight;
  height = rect[1] - cy * h / 128 - h / 256 - shooterHeight;
}

SimTargetRecord ProjectorTestRecord(double across, double height, int head, int mode) {
  SimTargetRecord r{};
  r.x = static_cast<float>(across);
  r.y = static_cast<float>(height);
  r.reference = 0;
  r.laserMode = 2;
  r.head = static_cast<std::uint16_t>(head);
  r.flags = static_cast<std::uint16_t>(mode);
  return r;
}

// The wide product keeps a large pointer from overflowing. Pointer 640 of 640 gives 128 and is
// held to 127; a picture without size gives the middle, 64.
int ProjectorTestGridCell(int pointer, int size) {
  if (size <= 0) return 64;
  const int cell = static_cast<int>(static_cast<long long>(pointer) * 128 / size);
  return cell < 0 ? 0 : cell > 127 ? 127 : cell;
}

CString HeadAdjustmentText(const HeadAdjustment& first, const HeadAdjustment& second) {
  auto one = [](int head, const HeadAdjustment& a) {
    CString text;
    if (a.error != 0)
      text.Format(L"Error %d", a.error);
    else
      text.Format(L"Head %d adjustment: %d, %d", head, a.x, a.y);
    return text;
  };
  return one(1, first) + L" / " + one(2, second);
}

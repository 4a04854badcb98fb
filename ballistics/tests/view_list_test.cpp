// The library's views without a window system: views made per window, purged, closed; the stamp
// handed to them; the callback called with no lock held; and the drawing rules that need no GL.
#include "ballistics/cartridge_model.h"
#include "ballistics/head_stamp.h"
#include "ballistics/library.h"
#include "ballistics/stamp_picture.h"
#include "ballistics/tests/fixtures.h"
#include "ballistics/view_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using namespace trajex;
using namespace trajex::testing;

namespace {

// A view with no window and no render thread: the tests call Frame themselves and set the public
// fields to act out what a window would do.
class FakeView : public CartridgeView {
 public:
  using CartridgeView::CartridgeView;
  bool WindowGone() const override { return gone; }
  void Detach() override {
    // When BeginClosing answers false the hook and the count are skipped, so a repeated Detach has
    // no further effect here.
    if (!BeginClosing()) return;
    // The render thread, until it has ended, may still call back into the library.
    if (whileDetaching) whileDetaching();
    ++detaches;
    MarkDetached();
  }
  // Runs after closing has begun and before the view is marked detached, which is the span in
  // which a real render thread could still call the library.
  std::function<void()> whileDetaching;
  std::atomic<bool> gone{false};
  std::atomic<int> detaches{0};
};

// Hands the library fake views and keeps raw pointers to them, so that a test can reach the view
// behind a window.
class FakePlatform : public IViewPlatform {
 public:
  std::unique_ptr<CartridgeView> Attach(void* window, const void* data, const std::vector<uint8_t>& stamp,
                                        unsigned serial, const BulletData& bullet, const CaseData& c) override {
    // Counted before the failure check, so refused attempts are included.
    ++attaches;
    if (fail) return nullptr;
    auto v = std::make_unique<FakeView>(window, stamp, serial, bullet, c);
    // The library owns the view once it is returned. The pointer kept here isn't cleared when the
    // view is deleted, so a test must not use it after Close or after the view has left the list.
    made.push_back(v.get());
    return v;
  }
  FakeView* Made(size_t i) { return i < made.size() ? made[i] : nullptr; }
  bool fail = false;
  int attaches = 0;
  std::vector<FakeView*> made;
};

// Supplies an even grey block in place of the standard picture, so no test here depends on a file.
// Setting fail acts as a picture that can't be loaded.
class BlockPictures : public StampPictures {
 public:
  bool fail = false;

 protected:
  bool Load(GreyBitmap* out) override {
    if (fail) return false;
    out->width = 20;
    out->height = 20;
    // 20 x 20 = 400 pixels, matching the width and height set above.
    out->bits.assign(400, 200);
    return true;
  }
};

// Stamp source for headers without lines: decoding succeeds and adds nothing, and there are no
// glyphs to offer.
class FakeStamps : public IStampSource {
 public:
  int Decode(const BaseStampHeader*, std::vector<StampLine>*, std::vector<std::unique_ptr<GreyBitmap>>*) override {
    return kOk;
  }
  IStampGlyphs* Glyphs() override { return nullptr; }
  IStampPictures* Pictures() override { return &pictures; }
  void Forget() override { pictures.Forget(); }
  BlockPictures pictures;
};

class ViewList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library keeps working with these two objects through pointers, so they must outlive it.
    // Being declared before lib, they are destroyed after it.
    lib.SetPlatform(&platform, &stamps);
    lib.Init();
    BulletData b = Bullet();
    CaseData c = Case();
    ASSERT_EQ(lib.SetBullet(&b), kOk);
    ASSERT_EQ(lib.SetCase(&c), kOk);
  }
  FakePlatform platform;
  FakeStamps stamps;
  Library lib;
  // Just the addresses of these are used, as two distinct window handles.
  int w1 = 0, w2 = 0;
  char data[16] = "picture.bmp";
};

// Runs frames until the view's moves have ended.
int64_t Settle(CartridgeView* v, int64_t now = 0) {
  // Time is simulated in steps of 50 ms, so nothing waits. The limit of 400 frames (20 s) keeps a
  // move that never ends from hanging the test. The returned time is the last one used; pass it on
  // so that the view's clock doesn't run backwards.
  for (int i = 0; i < 400 && (v->State().ActiveBits() != 0 || v->State().QueuedIndex() >= 0); ++i) v->Frame(now += 50);
  return now;
}

// Runs frames 50 ms apart on the view until the callback has been called or the limit is reached.
int64_t RunFrames(CartridgeView* v, int64_t now, int frames, const std::atomic<int>& calls, int until) {
  // The count is checked before each frame, so no frame runs after the wanted call has come.
  for (int i = 0; i < frames && calls < until; ++i) v->Frame(now += 50);
  return now;
}

// The callback is a plain function that receives no user pointer, so the test passes it the
// library and the view through globals. Set them before registering it.
Library* g_lib = nullptr;
std::atomic<int> g_calls{0};
// -1 means not called yet, -2 that the view's lock was held, and anything else is the answer of
// the nested Status3D.
std::atomic<int> g_nested{-1};
CartridgeView* g_view = nullptr;

int RFAPI CallsBack(void* window, ViewStatus* status) {
  // No lock of the view is held: taking it here would deadlock otherwise.
  const bool free = g_view->Lock().try_lock();
  if (free) g_view->Lock().unlock();
  ViewStatus s{};
  // The nested call is made just when the lock was free. A held lock is therefore recorded as -2
  // and fails the test instead of hanging it.
  g_nested = free ? g_lib->Status3D(window, &s, 1, reinterpret_cast<void*>(&CallsBack)) : -2;
  ++g_calls;
  return 0;
}

int RFAPI CountsOnce(void*, ViewStatus*) {
  ++g_calls;
  return 1;  // unregisters itself
}

}  // namespace

TEST_F(ViewList, OneViewPerWindowAndViewsOfGoneWindowsArePurged) {
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk);
  // No frame has run since the first call, so the move to layout 1 is still under way and layout 3
  // has to queue.
  ASSERT_EQ(lib.View3D(&w1, 3, 0, 0, 0, data), kOk);
  EXPECT_EQ(platform.attaches, 1) << "the window's view is found again";
  ASSERT_EQ(lib.View3D(&w2, 2, 0, 0, 0, data), kOk);
  EXPECT_EQ(lib.ViewCount(), 2u);
  EXPECT_EQ(platform.Made(0)->State().QueuedIndex(), 3) << "queued while the move to 1 runs";
  // Setting the flag removes nothing by itself; the next View3D, though made for the other window,
  // does the purging.
  platform.Made(1)->gone = true;
  ViewStatus s{};
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk);
  EXPECT_EQ(lib.ViewCount(), 1u) << "the view of the gone window left the list";
  EXPECT_EQ(lib.Status3D(&w2, &s, 0, nullptr), kNoViewOrBadCaseTable);
  EXPECT_EQ(lib.Status3D(&w1, &s, 0, nullptr), kOk);
  FakeView* first = platform.Made(0);
  ASSERT_EQ(lib.Close(), kOk);
  EXPECT_EQ(lib.ViewCount(), 0u);
  EXPECT_EQ(lib.Status3D(&w1, &s, 0, nullptr), kNoViewOrBadCaseTable);
  static_cast<void>(first);  // deleted by the close
}

TEST_F(ViewList, AViewDetachedByItsWindowLeavesAtTheNextCall) {
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk);
  // The view begins closing without the library being told. Status3D must then pass it over, and
  // View3D must attach a second one for the same handle.
  platform.Made(0)->Detach();  // as at WM_DESTROY
  ViewStatus s{};
  EXPECT_EQ(lib.Status3D(&w1, &s, 0, nullptr), kNoViewOrBadCaseTable) << "a closing view answers no more";
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk) << "the same window gets a new view";
  EXPECT_EQ(platform.attaches, 2);
  EXPECT_EQ(lib.ViewCount(), 1u);
}

TEST_F(ViewList, AViewThatCannotBeAttachedAnswers999AndLeavesNothing) {
  platform.fail = true;
  EXPECT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kNoViewOrBadCaseTable);
  EXPECT_EQ(lib.ViewCount(), 0u);
  EXPECT_EQ(lib.View3D(nullptr, 1, 0, 0, 0, data), kOk) << "without a window only the checks";
  // Still 1: the failed attempt was counted, and the call without a window never reached the
  // platform.
  EXPECT_EQ(platform.attaches, 1);
}

TEST_F(ViewList, ACaseViewRendersTheDefaultStampFirst) {
  ASSERT_FALSE(lib.HasHeadStamp());
  // Layout 2 shows the bullet alone and layout 1 includes the case, so the stamp must appear
  // between these two calls and not before.
  ASSERT_EQ(lib.View3D(&w1, 2, 0, 0, 0, data), kOk);
  EXPECT_FALSE(lib.HasHeadStamp()) << "the bullet alone needs no stamp";
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk);
  ASSERT_TRUE(lib.HasHeadStamp());
  const std::vector<uint8_t>& stamp = lib.HeadStamp();
  EXPECT_LT(*std::min_element(stamp.begin(), stamp.end()), 255) << "four pictures pressed into the head";

  // A second library, whose picture source fails, shows that the default stamp is a condition for
  // a case view: without it the call is refused and no view stays in the list.
  Library other;
  FakeStamps failing;
  failing.pictures.fail = true;
  other.SetPlatform(&platform, &failing);
  other.Init();
  BulletData b = Bullet();
  CaseData c = Case();
  other.SetBullet(&b);
  other.SetCase(&c);
  EXPECT_EQ(other.View3D(&w2, 1, 0, 0, 0, data), kNoViewOrBadCaseTable) << "the standard picture is missing";
  EXPECT_EQ(other.ViewCount(), 0u);
}

TEST_F(ViewList, ANewStampGoesToTheSpareSlotAndShowsWithTheNextMove) {
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk);
  FakeView* v = platform.Made(0);
  const std::vector<uint8_t> defaultStamp = lib.HeadStamp();
  EXPECT_EQ(v->StampSlot(0), defaultStamp) << "the view starts with the library's stamp";
  // Ending the first move matters: with a move still running, the next View3D would queue instead
  // of starting the stamp change at once.
  int64_t now = Settle(v);
  // Size 12 is the bare header, 12 + 44 x 0, and a line count of 0 asks for a stamp without lines.
  BaseStampHeader flat{12, 0, 0};
  ASSERT_EQ(lib.BaseStamp(&flat), kOk);
  EXPECT_FALSE(v->StampWaiting()) << "the view takes it at the next RF3DView";
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk);
  EXPECT_FALSE(v->StampWaiting()) << "the same layout with a stamp waiting runs a stamp change";
  EXPECT_TRUE(v->State().ActiveBits() & kTransitionStamp);
  // Slot 0 holds the current stamp and slot 1 the previous one. Both must stay filled during the
  // change, as the blend needs the two together.
  EXPECT_EQ(v->StampSlot(0), lib.HeadStamp()) << "the new stamp is current";
  EXPECT_EQ(v->StampSlot(1), defaultStamp) << "the old one blends out of the previous slot";
  // Only the bullet: the stamp waits for a layout that shows the case.
  BaseStampHeader clear{12, 0, -1};
  ASSERT_EQ(lib.BaseStamp(&clear), kOk);
  // The first stamp change has to end before layout 2 is asked for, so that the call below starts
  // its own move. The clock goes on from the earlier Settle.
  Settle(v, now);
  ASSERT_EQ(lib.View3D(&w1, 2, 0, 0, 0, data), kOk);
  EXPECT_TRUE(v->StampWaiting());
}

TEST_F(ViewList, TheCallbackIsCalledWithNoLockHeldAndMayCallTheLibrary) {
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk);
  g_lib = &lib;
  // The callback reads these globals, so they are set before it is registered.
  g_view = platform.Made(0);
  g_calls = 0;
  g_nested = -1;
  ViewStatus s{};
  ASSERT_EQ(lib.Status3D(&w1, &s, 1, reinterpret_cast<void*>(&CallsBack)), kOk);
  // The lowest state bit is set because the first move is still running; the callback is due once
  // frames have carried that move on.
  EXPECT_EQ(s.state & 1, 1);
  RunFrames(g_view, 0, 200, g_calls, 1);
  ASSERT_EQ(g_calls, 1);
  EXPECT_EQ(g_nested, kOk);
  // A callback answering non-zero is called once and unregistered.
  g_calls = 0;
  ASSERT_EQ(lib.Status3D(&w1, &s, 2, reinterpret_cast<void*>(&CountsOnce)), kOk);
  ASSERT_EQ(lib.View3D(&w1, 1, 90, 0, 0, data), kOk);
  // The earlier run used at most 200 frames of 50 ms, up to 10000, so starting at 20000 keeps time
  // moving forward. Waiting for two calls makes all 400 frames run when just one comes, which is
  // how a wrong second call would be noticed.
  RunFrames(g_view, 20000, 400, g_calls, 2);
  EXPECT_EQ(g_calls, 1);
  ASSERT_EQ(lib.Status3D(&w1, &s, 0, nullptr), kOk);
  EXPECT_NEAR(s.angle, 90.0f, 1e-3f);
}

// Runs frames and library calls against each other. There is no check on how often the callback
// came: the test asks that every call succeeds and that neither thread blocks the other.
TEST_F(ViewList, FramesOnAnotherThreadWhileTheCallerSetsViews) {
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 30, 0, data), kOk);
  CartridgeView* v = platform.Made(0);
  g_lib = &lib;
  g_view = v;
  g_calls = 0;
  ASSERT_EQ(lib.Status3D(&w1, nullptr, 1, reinterpret_cast<void*>(&CallsBack)), kOk);
  std::atomic<bool> stop{false};
  std::thread render([&] {
    int64_t now = 0;
    while (!stop) v->Frame(now += 50);
  });
  for (int i = 0; i < 200; ++i) {
    ViewStatus s{};
    // The layout cycles through 1 to 5 and the angle changes each round, so moves are started and
    // queued while the other thread is drawing.
    ASSERT_EQ(lib.View3D(&w1, 1 + i % 5, static_cast<float>(i), 30, 0.5f, data), kOk);
    ASSERT_EQ(lib.Status3D(&w1, &s, 1, reinterpret_cast<void*>(&CallsBack)), kOk);
  }
  // The order matters: the thread must be stopped and joined before Close, because Close deletes
  // the view that the thread uses.
  stop = true;
  render.join();
  ASSERT_EQ(lib.Close(), kOk);
}

// A render thread's callback that asks for a view while the library closes gets none: a view
// attached then would outlive the library, and the old view's detaching would take the new
// view's window property and subclass with it.
TEST_F(ViewList, NoViewIsAttachedWhileTheLibraryCloses) {
  ASSERT_EQ(lib.View3D(&w1, 1, 0, 0, 0, data), kOk);
  int during = -1;
  // Runs inside Close, by way of Detach, so the request arrives while the library is half closed.
  // It asks for the same window, the case in which old and new view would collide.
  platform.Made(0)->whileDetaching = [&] { during = lib.View3D(&w1, 2, 0, 0, 0, data); };
  ASSERT_EQ(lib.Close(), kOk);
  EXPECT_EQ(during, kRecordNotSet);
  EXPECT_EQ(platform.attaches, 1);
  EXPECT_EQ(lib.ViewCount(), 0u);
  // Opened again, views are made as before.
  lib.Init();
  BulletData b = Bullet();
  ASSERT_EQ(lib.SetBullet(&b), kOk);
  // Layout 2 shows the bullet alone, so setting the bullet record is enough for this view.
  ASSERT_EQ(lib.View3D(&w1, 2, 0, 0, 0, data), kOk);
  EXPECT_EQ(platform.attaches, 2);
}

TEST(CartridgeModel, BuildsItsMeshesWhenTheViewShowsThem) {
  const BulletData b = Bullet();
  const CaseData c = Case();
  CartridgeModel model(b, c);
  CartridgeViewState state(&model);
  EXPECT_FALSE(model.Built(kCaseModel));
  // Setting the view builds nothing yet; the meshes come with the frames prepared below.
  state.SetView(1, 0, 0, 0, kTransitionCaseChanged | kTransitionBulletChanged, false, b, c);
  bool notify;
  state.PrepareFrame(0, &notify);
  state.PrepareFrame(50, &notify);
  EXPECT_TRUE(model.Built(kCaseModel));
  EXPECT_TRUE(model.Built(kBulletModel)) << "the bullet's new record is built for later";
  EXPECT_GT(model.Mesh().Range(kCaseModel).indexCount, 0u);
  // The loop below ends the opening move, so that the blend checked afterwards starts from rest.
  // Its limit of 10000 ms guards against a move that never ends.
  int64_t now = 50;
  while (state.ActiveBits() != 0 && now < 10000) state.PrepareFrame(now += 50, &notify);
  // A longer case grows during the move: its mesh is rebuilt on the frames of the blend.
  CaseData longer = c;
  longer.caseLength = 0.0600f;
  // The generation rises when the mesh is rebuilt, so comparing it before and after one frame
  // shows that the rebuild took place.
  const unsigned before = model.Generation(kCaseModel);
  state.SetView(1, 0, 0, 0, kTransitionCaseChanged, false, b, longer);
  EXPECT_TRUE(state.ActiveBits() & kTransitionCaseChanged);
  // One frame partway through the move: the blended length must lie strictly between the old and
  // the new one, so neither end value would pass.
  state.PrepareFrame(now + 100, &notify);
  EXPECT_GT(model.Generation(kCaseModel), before);
  EXPECT_GT(model.Blend().Case().record.caseLength, c.caseLength);
  EXPECT_LT(model.Blend().Case().record.caseLength, longer.caseLength);
}

TEST(Drawing, PixelFormatsAreScoredAndTheBestFirstOneTaken) {
  PixelFormatInfo good;
  good.drawToWindow = good.supportsOpenGl = good.doubleBuffer = good.rgba = true;
  good.generic = true;
  good.colourBits = 32;
  good.depthBits = 24;
  EXPECT_EQ(ScorePixelFormat(good, 32), 16) << "plain generic: depth bits less 8";
  PixelFormatInfo hardware = good;
  hardware.generic = false;
  // The 16 points for depth stay, and a format that isn't generic gains 40: 40 + 16 = 56.
  EXPECT_EQ(ScorePixelFormat(hardware, 32), 56);
  PixelFormatInfo accelerated = good;
  accelerated.genericAccelerated = true;
  // Generic but accelerated ranks between the two: 30 + 16 = 46.
  EXPECT_EQ(ScorePixelFormat(accelerated, 32), 46);
  PixelFormatInfo deep = hardware;
  deep.depthBits = 40;
  // 40 + 10 = 50, so the deeper buffer loses to the 24-bit one with 56.
  EXPECT_EQ(ScorePixelFormat(deep, 32), 50) << "above 24 the depth counts 10";
  struct Case {
    const char* what;
    void (*spoil)(PixelFormatInfo&);
  } refused[] = {
      {"single buffered", [](PixelFormatInfo& f) { f.doubleBuffer = false; }},
      {"stereo", [](PixelFormatInfo& f) { f.stereo = true; }},
      {"palette", [](PixelFormatInfo& f) { f.needsPalette = true; }},
      {"colour index", [](PixelFormatInfo& f) { f.rgba = false; }},
      {"other colour depth", [](PixelFormatInfo& f) { f.colourBits = 16; }},
      {"15 depth bits", [](PixelFormatInfo& f) { f.depthBits = 15; }},
      {"no GL", [](PixelFormatInfo& f) { f.supportsOpenGl = false; }},
      {"bitmap only", [](PixelFormatInfo& f) { f.drawToWindow = false; }},
  };
  for (const Case& c : refused) {
    // Starts from the best format each time, so the one changed property alone must turn 56 points
    // into a refusal.
    PixelFormatInfo f = hardware;
    c.spoil(f);
    EXPECT_LT(ScorePixelFormat(f, 32), 0) << c.what;
  }
  // The scores are 16, 56, 50 and 56. Entries 1 and 3 tie, and the earlier one must win.
  EXPECT_EQ(ChoosePixelFormat({good, hardware, deep, hardware}, 32), 1) << "the first of the best";
  PixelFormatInfo single = hardware;
  single.doubleBuffer = false;
  EXPECT_EQ(ChoosePixelFormat({single, single}, 32), -1) << "nothing fits: the window is only erased";
}

TEST(Drawing, CameraFrustumBackgroundAndOrder) {
  const Matrix4 front = CameraMatrix(0);
  // The camera stands where a sphere of radius 0.5 just touches a view cone of 25 degrees
  // half-angle: 0.5 / 0.4226 is about 1.183.
  const double d = 0.5 / std::sin(25 * 3.14159265358979 / 180);
  EXPECT_FLOAT_EQ(front.m[0], 1);
  EXPECT_FLOAT_EQ(front.m[10], 1);
  EXPECT_NEAR(front.m[14], -d, 1e-6);
  // The angle is in turns, so 0.25 is 90 degrees, with c = 0 and s = 1. The matrix is stored by
  // columns: m[8] is row 0, column 2, and m[14] above is the shift along z.
  const Matrix4 quarter = CameraMatrix(0.25);
  // From +x: a point on the x axis lies straight ahead, nearer for larger x.
  EXPECT_NEAR(quarter.m[8], -1, 1e-6);  // row 0 is (c, 0, -s)
  EXPECT_NEAR(quarter.m[2], 1, 1e-6);   // row 2 is (s, 0, c)
  const ViewFrustum wide = FrustumOf(400, 200);
  // The longer side of the window gets the full 25 degrees and the shorter one follows the aspect
  // ratio, so a narrow window shrinks the picture instead of cutting it.
  EXPECT_NEAR(wide.halfWidth, 0.05 * std::tan(25 * 3.14159265358979 / 180), 1e-9);
  EXPECT_NEAR(wide.halfHeight, wide.halfWidth / 2, 1e-9);
  const ViewFrustum tall = FrustumOf(100, 300);
  EXPECT_NEAR(tall.halfWidth, tall.halfHeight / 3, 1e-9);
  // A 64 x 48 picture over 240 x 180 fills it exactly; over 300 x 180 its top and bottom are cut.
  BackgroundFit fit = FitBackground(240, 180, 64, 48);
  EXPECT_DOUBLE_EQ(fit.zoom, 3.75);
  EXPECT_EQ(fit.width, 64);
  EXPECT_EQ(fit.height, 48);
  fit = FitBackground(300, 180, 64, 48);
  // The larger of 300 / 64 = 4.6875 and 180 / 48 = 3.75 is taken, so that no strip stays
  // uncovered. The height then needs 180 / 4.6875 = 38.4 rows, rounded up to 39, and half of the 9
  // spare rows, rounded down, gives the skip of 4.
  EXPECT_DOUBLE_EQ(fit.zoom, 300.0 / 64);
  EXPECT_EQ(fit.width, 64);
  EXPECT_EQ(fit.height, 39);
  EXPECT_EQ(fit.skipY, 4);
  EXPECT_EQ(fit.skipX, 0);
  // caseT and bulletT are transparencies, 0 being opaque, and the angle is in turns. An opaque
  // model goes before a transparent one, which has to blend over what is already drawn. In the
  // last row the bullet stays first at 0.4, although the same positions at 0.27 put the case
  // first.
  struct Order {
    float caseT, bulletT;
    double angle;
    float caseX, bulletX;
    int first;
  } orders[] = {
      {0, 0, 0, -0.4f, 0.4f, kBulletModel},     // both opaque: the bullet first
      {0.5f, 0, 0, -0.4f, 0.4f, kBulletModel},  // the opaque one first
      {0, 0.5f, 0, -0.4f, 0.4f, kCaseModel},
      {0, 0, 0.27, -0.4f, 0.4f, kCaseModel},  // from +x the bullet is nearer: it goes last
      {0, 0, 0.27, 0.4f, -0.4f, kBulletModel},
      {0, 0, 0.73, 0.4f, -0.4f, kCaseModel},  // from -x
      {0.3f, 0.3f, 0.4, -0.4f, 0.4f, kBulletModel},
  };
  for (const Order& o : orders)
    EXPECT_EQ(FirstModelDrawn(o.caseT, o.bulletT, o.angle, o.caseX, o.bulletX), o.first)
        << o.caseT << " " << o.bulletT << " " << o.angle;
  // The scale is 1 at both ends, so the stamp starts and finishes at its true size with no jump,
  // and it swells in between.
  EXPECT_DOUBLE_EQ(StampFlashScale(0), 1);
  EXPECT_DOUBLE_EQ(StampFlashScale(1), 1);
  EXPECT_NEAR(StampFlashScale(0.5), 1.55, 1e-12);
  // Roles match the slots: 1 is the previous stamp and 0 the current one. The swap falls at 0.5,
  // where the scale above has been checked at 1.55.
  EXPECT_EQ(StampRoleShown(0.49), 1) << "the previous stamp until half-way";
  EXPECT_EQ(StampRoleShown(0.5), 0);
  EXPECT_FLOAT_EQ(MaterialOf(1).shininess, 40);
}

/*
 * Keeps a working copy of each input record and runs the flight, interior ballistics and 3D view
 * calls from those copies. A setter checks the caller's record, copies it and sets its bit in
 * valid_; the calculations answer kRecordNotSet until Init has run and the bits they need are set.
 * The mass distribution and drag tables are derived on demand and go stale when a bullet or
 * calculation record is set. Head stamps are stored under a serial number, by which a view learns
 * that its own is out of date. Where locks nest, the order is viewListLock_, then the view's own
 * lock, then dataLock_.
 */
#include "ballistics/library.h"

#include "ballistics/fault_watch.h"
#include "ballistics/head_stamp.h"
#include "ballistics/stamp_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace trajex {

namespace {

constexpr uint16_t kFlightNeeds =
    kLocationValid | kMeteorologyValid | kRifleValid | kSightsValid | kBulletValid | kCalculationValid;      // 0x009F
constexpr uint16_t kCoppockNeeds = kRifleValid | kBulletValid | kCaseValid;                                  // 0x0034
constexpr uint16_t kBurnNeeds = kMeteorologyValid | kRifleValid | kBulletValid | kCaseValid | kPowderValid;  // 0x0076
// Any one of these options makes PrepareFlight use the computed mass distribution instead of the
// inertia estimate, and lets the built drag tables be kept between shots.
constexpr unsigned kGeometryOptions = kOptionLift | kOptionYawDrag | kOptionMagnus | kOptionGeometryDrag;

// A null record answers kWrongSize, the same as a wrong size. This must run before CheckVersion,
// which dereferences the pointer without a test.
template <class R>
int CheckSize(const R* r) {
  return r && r->size == static_cast<int32_t>(sizeof(R)) ? kOk : kWrongSize;
}
template <class R>
int CheckVersion(const R* r, int32_t version) {
  return r->version == version ? kOk : kWrongVersion;
}
template <class R>
int CheckRecord(const R* r, int32_t version) {
  if (int e = CheckSize(r)) return e;
  return CheckVersion(r, version);
}
// Two records: both sizes, then both versions.
template <class A, class B>
int CheckRecords(const A* a, int32_t versionA, const B* b, int32_t versionB) {
  if (int e = CheckSize(a)) return e;
  if (int e = CheckSize(b)) return e;
  if (int e = CheckVersion(a, versionA)) return e;
  return CheckVersion(b, versionB);
}

}  // namespace

// Does nothing when no trace sink is set, so callers need not test for one.
void Library::Trace(const char* message) {
  if (!trace_) return;
  char line[kTraceBufferSize];
  FormatTraceLine(line, message);
  trace_->Write(line);
}

// Closes first, so a second Init drops the views, the stamp and the burn history. If the stamp
// buffer cannot be allocated, the library stays uninitialised. The old records are not wiped, but
// with valid_ at zero they cannot be used until set again.
int Library::Init() {
  Close();
  try {
    headStamp_.assign(kStampBytes, 0);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  stampHeld_ = false;
  valid_ = 0;
  zero_ = ZeroAngles{};
  initialised_ = true;
  return kOk;
}

// Closing an uninitialised library succeeds and does nothing. The list lock is released before
// Purge, which takes it itself and then waits for the render threads. It is taken again for the
// teardown, so View3D, which tests closing_ and initialised_ under that lock, cannot attach a view
// halfway through.
int Library::Close() {
  if (!initialised_) return kOk;
  {
    // A render thread's callback may ask for a view while the purge below waits for the threads:
    // from here on none is attached, so no view outlives the library.
    std::lock_guard<std::mutex> views(viewListLock_);
    closing_ = true;
  }
  Purge(true);
  if (stampSource_) stampSource_->Forget();
  std::lock_guard<std::mutex> views(viewListLock_);
  drag_.Release();
  headStamp_.clear();
  headStamp_.shrink_to_fit();
  stampHeld_ = false;
  burn_.Release();
  valid_ = 0;
  initialised_ = false;
  closing_ = false;
  return kOk;
}

int Library::SetLocation(LocationData* r) {
  if (int e = CheckRecord(r, 0)) return e;
  if (!initialised_) return kRecordNotSet;
  // The bit is cleared before the copy and set again only at the end, so a record that fails its
  // check leaves the location unset rather than falling back to the previous one. The other
  // setters with checks work the same way.
  valid_ &= ~kLocationValid;
  location_ = *r;
  const float g = GravityAt(location_);
  if (!AllFinite({g, location_.latitude, location_.azimuth, location_.altitude, location_.roughness})) {
    Trace("Bad location data!");
    return kFloatingPointFault;
  }
  gravity_ = g;
  valid_ |= kLocationValid;
  return kOk;
}

// A pressure of zero asks for it to be derived, which needs the altitude and gravity of a valid
// location; with a pressure given, no location is required. The pressure that DeriveAtmosphere
// settles on is written back to the caller's record as well as to the copy.
int Library::SetMeteorology(MeteorologyData* r) {
  if (int e = CheckRecord(r, 0)) return e;
  if (!initialised_) return kRecordNotSet;
  valid_ &= ~kMeteorologyValid;
  if (r->pressure == 0.0f && !Has(kLocationValid)) return kRecordNotSet;
  meteorology_ = *r;
  const Atmosphere air = DeriveAtmosphere(meteorology_, gravity_, location_.altitude);
  if (air.faulted || !AllFinite({meteorology_.humidity, meteorology_.windDirection, meteorology_.windSpeed,
                                 meteorology_.windHeight})) {
    Trace("Bad meteorological data!");
    return kFloatingPointFault;
  }
  air_ = air;
  meteorology_.pressure = air.pressure;
  r->pressure = air.pressure;
  valid_ |= kMeteorologyValid;
  return kOk;
}

int Library::SetRifle(RifleData* r) {
  if (int e = CheckRecord(r, 6)) return e;
  if (!initialised_) return kRecordNotSet;
  valid_ &= ~kRifleValid;
  rifle_ = *r;
  valid_ |= kRifleValid;
  return kOk;
}

int Library::SetSights(SightsData* r) {
  if (int e = CheckRecord(r, 0)) return e;
  if (!initialised_) return kRecordNotSet;
  valid_ &= ~kSightsValid;
  sights_ = *r;
  // The scale is worked out and tested with the other sight values before it is stored, so
  // reticleScale_ keeps its earlier value when the record is refused.
  const float k = ReticleScale(sights_);
  if (!AllFinite({k, sights_.eyeToMuzzle, sights_.sightHeight, sights_.click1, sights_.click2})) {
    Trace("Bad sights/scope data!");
    return kFloatingPointFault;
  }
  reticleScale_ = k;
  valid_ |= kSightsValid;
  return kOk;
}

int Library::SetBullet(BulletData* r) {
  if (int e = CheckRecord(r, 1)) return e;
  if (!initialised_) return kRecordNotSet;
  valid_ &= ~kBulletValid;
  char message[kTraceBufferSize] = "";
  int e;
  {
    // View3D copies the bullet under the same lock and may be called from a render thread's
    // callback, so the record must not be seen half written. The message is traced after the lock
    // is released.
    std::lock_guard<std::mutex> lock(dataLock_);
    bullet_ = *r;
    e = ValidateBullet(bullet_, shape_, message, sizeof message);
  }
  if (e) {
    if (message[0]) Trace(message);
    return e;
  }
  // The drag tables and the mass distribution both depend on the bullet. Clearing their bits makes
  // the next flight or burn derive them again.
  valid_ &= ~(kBuiltTablesCurrent | kMassDistributionCurrent);
  valid_ |= kBulletValid | kBulletChangedForViews;
  return kOk;
}

int Library::SetCase(CaseData* r) {
  if (int e = CheckRecord(r, 2)) return e;
  if (!initialised_) return kRecordNotSet;
  valid_ &= ~kCaseValid;
  bool headChanged, firstChanged = false;
  int e;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    // The comparison must come before case_ is overwritten. A stamp is rendered for a particular
    // head, so a new head diameter, type or variant, or a changed first profile point, discards
    // it, even when CheckCase then refuses the case.
    headChanged =
        r->headDiameter != case_.headDiameter || r->caseType != case_.caseType || r->headVariant != case_.headVariant;
    case_ = *r;
    e = CheckCase(case_, headTable_, firstChanged);
  }
  if (headChanged || firstChanged) ClearHeadStamp();
  if (e) return e;
  valid_ |= kCaseValid | kCaseChangedForViews;
  return kOk;
}

int Library::SetPowder(PowderData* r) {
  if (int e = CheckRecord(r, 0)) return e;
  if (!initialised_) return kRecordNotSet;
  valid_ &= ~kPowderValid;
  // A covolume of zero is replaced by the reciprocal of the solid density, in the caller's record
  // too. A density of 1600 gives 1 / 1600 = 0.000625.
  if (r->covolume == 0.0f) r->covolume = 1.0f / r->solidDensity;
  powder_ = *r;
  valid_ |= kPowderValid;
  return kOk;
}

int Library::SetCalculation(CalculationData* r) {
  if (int e = CheckRecord(r, 0)) return e;
  if (!initialised_) return kRecordNotSet;
  calculation_ = *r;
  // The options decide how the inertia and the drag tables are made, so results derived under the
  // old options cannot be kept.
  valid_ &= ~(kBuiltTablesCurrent | kMassDistributionCurrent);
  valid_ |= kCalculationValid;
  return kOk;
}

void Library::UpdateMassDistribution() {
  if (Has(kMassDistributionCurrent)) return;
  mass_ = ComputeMassDistribution(bullet_);
  valid_ |= kMassDistributionCurrent;
}

// Fills the flight inputs with pointers to the library's own records, so they follow later changes
// and must not outlive the library. Gravity, the atmosphere and the reticle scale are copied by
// value.
int Library::PrepareFlight(FlightInputs& in) {
  const unsigned options = calculation_.options;
  float xcg = 0.0f;
  if (options & kGeometryOptions) {
    UpdateMassDistribution();
    in.axialInertia = mass_.axialInertia;
    xcg = mass_.centreOfGravity;
  } else {
    // A solid cylinder has an axial inertia of m d² / 8, and the factor 0.87 lowers that for a
    // bullet. For 0.01 kg and 0.008 m this gives 0.87 × 8e-8 = 6.96e-8 kg m².
    in.axialInertia = 0.87f * bullet_.mass * bullet_.diameter * bullet_.diameter / 8.0f;
  }
  // The last argument asks for a rebuild. The tables are marked current only after success and
  // only with a geometry option, so without one every call asks for a rebuild.
  if (int e = drag_.Prepare(bullet_, shape_, options, xcg, !Has(kBuiltTablesCurrent))) return e;
  if (options & kGeometryOptions) valid_ |= kBuiltTablesCurrent;
  in.location = &location_;
  in.meteorology = &meteorology_;
  in.rifle = &rifle_;
  in.sights = &sights_;
  in.bullet = &bullet_;
  in.shape = &shape_;
  in.options = options;
  in.gravity = gravity_;
  in.air = air_;
  in.reticleScale = reticleScale_;
  in.drag = &drag_;
  return kOk;
}

int Library::ZeroShot(ShotQuery* q, ShotResult* r) { return Fly(q, r, true); }

int Library::Shot(ShotQuery* q, ShotResult* r) { return Fly(q, r, false); }

// Shared path of Shot and ZeroShot. The angles in zero_ persist between calls: Init resets them,
// ComputeZero and ComputeShot both receive them, and AdjustSights uses them too.
int Library::Fly(ShotQuery* q, ShotResult* r, bool zeroing) {
  if (int e = CheckRecords(q, 3, r, 4)) return e;
  if (!initialised_ || !Has(kFlightNeeds)) return kRecordNotSet;
  query_ = *q;
  // A zero keeps the last shot's angles and position; a shot takes the caller's header.
  if (zeroing) {
    result_.size = sizeof(ShotResult);
    result_.version = 4;
  } else {
    std::memcpy(&result_, r, 8);
  }
  FlightInputs in;
  if (int e = PrepareFlight(in)) return e;
  // The calculation runs on a copy, so after an error both result_ and the caller's record still
  // hold what they held before. That matters because a later zero starts from result_.
  ShotResult work = result_;
  const char* where = nullptr;
  const int e = zeroing ? ComputeZero(in, query_, work, zero_, counter_, &where)
                        : ComputeShot(in, query_, zero_, work, counter_, &where);
  if (e) {
    if (where) Trace(where);
    return e;
  }
  result_ = work;
  *r = result_;
  return kOk;
}

int Library::AdjustSights(SightAdjustment* r) {
  if (int e = CheckRecord(r, 0)) return e;
  if (!initialised_ || !Has(kFlightNeeds)) return kRecordNotSet;
  // The adjustment is made on the library's copy, and the caller's record is overwritten only on
  // success.
  adjustment_ = *r;
  if (int e = ComputeSightAdjustment(sights_, adjustment_, zero_)) {
    Trace("Error adjusting sights!");
    return e;
  }
  *r = adjustment_;
  return kOk;
}

int Library::Coppock(CoppockData* d, CoppockResult* r) {
  if (int e = CheckRecords(d, 0, r, 0)) return e;
  if (!initialised_ || !Has(kCoppockNeeds)) return kRecordNotSet;
  coppock_ = *d;
  // Only the first 8 bytes, the size and version, come from the caller. The rest of the stored
  // result is left for ComputeCoppock to fill.
  std::memcpy(&coppockResult_, r, 8);
  if (int e = ComputeCoppock(coppock_, bullet_, rifle_, coppockResult_)) {
    Trace("Error calculating Coppock's model!");
    return e;
  }
  *r = coppockResult_;
  return kOk;
}

// Common preparation for Burn and CheckPowder. The seating is worked out afresh each time because
// either the bullet or the case may have changed, and a bullet that does not fit ends the call
// before any simulation starts.
int Library::PrepareBurn(BurnInputs& in) {
  UpdateMassDistribution();
  const Seating seat = SeatingOf(bullet_, case_);
  if (int e = CheckBulletInCase(bullet_, case_, seat)) return e;
  if (!AllFinite({mass_.volume, mass_.centreOfGravity, mass_.axialInertia, seat.depth, seat.area, seat.bulletVolume}))
    return kFloatingPointFault;
  in.bullet = &bullet_;
  in.cartridge = &case_;
  in.rifle = &rifle_;
  in.powder = &powder_;
  in.axialInertia = mass_.axialInertia;
  return kOk;
}

int Library::Burn(BurnResult* r) {
  if (int e = CheckRecord(r, 0)) return e;
  if (!initialised_ || !Has(kBurnNeeds)) return kRecordNotSet;
  // The run replaces the stored history, so the bit is dropped first and restored only on success.
  // After a failed run BurnData answers kRecordNotSet instead of sampling a partial history.
  valid_ &= ~kBurnHistoryValid;
  std::memcpy(&burnResult_, r, 8);
  BurnInputs in;
  if (int e = PrepareBurn(in)) return e;
  if (int e = burn_.Run(in, powder_.charge, 2, burnResult_)) return e;
  *r = burnResult_;
  valid_ |= kBurnHistoryValid;
  return kOk;
}

// Samples the history of the last successful Burn or CheckPowder. Setting a new bullet, case or
// powder does not clear the history bit, so the samples describe the records as they were at that
// run.
int Library::BurnData(BurnSampleRequest* r, BurnSample* samples) {
  if (int e = CheckRecord(r, 0)) return e;
  if (!initialised_ || !Has(kBurnHistoryValid)) return kRecordNotSet;
  if (r->count < 2) return kTooFewSamples;
  if (!samples) return kWrongSize;
  return burn_.Resample(*r, samples);
}

int Library::CheckPowder(PowderCheck* c, BurnResult* r) {
  if (int e = CheckRecords(c, 1, r, 0)) return e;
  if (!initialised_ || !Has(kBurnNeeds)) return kRecordNotSet;
  valid_ &= ~kBurnHistoryValid;
  check_ = *c;
  std::memcpy(&burnResult_, r, 8);
  BurnInputs in;
  if (int e = PrepareBurn(in)) return e;
  // The namespace must be spelled out, since inside this member function the plain name would find
  // the member itself.
  if (int e = trajex::CheckPowder(in, check_, burn_, burnResult_)) return e;
  *r = burnResult_;
  // Only bytes 72 to 83 of the check record are outputs for the caller; the rest of that record is
  // left as it was passed in. The offset ties this line to the layout of PowderCheck.
  std::memcpy(reinterpret_cast<char*>(c) + 72, reinterpret_cast<const char*>(&check_) + 72, 12);
  valid_ |= kBurnHistoryValid;
  return kOk;
}

// The volume left for powder is the case capacity less the part of the bullet seated inside. A
// capacity of 3.5e-6 m³ with 0.4e-6 m³ of bullet in it gives 3.1e-6 m³.
int Library::GetCaseVolume(float* volume) {
  if (!volume) return kWrongSize;
  if (!initialised_ || !Has(kBulletValid | kCaseValid)) return kRecordNotSet;
  const Seating s = SeatingOf(bullet_, case_);
  if (int e = CheckBulletInCase(bullet_, case_, s)) return e;
  *volume = case_.capacity - s.bulletVolume;
  return kOk;
}

int Library::View3D(void* window, int index, float angle, float speed, float third, void* data) {
  // Only the low 16 bits select the view, so 0x10003 means view 3, while -1 becomes 0xFFFF and is
  // refused as too high.
  const unsigned view = static_cast<unsigned>(index) & 0xFFFFu;
  if (view > 5) return kViewIndexTooHigh;
  // Needs by view number: view 0 requires no record, 1 the case, 2 the bullet, and 3 to 5 both.
  // View 5 also requires the bullet to fit the case.
  static const uint16_t kNeeds[6] = {
      0, kCaseValid, kBulletValid, kCaseValid | kBulletValid, kCaseValid | kBulletValid, kCaseValid | kBulletValid};
  if (!initialised_ || !Has(kNeeds[view])) return kRecordNotSet;
  if (view == 5)
    if (int e = CheckBulletInCase(bullet_, case_, SeatingOf(bullet_, case_))) return e;
  // A call without a window only checks.
  if (!window) return kOk;
  const int shown = static_cast<int>(view);
  // The default stamp is rendered only when the view shows the case and no stamp is held. This
  // happens before any lock is taken here, as StoreStamp locks dataLock_ itself.
  if (IndexShowsCase(shown) && !stampHeld_) {
    std::vector<uint8_t> image;
    const int e = RenderStamp(DefaultStampLines(), case_, stampSource_ ? stampSource_->Glyphs() : nullptr,
                              stampSource_ ? stampSource_->Pictures() : nullptr, &image);
    if (int stored = StoreStamp(e, &image)) return stored;
  }
  // Must come before the list lock is taken, because Purge locks the same non-recursive mutex.
  Purge(false);
  std::lock_guard<std::mutex> list(viewListLock_);
  // Tested again under the lock, since Close may have started after the first test.
  if (closing_ || !initialised_) return kRecordNotSet;
  CartridgeView* target = nullptr;
  // A view that is already closing is passed over, so its window can be given a new one.
  for (auto& v : views_)
    if (v->Window() == window && !v->Closing()) target = v.get();
  if (!target) {
    if (!viewPlatform_) return kNoViewOrBadCaseTable;
    std::vector<uint8_t> stamp;
    unsigned serial;
    BulletData bullet;
    CaseData caseData;
    {
      // The stamp and its serial are copied under one lock so that they belong together. Attach
      // then works from these copies with dataLock_ free.
      std::lock_guard<std::mutex> lock(dataLock_);
      if (stampHeld_) stamp = headStamp_;
      serial = stampSerial_;
      bullet = bullet_;
      caseData = case_;
    }
    std::unique_ptr<CartridgeView> made = viewPlatform_->Attach(window, data, stamp, serial, bullet, caseData);
    if (!made) return kNoViewOrBadCaseTable;
    target = made.get();
    views_.insert(views_.begin(), std::move(made));
  }
  std::lock_guard<std::mutex> hold(target->Lock());
  BulletData bullet;
  CaseData caseData;
  uint32_t changed;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    bullet = bullet_;
    caseData = case_;
    // The change bits are handed to SetView and cleared, so a later call reports only records set
    // after this one.
    changed = valid_ & (kCaseChangedForViews | kBulletChangedForViews);
    valid_ &= ~changed;
    // A stamp stored (or cleared) since the view last took one goes into its spare slot.
    if (target->StampSerialTaken() != stampSerial_)
      target->TakeStamp(stampHeld_ ? headStamp_ : std::vector<uint8_t>(), stampSerial_);
  }
  target->SetView(shown, angle, speed, third, changed, bullet, caseData);
  return kOk;
}

// Registers the callback and flags with the view on this window. The status pointer may be null;
// otherwise it must have room for a whole ViewStatus.
int Library::Status3D(void* window, void* status, int flags, void* callback) {
  std::lock_guard<std::mutex> list(viewListLock_);
  for (auto& v : views_) {
    if (v->Window() != window || v->Closing()) continue;
    std::lock_guard<std::mutex> hold(v->Lock());
    const ViewStatus s = v->Register(reinterpret_cast<ViewCallback>(callback), flags);
    if (status) std::memcpy(status, &s, sizeof s);
    return kOk;
  }
  return kNoViewOrBadCaseTable;  // no view on this window
}

// Views that are closing or whose window has gone still count until a Purge removes them.
size_t Library::ViewCount() {
  std::lock_guard<std::mutex> list(viewListLock_);
  return views_.size();
}

// Each pointer is released before the list is cleared, so no view's destructor runs.
void Library::AbandonViews() {
  std::lock_guard<std::mutex> list(viewListLock_);
  for (auto& v : views_)
    static_cast<void>(v.release());  // NOLINT(bugprone-unused-return-value): left to the exiting process
  views_.clear();
}

// With all set, every view leaves. Otherwise a view leaves once it is detached, or if its window
// has gone and it is not already closing; one still in the middle of closing stays for a later
// call.
void Library::Purge(bool all) {
  std::vector<std::unique_ptr<CartridgeView>> leaving;
  {
    std::lock_guard<std::mutex> list(viewListLock_);
    for (auto it = views_.begin(); it != views_.end();) {
      if (all || (*it)->Detached() || (!(*it)->Closing() && (*it)->WindowGone())) {
        leaving.push_back(std::move(*it));
        it = views_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Detached outside the list lock: a render thread's callback may be waiting for that lock,
  // and the thread must end before its view goes.
  for (auto& v : leaving) v->Detach();
}

// Takes the outcome of a render: an error clears the held stamp and is passed back. On success the
// image is swapped in rather than copied, so the caller's vector must not be used as the image
// afterwards.
int Library::StoreStamp(int error, std::vector<uint8_t>* image) {
  std::lock_guard<std::mutex> lock(dataLock_);
  if (error != kOk) {
    ClearHeadStamp();
    return error;
  }
  // The same stamp again only marks it present; a new one is stored and the views are told.
  if (!stampHeld_ || *image != headStamp_) {
    headStamp_.swap(*image);
    ++stampSerial_;
  }
  stampHeld_ = true;
  return kOk;
}

int Library::BaseStamp(BaseStampHeader* r) {
  if (!r) return kWrongSize;
  if (r->version != 0) return kWrongVersion;
  // A line count of -1 means clear the stamp and is sized as no lines. The expected size is 12
  // bytes plus 44 per line, so two lines need 100. The product is formed in 64 bits so that a huge
  // count cannot wrap round to a matching size.
  const int64_t lines = r->lines == -1 ? 0 : r->lines;
  if (lines < 0 || r->size != 12 + 44 * lines) return kWrongSize;
  if (!initialised_ || !Has(kCaseValid)) return kRecordNotSet;
  // Clearing differs from sending no lines. After a clear nothing is held, and View3D renders the
  // default stamp when it next shows the case; with zero lines the flat head is itself stored as
  // the held stamp.
  if (r->lines == -1) {
    std::lock_guard<std::mutex> lock(dataLock_);
    ClearHeadStamp();
    return kOk;
  }
  std::vector<uint8_t> image;
  int e = kOk;
  if (r->lines == 0) {
    // No lines: a flat head, which shading makes white everywhere.
    e = RenderStamp({}, case_, nullptr, nullptr, &image);
  } else if (!stampSource_) {
    e = kNoViewOrBadCaseTable;  // no glyphs or pictures to render with
  } else {
    std::vector<StampLine> decoded;
    std::vector<std::unique_ptr<GreyBitmap>> bitmaps;
    e = stampSource_->Decode(r, &decoded, &bitmaps);
    if (e == kOk) e = RenderStamp(decoded, case_, stampSource_->Glyphs(), stampSource_->Pictures(), &image);
  }
  // Errors go through StoreStamp too, so a stamp that fails to decode or render also removes the
  // one held before.
  return StoreStamp(e, &image);
}

}  // namespace trajex

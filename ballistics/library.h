// The library's one process-wide state and the operations behind its exports. Each operation
// checks its records in the fixed order (size 501, version 502, valid bits 500), works on the
// library's own copies, and answers an error number; the exports only forward to it.
#pragma once

#include "ballistics/drag.h"
#include "ballistics/exterior.h"
#include "ballistics/interior.h"
#include "ballistics/trace.h"
#include "ballistics/trajex.h"
#include "ballistics/view_list.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace trajex {

class IStampPictures;
class IStampGlyphs;
struct StampLine;
struct GreyBitmap;

// What the head stamp needs of the window system: the record's lines decoded from the caller's
// memory, glyphs and pictures.
class IStampSource {
 public:
  virtual ~IStampSource() = default;
  // The lines of a record whose size is checked; pictures given by the caller are converted into
  // *bitmaps, which the lines point into. 0 or an error number.
  virtual int Decode(const BaseStampHeader* record, std::vector<StampLine>* lines,
                     std::vector<std::unique_ptr<GreyBitmap>>* bitmaps) = 0;
  virtual IStampGlyphs* Glyphs() = 0;
  virtual IStampPictures* Pictures() = 0;
  // RFClose: the standard picture is read again when next needed.
  virtual void Forget() = 0;
};

class Library {
 public:
  explicit Library(TraceSink* trace = nullptr) : trace_(trace) {}

  int Init();
  int Close();
  int Version() const { return kLibraryVersion; }
  int SetLocation(LocationData* record);
  int SetMeteorology(MeteorologyData* record);
  int SetRifle(RifleData* record);
  int SetSights(SightsData* record);
  int SetBullet(BulletData* record);
  int SetCase(CaseData* record);
  int SetPowder(PowderData* record);
  int SetCalculation(CalculationData* record);
  int ZeroShot(ShotQuery* query, ShotResult* result);
  int Shot(ShotQuery* query, ShotResult* result);
  int AdjustSights(SightAdjustment* record);
  int Coppock(CoppockData* data, CoppockResult* result);
  int Burn(BurnResult* result);
  int BurnData(BurnSampleRequest* request, BurnSample* samples);
  int CheckPowder(PowderCheck* check, BurnResult* result);
  int GetCaseVolume(float* volume);
  int View3D(void* window, int index, float angle, float speed, float third, void* data);
  int Status3D(void* window, void* status, int flags, void* callback);
  int BaseStamp(BaseStampHeader* record);

  // The window system's side of the views and the stamp (none: views cannot be made, and text or
  // picture lines answer 999).
  void SetPlatform(IViewPlatform* views, IStampSource* stamps) {
    viewPlatform_ = views;
    stampSource_ = stamps;
  }
  size_t ViewCount();
  // At process exit the threads are gone and the windows going: the views are left as they are.
  void AbandonViews();

  bool Initialised() const { return initialised_; }
  uint16_t ValidBits() const { return valid_; }
  ZeroAngles Zero() const { return zero_; }
  bool HasHeadStamp() const { return stampHeld_; }
  // The stamp image (256 x 256 luminance) and a number that changes whenever the views must take
  // the stamp again (a new one stored, or the stamp cleared).
  const std::vector<uint8_t>& HeadStamp() const { return headStamp_; }
  unsigned StampSerial() const { return stampSerial_; }
  unsigned long long Steps() const { return counter_.steps; }
  size_t BurnStates() const { return burn_.States(); }
  const BulletData& Bullet() const { return bullet_; }
  const CaseData& Case() const { return case_; }

 private:
  bool Has(uint16_t bits) const { return (valid_ & bits) == bits; }
  void Trace(const char* message);
  void UpdateMassDistribution();
  int PrepareFlight(FlightInputs& in);
  int Fly(ShotQuery* query, ShotResult* result, bool zeroing);
  int PrepareBurn(BurnInputs& in);
  int StoreStamp(int error, std::vector<uint8_t>* image);
  // Views whose window is gone (all of them when closing) leave the list and are detached.
  void Purge(bool all);
  void ClearHeadStamp() {
    stampHeld_ = false;
    ++stampSerial_;  // the views are told a stamp is waiting: they render the default one
  }

  TraceSink* trace_;
  std::mutex dataLock_;
  std::mutex viewListLock_;
  // Read by a render thread's callback calling the library while the caller closes it.
  std::atomic<bool> initialised_{false};
  // From the start of Close until it ends, under viewListLock_: no view is attached in between.
  bool closing_ = false;
  uint16_t valid_ = 0;

  LocationData location_{};
  MeteorologyData meteorology_{};
  RifleData rifle_{};
  SightsData sights_{};
  BulletData bullet_{};
  CaseData case_{};
  PowderData powder_{};
  CalculationData calculation_{};
  ShotQuery query_{};
  ShotResult result_{};
  SightAdjustment adjustment_{};
  CoppockData coppock_{};
  CoppockResult coppockResult_{};
  BurnResult burnResult_{};
  PowderCheck check_{};

  float gravity_ = 0;
  Atmosphere air_;
  float reticleScale_ = 1;
  BulletShape shape_;
  DragModel drag_;
  MassDistribution mass_;
  ZeroAngles zero_;
  CasePoint headTable_[10] = {};
  std::vector<uint8_t> headStamp_;  // 256 x 256 while initialised
  bool stampHeld_ = false;
  unsigned stampSerial_ = 0;
  BurnSimulation burn_;
  StepCounter counter_;
  IViewPlatform* viewPlatform_ = nullptr;
  IStampSource* stampSource_ = nullptr;
  std::vector<std::unique_ptr<CartridgeView>> views_;  // the newest first
};

}  // namespace trajex

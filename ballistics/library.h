// The library's one process-wide state and the operations behind its exports. Each operation
// checks its records in the fixed order (size 501, version 502, valid bits 500), works on the
// library's own copies, and answers an error number; the exports only forward to it.
#pragma once

#include "ballistics/drag.h"
#include "ballistics/exterior.h"
#include "ballistics/interior.h"
#include "ballistics/trace.h"
#include "ballistics/trajex.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace trajex {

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
  void ClearHeadStamp() {
    stampHeld_ = false;
    ++stampSerial_;  // the views are told a stamp is waiting: they render the default one
  }

  TraceSink* trace_;
  std::mutex dataLock_;
  std::mutex viewListLock_;
  bool initialised_ = false;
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
};

}  // namespace trajex

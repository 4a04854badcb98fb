// VKGraph's exports of shots, laser adjust, trap calibration, and the coaching and set-up shots.
#include "aim.h"
#include "calibrate.h"
#include "laser_adjust.h"
#include "perfect_shot.h"
#include "point_of_impact.h"
#include "setup.h"
#include "shot.h"
#include "shot_queries.h"
#include "vkgraph.h"

using namespace vk::engine;

extern "C" {

// The record is both question and answer. The library's tests show the order: a record of the
// wrong size is left untouched, while one of the right size gets its options cleared even when the
// shot is then refused.
uint16_t VKAPI VKShot(uint32_t trap, ShotRecord* record) { return ShootTrap(TheEngine(), trap, record); }
uint16_t VKAPI VKCalibrateTrap(uint32_t trap, const ClayParameters* clay) {
  return CalibrateTrap(TheEngine(), trap, clay);
}
// The failures pointer receives a count apart from the returned number; it is written as 0 even
// when the call is refused because the simulator has no heads.
uint16_t VKAPI VKSetLaserAdjust(uint16_t head, LaserAdjustEntry* entries, uint32_t count, int16_t replace,
                                uint32_t* failures) {
  return SetLaserAdjust(TheEngine(), head, entries, count, replace, failures);
}
// The entry is filled in as the answer. Where no point exists the call still returns 0, and a
// strength of 0xFFFF says so.
uint16_t VKAPI VKGetLaserAdjust(uint16_t head, LaserAdjustEntry* entry) {
  return GetLaserAdjust(TheEngine(), head, entry);
}
uint16_t VKAPI VKClearLaserAdjust() { return ClearLaserAdjust(TheEngine()); }
// Servo calibration is done through the simulator set-up; this entry only says so.
uint16_t VKAPI VKCalibrateServo(uint32_t) { return vk::kBadEnvironmentData; }

uint16_t VKAPI VKPerfectShot(uint32_t trap, ShotRecord* record, PerfectShotPoint* point) {
  return PerfectShot(TheEngine(), trap, record, point);
}
// The request is untyped here, so the compiler cannot catch a wrong record; its form is settled in
// the core.
uint16_t VKAPI VKPointOfImpact(ShotRecord* record, void* request) {
  return PointOfImpact(TheEngine(), record, request);
}
// Each range is followed by its own result: range1 by speed, range2 by time.
uint16_t VKAPI VKTest(uint32_t trap, float range1, float* speed, float range2, float* time) {
  return TestTrap(TheEngine(), trap, range1, speed, range2, time);
}
// The four unnamed values keep 16 bytes of arguments matching what a 32-bit caller pushes.
uint16_t VKAPI VKTarget(uint32_t, uint32_t, uint32_t, uint32_t) { return vk::kBadEnvironmentData; }
// Unlike VKTarget, this answers success, and does nothing else.
uint16_t VKAPI VKTestV4(uint32_t, uint32_t) { return 0; }
uint16_t VKAPI VKAim(AimRequest* request) { return ComputeAim(TheEngine(), request, 0, 0); }
uint16_t VKAPI VKAimEx(AimRequestEx* request) { return AimEx(TheEngine(), request); }
uint16_t VKAPI VKCalibrateMuzzle(MuzzleCalibration* record) { return CalibrateMuzzle(TheEngine(), record); }
uint16_t VKAPI VKCalibrateMuzzleEx(MuzzleCalibrationEx* record) { return CalibrateMuzzleEx(TheEngine(), record); }
uint16_t VKAPI VKGetShotPosition(uint32_t trap, float time, float* position) {
  return GetShotPosition(TheEngine(), trap, time, position);
}
uint16_t VKAPI VKGetShotPositionEx(uint32_t trap, ShotPositionQuery* query) {
  return GetShotPositionEx(TheEngine(), trap, query);
}

}  // extern "C"

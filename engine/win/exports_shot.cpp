// VKGraph's exports of shots, laser adjust and trap calibration.
#include "calibrate.h"
#include "laser_adjust.h"
#include "setup.h"
#include "shot.h"
#include "vkgraph.h"

using namespace vk::engine;

extern "C" {

uint16_t VKAPI VKShot(uint32_t trap, ShotRecord* record) { return ShootTrap(TheEngine(), trap, record); }
uint16_t VKAPI VKCalibrateTrap(uint32_t trap, const ClayParameters* clay) {
  return CalibrateTrap(TheEngine(), trap, clay);
}
uint16_t VKAPI VKSetLaserAdjust(uint16_t head, LaserAdjustEntry* entries, uint32_t count, int16_t replace,
                                uint32_t* failures) {
  return SetLaserAdjust(TheEngine(), head, entries, count, replace, failures);
}
uint16_t VKAPI VKGetLaserAdjust(uint16_t head, LaserAdjustEntry* entry) {
  return GetLaserAdjust(TheEngine(), head, entry);
}
uint16_t VKAPI VKClearLaserAdjust() { return ClearLaserAdjust(TheEngine()); }
// Servo calibration is done through the simulator set-up; this entry only says so.
uint16_t VKAPI VKCalibrateServo(uint32_t) { return vk::kBadEnvironmentData; }

}  // extern "C"

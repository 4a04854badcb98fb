// A shooter's gun: a shotgun with two barrels (each with its choke, load and point of impact),
// or a rifle or pistol that carries the ballistics library's rifle and bullet records. The
// current gun feeds every evaluated or drawn shot (FillShotParameters) and the point-of-impact
// computation of the gun editor (RecalcPoi).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ballistics/trajex.h"
#include "platform/core/cstring.h"
#include "vkgraph.h"

class CAppData;

// What a gun asks of the engine binding.
class GunEngine {
 public:
  virtual ~GunEngine() = default;
  // The engine's error number, 0 for success; fills the shot record's angles and the request.
  virtual std::uint16_t PointOfImpact(ShotRecord& shot, PoiRequest& request) = 0;
  // The binding's engine error box ("VKGraph error %d in %s ...").
  virtual void ReportEngineError(int error, const wchar_t* operation) = 0;
};

namespace gun {
enum Type : int { kShotgun = 0, kRifle = 1, kPistol = 2 };
enum Configuration : int { kOverAndUnder = 0, kSideBySide = 1, kSingleBarrel = 2 };
constexpr std::uint32_t kShotRecordSize = 208;
constexpr std::uint32_t kLongShotRecordSize = 248;
}  // namespace gun

// One barrel's settings.
struct GunBarrel {
  int choke = 0;            // choke record key
  int cartridge = 0;        // the gun editor's cartridge; 0 none
  int shotWeight = 8;       // index into the shot loads
  int shotSize = 8;         // index into the pellets
  double velocity = 420;    // m/s
  double poiDistance = 32;  // metres
  int poiOption = 1;        // 1 given as a percentage, 0 as a height
  double poiPercentage = 50;
  double poiHigh = 0;      // metres
  double poiAngle = 0.14;  // degrees, computed by RecalcPoi
};

class CGunDetails {
 public:
  // The defaults of a new gun of a type; both barrels take the first choke record's key (0
  // without one); the zero distance follows the setting ImperialMeasures. The configuration
  // object gives the equipment tables and must outlive the gun.
  CGunDetails(const CAppData& settings, int gunType);

  int GunID = 0;
  int GunType;
  CString name;
  double barrelLength = 0.9;  // shotguns, metres
  double gauge = 0;
  GunBarrel barrels[2];
  double muzzleAdjustment[2] = {};  // X, Y
  int BarrelConfiguration = gun::kOverAndUnder;
  double DistanceBetweenBarrels = 0.022;
  double BeadBarrelDistance = 0.02;  // rifles: the sight height
  int BarrelWithLaser = 1;
  int FirstFireBarrel = 1;
  double horizontalPoiAngle[2] = {};  // degrees
  PoiRequest poiRequest = {};
  bool muzzleAligned = false;  // kept for the run only
  std::uint8_t muzzleCalibration[24] = {};
  int Sharing = 0;  // 1: every shooter may use it
  RifleData rifle;
  BulletData bullet;
  int Calibre = 2;
  double ZeroDistance;
  int TwistRatio = 12;
  std::uint32_t NoFireTime = 0;  // ms
  int NumShots;
  float lastPoi[2] = {};  // vertical and horizontal angle of the last RecalcPoi

  // Every value of the other gun, field by field (an exercise's gun from another exercise).
  void CopyFrom(const CGunDetails& other) { *this = other; }

  // Barrel 1 for n == 1, barrel 2 for any other n.
  GunBarrel& Barrel(int n) { return barrels[n == 1 ? 0 : 1]; }
  const GunBarrel& Barrel(int n) const { return barrels[n == 1 ? 0 : 1]; }

  // The label index (0..3) of barrel n: root message 760 + the result names it.
  int GetBarrelMode(int n) const;

  // The engine's shot record for barrel n (1, else 2) at a time after launch: the first 208
  // bytes, size 208. A choke the tables do not have takes the first choke (zeros without
  // one); a shot weight or size outside the tables gives zeros.
  void FillShotParameters(ShotRecord& record, int barrel, double shotTime) const;

  // The point of impact of barrel n fired from position p (1 or 2) at an eye height, computed
  // by the engine into request; the engine's error, or -1 for a choke the tables do not have.
  int RecalcPoi(int barrel, int position, double eyeHeight, GunEngine& engine, PoiRequest& request);

 private:
  // Velocity, choke, load and pellet values of a barrel (offsets 12 to 48); false when its
  // choke is not in the tables (and no first choke stands in).
  bool FillLoad(ShotRecord& record, const GunBarrel& barrel, bool firstChokeForUnknown) const;

  const CAppData* m_settings;
};

// A shooter's guns, owned.
class GunList {
 public:
  int GetCount() const { return static_cast<int>(m_guns.size()); }
  CGunDetails* Get(int i) const;  // from 0; null outside
  CGunDetails* Add(std::unique_ptr<CGunDetails> gun);
  // Takes the gun out of the list; null when it is not there.
  std::unique_ptr<CGunDetails> Remove(const CGunDetails* gun);
  bool Contains(const CGunDetails* gun) const;
  void DeleteAll() { m_guns.clear(); }
  auto begin() const { return m_guns.begin(); }
  auto end() const { return m_guns.end(); }

 private:
  std::vector<std::unique_ptr<CGunDetails>> m_guns;
};

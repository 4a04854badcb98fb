/*
 * Drives the ballistics library through its record setters and calculations, and checks the error
 * numbers and results that come back. A table of calls with record sizes and versions feeds raw
 * byte buffers to the header checks, while the later tests fill typed records from the fixtures. A
 * Library needs Init before its setters accept a record, and a calculation needs its own set of
 * records before it answers kOk. Several tests follow the state kept between calls: valid bits,
 * zero angles, the head stamp and its serial. The last two feed in bad numbers and expect an error
 * number, a trace line or finite results.
 */
#include "ballistics/library.h"
#include "ballistics/tests/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>

using namespace trajex;
using namespace trajex::testing;

namespace {

// Raw storage that can pose as whichever record a call takes. It starts zeroed and holds 512
// bytes, well above the largest size in kExports (132), so a header that claims 4 bytes too many
// still describes memory inside the array.
struct Buffer {
  alignas(8) unsigned char bytes[512] = {};
  // Writes the two leading fields shared by the records in kExports: size at offset 0, version at
  // offset 4. The header is set apart from the record type, so a test can make it disagree with
  // the real struct.
  void Header(int32_t size, int32_t version) {
    std::memcpy(bytes, &size, 4);
    std::memcpy(bytes + 4, &version, 4);
  }
  template <class T>
  T* As() {
    // The cast only reinterprets the bytes. The 8-byte alignment of the array is what lets record
    // types with wider fields be read through this pointer.
    return reinterpret_cast<T*>(bytes);
  }
};

// One library call with the headers it accepts. The call takes two buffers whether or not it uses
// the second, so that a single loop can run every row.
struct Export {
  const char* name;
  std::function<int(Library&, Buffer&, Buffer&)> call;
  int size1, version1;
  // A 0 in size2 makes the test leave the second buffer zeroed and skip the checks on it.
  int size2, version2;  // 0: one record
  // Mask of the valid bits the call depends on. The header test only asks whether it is nonzero; 0
  // marks a setter, for which the missing-record check is skipped.
  uint16_t needs;
};

// Columns after the call are size and version of the first record, size and version of the second,
// then the needed bits. RFZeroShot, for example, takes a 40-byte query of version 3 and an 84-byte
// result of version 4. A change to a record's layout or version has to be repeated here.
const Export kExports[] = {
    {"RFSetLocation", [](Library& l, Buffer& a, Buffer&) { return l.SetLocation(a.As<LocationData>()); }, 24, 0, 0, 0,
     0},
    {"RFSetMeteorology", [](Library& l, Buffer& a, Buffer&) { return l.SetMeteorology(a.As<MeteorologyData>()); }, 32,
     0, 0, 0, 0},
    {"RFSetRifle", [](Library& l, Buffer& a, Buffer&) { return l.SetRifle(a.As<RifleData>()); }, 32, 6, 0, 0, 0},
    {"RFSetSights", [](Library& l, Buffer& a, Buffer&) { return l.SetSights(a.As<SightsData>()); }, 44, 0, 0, 0, 0},
    {"RFSetBullet", [](Library& l, Buffer& a, Buffer&) { return l.SetBullet(a.As<BulletData>()); }, 72, 1, 0, 0, 0},
    {"RFSetCase", [](Library& l, Buffer& a, Buffer&) { return l.SetCase(a.As<CaseData>()); }, 132, 2, 0, 0, 0},
    {"RFSetPowder", [](Library& l, Buffer& a, Buffer&) { return l.SetPowder(a.As<PowderData>()); }, 48, 0, 0, 0, 0},
    {"RFSetCalculation", [](Library& l, Buffer& a, Buffer&) { return l.SetCalculation(a.As<CalculationData>()); }, 12,
     0, 0, 0, 0},
    {"RFZeroShot", [](Library& l, Buffer& a, Buffer& b) { return l.ZeroShot(a.As<ShotQuery>(), b.As<ShotResult>()); },
     40, 3, 84, 4, 0x009F},
    {"RFShot", [](Library& l, Buffer& a, Buffer& b) { return l.Shot(a.As<ShotQuery>(), b.As<ShotResult>()); }, 40, 3,
     84, 4, 0x009F},
    {"RFAdjustSights", [](Library& l, Buffer& a, Buffer&) { return l.AdjustSights(a.As<SightAdjustment>()); }, 24, 0, 0,
     0, 0x009F},
    {"RFCoppock",
     [](Library& l, Buffer& a, Buffer& b) { return l.Coppock(a.As<CoppockData>(), b.As<CoppockResult>()); }, 60, 0, 32,
     0, 0x0034},
    {"RFBurn", [](Library& l, Buffer& a, Buffer&) { return l.Burn(a.As<BurnResult>()); }, 80, 0, 0, 0, 0x0076},
    {"RFBurnData",
     [](Library& l, Buffer& a, Buffer& b) {
       // The count is set inside the call because the test zeroes the buffers before each attempt,
       // so a value stored earlier would be lost.
       a.As<BurnSampleRequest>()->count = 2;
       return l.BurnData(a.As<BurnSampleRequest>(), b.As<BurnSample>());
     },
     20, 0, 0, 0, 0x0800},
    {"RFCheckPowder",
     [](Library& l, Buffer& a, Buffer& b) { return l.CheckPowder(a.As<PowderCheck>(), b.As<BurnResult>()); }, 84, 1, 80,
     0, 0x0076},
};

// A library with every record set and valid.
void SetEverything(Library& lib, uint8_t options = 0) {
  // The flight records come from the shared fixture helper; the case and powder are added here to
  // complete the eight.
  SetFlightRecords(lib, Bullet(), options, Sights(0.05f));
  CaseData c = Case();
  PowderData p = Powder();
  p.force = 4.0e6f;
  // A failed ASSERT in a helper returns from the helper only. The calling test goes on with the
  // remaining records unset, so its later failures may be a consequence of this one.
  ASSERT_EQ(lib.SetCase(&c), kOk);
  ASSERT_EQ(lib.SetPowder(&p), kOk);
}

}  // namespace

// Uses libraries that are initialised but hold no records. A header error therefore has to win
// over kRecordNotSet, which shows that the headers are checked before the valid bits.
TEST(RecordChecks, SizeThenVersionThenValidBits) {
  for (const Export& e : kExports) {
    SCOPED_TRACE(e.name);
    Library lib;
    lib.Init();
    Buffer a, b;
    // Restores two good headers before each attempt, so that one attempt differs from a correct
    // call only in the field it spoils.
    auto reset = [&] {
      a = Buffer{};
      b = Buffer{};
      a.Header(e.size1, e.version1);
      if (e.size2) b.Header(e.size2, e.version2);
    };
    reset();
    // Both fields are wrong here, so the answer shows which is checked first. For RFSetRifle the
    // header reads size 36, version 7, and the size error is the one expected.
    a.Header(e.size1 + 4, e.version1 + 1);
    EXPECT_EQ(e.call(lib, a, b), kWrongSize) << "a wrong size answers 501 even with a wrong version";
    reset();
    a.Header(e.size1 - 4, e.version1);
    EXPECT_EQ(e.call(lib, a, b), kWrongSize);
    reset();
    a.Header(e.size1, e.version1 + 1);
    EXPECT_EQ(e.call(lib, a, b), kWrongVersion);
    // The first header stays correct in this block, so the error can only come from the second
    // record. One extra byte, 85 instead of 84 for a shot result, is enough to be refused.
    if (e.size2) {
      reset();
      b.Header(e.size2 + 1, e.version2);
      EXPECT_EQ(e.call(lib, a, b), kWrongSize);
      reset();
      b.Header(e.size2, e.version2 + 1);
      EXPECT_EQ(e.call(lib, a, b), kWrongVersion);
    }
    if (e.needs) {
      // With good headers the empty library is the only obstacle left, and the call must report
      // it.
      reset();
      EXPECT_EQ(e.call(lib, a, b), kRecordNotSet);
    }
  }
  Library lib;
  lib.Init();
  // A null record is answered like a wrong size, not with an error number of its own.
  EXPECT_EQ(lib.SetBullet(nullptr), kWrongSize);
  EXPECT_EQ(lib.GetCaseVolume(nullptr), kWrongSize);
}

// Proves each mask from both sides. Running with just the needed records shows that no further one
// is required, and leaving out one at a time shows that each is. RFBurn's 0x0076 has five bits
// set, so it gets one full run and five partial ones.
TEST(RecordChecks, EachCalculationNeedsExactlyItsRecords) {
  struct Setter {
    uint16_t bit;
    // The setters' return codes are dropped. A refused record leaves its bit clear and so shows up
    // as a failure of the calculation.
    std::function<void(Library&)> set;
  };
  const Setter setters[] = {
      {kLocationValid,
       [](Library& l) {
         LocationData r = Location();
         l.SetLocation(&r);
       }},
      {kMeteorologyValid,
       [](Library& l) {
         MeteorologyData r = Meteorology();
         l.SetMeteorology(&r);
       }},
      {kRifleValid,
       [](Library& l) {
         RifleData r = Rifle();
         l.SetRifle(&r);
       }},
      {kSightsValid,
       [](Library& l) {
         SightsData r = Sights();
         l.SetSights(&r);
       }},
      {kBulletValid,
       [](Library& l) {
         BulletData r = Bullet();
         l.SetBullet(&r);
       }},
      {kCaseValid,
       [](Library& l) {
         CaseData r = Case();
         l.SetCase(&r);
       }},
      {kPowderValid,
       [](Library& l) {
         PowderData r = Powder();
         // Same force as in SetEverything, in place of the fixture's value.
         r.force = 4.0e6f;
         l.SetPowder(&r);
       }},
      {kCalculationValid,
       [](Library& l) {
         CalculationData r = Calculation();
         l.SetCalculation(&r);
       }},
  };
  struct Calc {
    const char* name;
    uint16_t needs;
    std::function<int(Library&)> run;
  } calcs[] = {
      {"RFZeroShot", 0x009F,
       [](Library& l) {
         ShotQuery q = Query(100);
         ShotResult r = Result();
         return l.ZeroShot(&q, &r);
       }},
      {"RFCoppock", 0x0034,
       [](Library& l) {
         // The values are given by position, starting with size and version, so reordering or
         // inserting fields in CoppockData changes what is tested here without a compile error.
         CoppockData d{sizeof(CoppockData),
                       0,
                       3.6e-6f,
                       0.0082f,
                       0.00285f,
                       0,
                       0.7f,
                       1.0e6f,
                       3000.0f,
                       0.0005f,
                       0.002f,
                       1.24f,
                       0.001f,
                       1.0f,
                       5.0f};
         CoppockResult r{sizeof(CoppockResult), 0, 0, 0, 0, 0, 0, 0};
         return l.Coppock(&d, &r);
       }},
      {"RFBurn", 0x0076,
       [](Library& l) {
         BurnResult r{};
         // The braces zero the whole result, so the version is already 0 and only the size has to
         // be filled in.
         r.size = sizeof r;
         return l.Burn(&r);
       }},
      {"RFGetCaseVolume", 0x0030,
       [](Library& l) {
         float v;
         return l.GetCaseVolume(&v);
       }},
  };
  for (const Calc& c : calcs) {
    // All it needs and nothing else: answers.
    Library lib;
    lib.Init();
    for (const Setter& s : setters)
      if (c.needs & s.bit) s.set(lib);
    EXPECT_EQ(c.run(lib), kOk) << c.name;
    // Each needed record missing: 500.
    for (const Setter& missing : setters) {
      if (!(c.needs & missing.bit)) continue;
      // A new library for each missing record, because bits set in an earlier round would hide the
      // gap.
      Library partial;
      partial.Init();
      for (const Setter& s : setters)
        if ((c.needs & s.bit) && s.bit != missing.bit) s.set(partial);
      EXPECT_EQ(c.run(partial), kRecordNotSet) << c.name << " without bit " << missing.bit;
    }
  }
}

// Walks one library through its whole life. The steps build on each other, so moving one changes
// what the later checks prove.
TEST(Library, LifecycleVersionAndValidBits) {
  Library lib;
  EXPECT_EQ(lib.Close(), kOk) << "closing a library that is not initialised does nothing";
  EXPECT_EQ(lib.Version(), 1);
  LocationData loc = Location();
  EXPECT_EQ(lib.SetLocation(&loc), kRecordNotSet) << "not initialised";
  ASSERT_EQ(lib.Init(), kOk);
  SetEverything(lib, kOptionGeometryDrag);
  // The mask keeps the eight record bits and ignores the higher ones, which describe derived data
  // and are checked after the shot.
  EXPECT_EQ(lib.ValidBits() & 0x00FF, 0x00FF);
  ShotQuery q = Query(100.0f);
  ShotResult r = Result();
  ASSERT_EQ(lib.ZeroShot(&q, &r), kOk);
  EXPECT_EQ(lib.ValidBits() & (kBuiltTablesCurrent | kMassDistributionCurrent),
            kBuiltTablesCurrent | kMassDistributionCurrent);
  EXPECT_NE(lib.Zero().vertical, 0.0f);
  // A new bullet or new options make the built tables and the mass distribution stale.
  BulletData b = Bullet();
  // Bullet() is the same record that SetEverything passed on, so the derived data goes stale by
  // the act of setting, not by a change in values.
  ASSERT_EQ(lib.SetBullet(&b), kOk);
  EXPECT_EQ(lib.ValidBits() & (kBuiltTablesCurrent | kMassDistributionCurrent), 0);
  // Brings the derived data up to date again. Without this the bits would still be clear from
  // SetBullet, and the check after SetCalculation would prove nothing.
  ASSERT_EQ(lib.ZeroShot(&q, &r), kOk);
  CalculationData calc = Calculation(kOptionGeometryDrag);
  ASSERT_EQ(lib.SetCalculation(&calc), kOk);
  EXPECT_EQ(lib.ValidBits() & (kBuiltTablesCurrent | kMassDistributionCurrent), 0);
  // A failing setter leaves its bit clear, and the calculations answer 500 until a good record.
  b.diameter = 0;
  // The library held a good bullet until now. The refused one takes it out of use, so a shot
  // cannot quietly run on the earlier record.
  EXPECT_EQ(lib.SetBullet(&b), kBulletDimensionInvalid);
  EXPECT_EQ(lib.Shot(&q, &r), kRecordNotSet);
  b = Bullet();
  ASSERT_EQ(lib.SetBullet(&b), kOk);
  EXPECT_EQ(lib.Shot(&q, &r), kOk);
  // Init starts over: no records, zero angles back to 0.
  ASSERT_EQ(lib.Init(), kOk);
  EXPECT_EQ(lib.ValidBits(), 0);
  EXPECT_EQ(lib.Zero().vertical, 0.0f);
  ASSERT_EQ(lib.Close(), kOk);
  EXPECT_EQ(lib.Shot(&q, &r), kRecordNotSet);
}

// The shot comes first and at another range, 300 against 100, so that values carried over from it
// can be told apart from values worked out for the zero.
TEST(Library, ZeroAndShotCopyTheirResults) {
  Library lib;
  lib.Init();
  SetEverything(lib);
  ShotQuery q = Query(300.0f);
  ShotResult shot = Result();
  ASSERT_EQ(lib.Shot(&q, &shot), kOk);
  q.range = 100.0f;
  ShotResult zero = Result();
  // The 99 is a marker: reading 0 afterwards shows that ZeroShot wrote the offsets and did not
  // just leave them alone.
  zero.offsetH = zero.offsetV = 99.0f;
  ASSERT_EQ(lib.ZeroShot(&q, &zero), kOk);
  EXPECT_EQ(zero.offsetH, 0.0f);
  EXPECT_EQ(zero.offsetV, 0.0f);
  // Offsets 16, 20 and 40 to 48 carry the last shot's values.
  EXPECT_EQ(zero.reticleV, shot.reticleV);
  // The comparison is exact because these values are copied. A fresh calculation for range 100
  // would not be expected to match them.
  EXPECT_EQ(zero.position[0], shot.position[0]);
  EXPECT_EQ(zero.position[1], shot.position[1]);
  EXPECT_EQ(zero.size, 84);
  EXPECT_EQ(zero.version, 4);
  // The time is the zero's own, not a copy. 100 in 0.132 s is a mean speed of about 758, and the
  // limits 0.122 to 0.142 shut out the 300 shot, which takes more than three times as long.
  EXPECT_NEAR(zero.time, 0.132f, 0.01f) << "time of flight to the zero range";
}

// SetPowder writes into the caller's record: a covolume of 0 comes back as 1/1600 = 0.000625. The
// record must therefore be writable, and reusing it no longer asks for the default.
TEST(Library, PowderCovolumeDefaultIsWrittenBack) {
  Library lib;
  lib.Init();
  PowderData p = Powder();
  p.covolume = 0.0f;
  ASSERT_EQ(lib.SetPowder(&p), kOk);
  EXPECT_FLOAT_EQ(p.covolume, 1.0f / 1600.0f);
}

TEST(Library, CaseChangesClearTheHeadStamp) {
  Library lib;
  lib.Init();
  CaseData c = Case();
  ASSERT_EQ(lib.SetCase(&c), kOk);
  // Size 12, version 0 and a count of 0 lines. The size grows by 44 bytes per line, so with no
  // lines the header is the whole record.
  BaseStampHeader flat{12, 0, 0};
  ASSERT_EQ(lib.BaseStamp(&flat), kOk);
  ASSERT_TRUE(lib.HasHeadStamp());
  // The capacity does not describe the head, so this shows that setting a case does not by itself
  // drop the stamp.
  c.capacity = 3.5e-6f;
  ASSERT_EQ(lib.SetCase(&c), kOk);
  EXPECT_TRUE(lib.HasHeadStamp()) << "the head is unchanged";
  struct Row {
    const char* name;
    std::function<void(CaseData&)> change;
  } rows[] = {
      {"head diameter", [](CaseData& c) { c.headDiameter = 0.0120f; }},
      {"case type", [](CaseData& c) { c.caseType = 2; }},
      {"head variant", [](CaseData& c) { c.headVariant = 1; }},
      {"head diameter, record refused", [](CaseData& c) { c.headDiameter = 0.001f; }},
  };
  for (const Row& row : rows) {
    // Each row starts with a stamp in place; otherwise the check below would pass without the
    // change having done anything.
    ASSERT_EQ(lib.BaseStamp(&flat), kOk);
    CaseData changed = lib.Case();
    row.change(changed);
    // The result is not checked because the last row is meant to be refused.
    lib.SetCase(&changed);
    EXPECT_FALSE(lib.HasHeadStamp()) << row.name;
    // Puts a valid case back. The next round's BaseStamp needs one, and after a refused record the
    // library has none.
    CaseData back = Case();
    lib.SetCase(&back);
  }
}

// Covers the argument checks of the entries for views and stamps. The order of the View3D calls
// matters: the library is still empty for the first group, and the records are set only before
// index 5 is tried.
TEST(Library, ViewAndStampEntries) {
  Library lib;
  lib.Init();
  EXPECT_EQ(lib.View3D(nullptr, 6, 0, 0, 0, nullptr), kViewIndexTooHigh);
  // Only the low half of the index counts: 0x10006 & 0xFFFF is 6, one above the highest index, 5.
  EXPECT_EQ(lib.View3D(nullptr, 0x10006, 0, 0, 0, nullptr), kViewIndexTooHigh) << "the low 16 bits";
  EXPECT_EQ(lib.View3D(nullptr, 1, 0, 0, 0, nullptr), kRecordNotSet) << "index 1 needs the case";
  EXPECT_EQ(lib.View3D(nullptr, 2, 0, 0, 0, nullptr), kRecordNotSet) << "index 2 needs the bullet";
  EXPECT_EQ(lib.View3D(nullptr, 0, 0, 0, 0, nullptr), kOk) << "index 0 needs nothing; no window: checks only";
  // Its address serves merely as a window pointer that is not null.
  int window = 0;
  EXPECT_EQ(lib.View3D(&window, 0, 0, 0, 0, nullptr), kNoViewOrBadCaseTable) << "no view can be made yet";
  EXPECT_EQ(lib.Status3D(nullptr, nullptr, 0, nullptr), kNoViewOrBadCaseTable);
  // Index 5 checks the bullet against the case first.
  SetEverything(lib);
  CaseData c = Case();
  // The sum comes to 0.0793. SetCase accepts that length by itself; the clash appears only when
  // View3D compares the case with the bullet.
  c.overallLength = 0.0513f + 0.0315f - 0.0035f;
  ASSERT_EQ(lib.SetCase(&c), kOk);
  EXPECT_EQ(lib.View3D(nullptr, 5, 0, 0, 0, nullptr), kBoattailAtCaseMouth);

  BaseStampHeader stamp{12, 0, -1};
  // A second library without records, since lib already has its case and could not show the
  // missing-record answer.
  Library fresh;
  fresh.Init();
  EXPECT_EQ(fresh.BaseStamp(&stamp), kRecordNotSet) << "needs a case";
  EXPECT_EQ(lib.BaseStamp(&stamp), kOk) << "n = -1 clears";
  stamp = {12, 1, -1};
  EXPECT_EQ(lib.BaseStamp(&stamp), kWrongVersion);
  // Size and version are both wrong here, and the version error wins, the reverse of the order in
  // RecordChecks. That is why BaseStamp has no row in kExports.
  stamp = {13, 1, 0};
  EXPECT_EQ(lib.BaseStamp(&stamp), kWrongVersion) << "the version is read first: the size depends on n";
  // The size has to be 12 + 2 * 44 = 100, so a bare header of 12 is refused.
  stamp = {12, 0, 2};
  EXPECT_EQ(lib.BaseStamp(&stamp), kWrongSize) << "two lines need 12 + 88 bytes";
  // Only -1 means clear; a lower count is an error and not a second way to clear.
  stamp = {12, 0, -2};
  EXPECT_EQ(lib.BaseStamp(&stamp), kWrongSize);
}

// Follows the stamp serial through store, repeat, clear and store: it rises by 1, 0, 1 and 1. The
// serial lets a view notice a new stamp, so a repeat that raised it would announce a change that
// did not happen.
TEST(Library, AFlatStampIsStoredOnce) {
  Library lib;
  lib.Init();
  SetEverything(lib);
  BaseStampHeader flat{12, 0, 0};
  // The checks are relative to this value, so they do not depend on where the serial stands after
  // the setup.
  const unsigned before = lib.StampSerial();
  ASSERT_EQ(lib.BaseStamp(&flat), kOk);
  EXPECT_TRUE(lib.HasHeadStamp());
  ASSERT_EQ(lib.HeadStamp().size(), 65536u);
  EXPECT_EQ(std::count(lib.HeadStamp().begin(), lib.HeadStamp().end(), 255), 65536) << "white: nothing raised";
  EXPECT_EQ(lib.StampSerial(), before + 1);
  ASSERT_EQ(lib.BaseStamp(&flat), kOk);
  EXPECT_EQ(lib.StampSerial(), before + 1) << "the same stamp again is not stored again";
  BaseStampHeader clear{12, 0, -1};
  ASSERT_EQ(lib.BaseStamp(&clear), kOk);
  EXPECT_FALSE(lib.HasHeadStamp());
  EXPECT_EQ(lib.StampSerial(), before + 2) << "clearing tells the views";
  // The stamp equals the one stored before the clear. It must count as new, so the comparison may
  // not use a stamp that has been cleared.
  ASSERT_EQ(lib.BaseStamp(&flat), kOk);
  EXPECT_EQ(lib.StampSerial(), before + 3) << "stored again after a clear";
}

// Each row causes one floating-point fault and must produce kFloatingPointFault with a single
// trace line. The message names the stage that failed, so rows that set a record first also show
// that the setter let it pass.
TEST(Trace, FloatingPointFaultsNameTheirCalculation) {
  struct Row {
    const char* message;
    std::function<int(Library&)> run;
  } rows[] = {
      {"Bad location data!",
       [](Library& l) {
         LocationData r = Location(std::numeric_limits<float>::quiet_NaN());
         return l.SetLocation(&r);
       }},
      {"Bad meteorological data!",
       [](Library& l) {
         MeteorologyData r = Meteorology(std::numeric_limits<float>::quiet_NaN());
         return l.SetMeteorology(&r);
       }},
      {"Bad sights/scope data!",
       [](Library& l) {
         SightsData r = Sights();
         // This element is already refused while the sights are set, unlike element 0 further
         // down, which fails only in the shot.
         r.reticle[1] = 0;
         return l.SetSights(&r);
       }},
      {"Error calculating trajectory!",
       [](Library& l) {
         RifleData r = Rifle();
         // SetRifle has to accept a twist of 0 for this row to work. If it refused, the shot would
         // answer kRecordNotSet instead of the fault.
         r.twist = 0;
         l.SetRifle(&r);
         ShotQuery q = Query(100);
         ShotResult s = Result();
         return l.Shot(&q, &s);
       }},
      // Range 0 with the sight at the muzzle: no direction to the bullet.
      {"Error calculating zeroing data!",
       [](Library& l) {
         // Replaces the sights that SetEverything made with 0.05 by the fixture's default, which
         // the next row needs as well.
         SightsData r = Sights();
         l.SetSights(&r);
         ShotQuery q = Query(0);
         ShotResult s = Result();
         return l.ZeroShot(&q, &s);
       }},
      {"Error calculating results!",
       [](Library& l) {
         SightsData r = Sights();
         l.SetSights(&r);
         ShotQuery q = Query(0);
         ShotResult s = Result();
         return l.Shot(&q, &s);
       }},
      // A reticle scale of 0 passes the sights but cannot express an angle.
      {"Error calculating results!",
       [](Library& l) {
         SightsData r = Sights();
         r.reticle[0] = 0;
         l.SetSights(&r);
         ShotQuery q = Query(100);
         ShotResult s = Result();
         return l.Shot(&q, &s);
       }},
      // Clicks so fine that the setting overflows a float: a fault, not the largest whole number.
      {"Error calculating results!",
       [](Library& l) {
         SightsData r = Sights();
         // Small but not 0: a float still holds 1e-42 as a subnormal. Dividing an angle of 0.001
         // by it gives 1e39, beyond the float maximum of about 3.4e38.
         r.click1 = r.click2 = 1e-42f;
         l.SetSights(&r);
         ShotQuery q = Query(100);
         ShotResult s = Result();
         return l.Shot(&q, &s);
       }},
      // At absolute zero the derived pressure's exponent is infinite, which exp would hide as 0.
      {"Bad meteorological data!",
       [](Library& l) {
         MeteorologyData r = Meteorology(-273.15f, 0.0f);
         return l.SetMeteorology(&r);
       }},
  };
  for (const Row& row : rows) {
    // Declared before the library that gets its address, so it is destroyed after it.
    TraceLog log;
    Library lib(&log);
    lib.Init();
    SetEverything(lib);
    // Drops whatever the setup traced, so that the count below covers the row alone.
    log.lines.clear();
    EXPECT_EQ(row.run(lib), kFloatingPointFault) << row.message;
    ASSERT_EQ(log.lines.size(), 1u) << row.message;
    EXPECT_EQ(log.lines[0], std::string("TRAJEX: ") + row.message + "\n");
  }
}

// Every float field of every record, set to NaN or an infinity, is answered with an error number
// or with finite results: never a crash, a hang or a NaN handed back as a result.
TEST(Robustness, NonFiniteInputsNeverCrash) {
  // The error numbers a call may answer. A new one in the library has to be added here, or this
  // test reports it as unknown.
  const std::set<int> known = {0,   500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515,
                               516, 517, 518, 519, 520, 521, 522, 523, 524, 525, 990, 991, 992, 993, 995, 999};
  struct Record {
    const char* name;
    size_t size;
    std::function<void(Library&, Buffer&)> fill;  // writes the good record
    // The coppock record has none either. Both are arguments of a calculation, so the loop passes
    // them to the calls instead of storing them.
    std::function<int(Library&, Buffer&)> set;    // null for the query
  };
  const Record records[] = {
      {"location", sizeof(LocationData), [](Library&, Buffer& b) { *b.As<LocationData>() = Location(); },
       [](Library& l, Buffer& b) { return l.SetLocation(b.As<LocationData>()); }},
      {"meteorology", sizeof(MeteorologyData), [](Library&, Buffer& b) { *b.As<MeteorologyData>() = Meteorology(); },
       [](Library& l, Buffer& b) { return l.SetMeteorology(b.As<MeteorologyData>()); }},
      {"rifle", sizeof(RifleData), [](Library&, Buffer& b) { *b.As<RifleData>() = Rifle(); },
       [](Library& l, Buffer& b) { return l.SetRifle(b.As<RifleData>()); }},
      {"sights", sizeof(SightsData), [](Library&, Buffer& b) { *b.As<SightsData>() = Sights(0.05f); },
       [](Library& l, Buffer& b) { return l.SetSights(b.As<SightsData>()); }},
      {"bullet", sizeof(BulletData), [](Library&, Buffer& b) { *b.As<BulletData>() = Bullet(); },
       [](Library& l, Buffer& b) { return l.SetBullet(b.As<BulletData>()); }},
      {"case", sizeof(CaseData), [](Library&, Buffer& b) { *b.As<CaseData>() = Case(); },
       [](Library& l, Buffer& b) { return l.SetCase(b.As<CaseData>()); }},
      {"powder", sizeof(PowderData),
       [](Library&, Buffer& b) {
         PowderData p = Powder();
         p.force = 4e6f;
         *b.As<PowderData>() = p;
       },
       [](Library& l, Buffer& b) { return l.SetPowder(b.As<PowderData>()); }},
      {"query", sizeof(ShotQuery), [](Library&, Buffer& b) { *b.As<ShotQuery>() = Query(300.0f); }, nullptr},
      {"coppock", sizeof(CoppockData),
       [](Library&, Buffer& b) {
         *b.As<CoppockData>() = CoppockData{sizeof(CoppockData),
                                            0,
                                            3.6e-6f,
                                            0.0082f,
                                            0.00285f,
                                            0,
                                            0.7f,
                                            1.0e6f,
                                            3000.0f,
                                            0.0005f,
                                            0.002f,
                                            1.24f,
                                            0.001f,
                                            1.0f,
                                            5.0f};
       },
       nullptr},
  };
  // Offsets of the float fields (everything from offset 8 that is not an integer field; the
  // custom head profile is only read for case type 5 and has its own test).
  auto floatOffsets = [](const char* name, size_t size) {
    std::vector<size_t> out;
    // Starts at 8 to leave size and version intact; spoiling those would end in a header error
    // before the field is read.
    for (size_t at = 8; at + 4 <= size; at += 4) {
      // Turned into a string so that == compares the text and not two pointers.
      const std::string n = name;
      // The offsets to leave out, tied to the present layouts. In the 132-byte case record 44 to
      // 124 are skipped, so 8 to 40 and 128 remain, ten fields.
      if ((n == "rifle" && at == 16) || (n == "sights" && at == 8) || (n == "bullet" && (at == 56 || at == 64)) ||
          (n == "case" && at >= 44 && at <= 124) || (n == "query" && at >= 32))
        continue;
      out.push_back(at);
    }
    return out;
  };
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (const Record& rec : records) {
    for (size_t at : floatOffsets(rec.name, rec.size)) {
      for (float value : bad) {
        SCOPED_TRACE(::testing::Message() << rec.name << " offset " << at << " value " << value);
        // A new library for each value, so that one bad field cannot affect the next round.
        Library lib;
        lib.Init();
        // With wind, spin drift and Coriolis on, the inputs of those terms take part in the shot
        // as well.
        SetEverything(lib, kOptionWind | kOptionSpinDrift | kOptionCoriolis);
        Buffer record;
        rec.fill(lib, record);
        // Overwrites one field of an otherwise good record.
        std::memcpy(record.bytes + at, &value, 4);
        if (rec.set) {
          // Refusing and accepting are both fine. After a refusal the calculations below find the
          // record missing, and 500 is in the known set.
          EXPECT_TRUE(known.count(rec.set(lib, record)));
        }
        ShotQuery query = rec.name == std::string("query") ? *record.As<ShotQuery>() : Query(300.0f);
        ShotResult result = Result();
        int e = lib.ZeroShot(&query, &result);
        EXPECT_TRUE(known.count(e)) << e;
        e = lib.Shot(&query, &result);
        EXPECT_TRUE(known.count(e)) << e;
        // The result and e were both reused, so this judges Shot. A failed call is not asked for
        // finite values.
        if (e == kOk) {
          EXPECT_TRUE(std::isfinite(result.offsetV) && std::isfinite(result.time) && std::isfinite(result.speed) &&
                      std::isfinite(result.correctionV) && std::isfinite(result.stability));
        }
        SightAdjustment adjust{sizeof adjust, 0, 2, 3, 0, 0};
        EXPECT_TRUE(known.count(lib.AdjustSights(&adjust)));
        CoppockData coppock{sizeof(CoppockData),
                            0,
                            3.6e-6f,
                            0.0082f,
                            0.00285f,
                            0,
                            0.7f,
                            1.0e6f,
                            3000.0f,
                            0.0005f,
                            0.002f,
                            1.24f,
                            0.001f,
                            1.0f,
                            5.0f};
        if (rec.name == std::string("coppock")) coppock = *record.As<CoppockData>();
        CoppockResult cr{sizeof cr, 0, 0, 0, 0, 0, 0, 0};
        e = lib.Coppock(&coppock, &cr);
        EXPECT_TRUE(known.count(e)) << e;
        if (e == kOk) {
          EXPECT_TRUE(std::isfinite(cr.muzzleVelocity) && std::isfinite(cr.peakPressure));
        }
        BurnResult burn{};
        burn.size = sizeof burn;
        e = lib.Burn(&burn);
        EXPECT_TRUE(known.count(e)) << e;
        if (e == kOk) {
          EXPECT_TRUE(std::isfinite(burn.muzzleVelocity) && std::isfinite(burn.peakMeanPressure));
        }
        // Asks for 4 samples, as many as the array holds. It comes after Burn, so a successful
        // burn is there to sample.
        BurnSampleRequest req{sizeof req, 0, 0.0f, 4, 0, 0, 0};
        BurnSample samples[4];
        EXPECT_TRUE(known.count(lib.BurnData(&req, samples)));
        float volume;
        EXPECT_TRUE(known.count(lib.GetCaseVolume(&volume)));
        // A value differs from itself only when it is NaN, so the infinities skip this step, as do
        // the records other than case and powder.
        if (value != value && (rec.name == std::string("case") || rec.name == std::string("powder"))) {
          PowderCheck check{};
          check.size = sizeof check;
          check.version = 1;
          check.tolerance = 1.0f;
          check.limits[1].target = 800.0f;
          EXPECT_TRUE(known.count(lib.CheckPowder(&check, &burn)));
        }
      }
    }
  }
}

/*
 * Builds the JSON object of a score upload from the session frame's current state.
 * BuildSessionUpload creates the root and hands it to the three Add helpers, which write into
 * whatever object they are given; absent data leaves its key out instead of writing a null.
 */
#include "sessions/score_upload.h"

#include "common/json/json.h"
#include "sessions/session_frame.h"

// A null scoreString omits the field, but an empty one is still written.
void ScoreUpload::AddScore(CJsonNode* object, std::uint32_t serialNumber, const CString& layout, int score,
                           const wchar_t* scoreString) {
  object->AddUnsigned(L"serial_number", serialNumber);
  object->AddString(L"layout", layout);
  object->AddInt(L"score", score);
  if (scoreString != nullptr) {
    object->AddString(L"scorestring", scoreString);
  }
}

void ScoreUpload::AddGun(CJsonNode* object, const GunValues* gun) {
  if (gun == nullptr) {
    return;
  }
  CJsonNode* barrels = object->AddObject(L"gun")->AddArray(L"barrels");
  for (double velocity : gun->muzzleVelocity) {
    barrels->AddUnnamedObject()->AddDouble(L"muzzle_velocity", velocity);
  }
}

void ScoreUpload::AddShooter(CJsonNode* object, const ShooterValues* shooter) {
  if (shooter == nullptr) {
    return;
  }
  object->AddObject(L"shooter")->AddString(L"name", shooter->name);
}

void ScoreUpload::BuildSessionUpload(SessionFrame& frame, CJsonRoot& json) {
  CJsonNode* root = json.NewRootObject();
  // Trap disciplines group their marks by the stand's five targets.
  const int groupSize = (frame.LayoutOptions(0) & 0x206) != 0 ? 5 : 0;
  CString marks;
  // Without a score card this is false and "scorestring" is left out. The marks string must
  // outlive the AddScore call, which reads its buffer.
  const bool haveMarks = frame.GetScoreString(groupSize, marks);
  AddScore(root, frame.GetUnitSerialNumber(), frame.LayoutName(), frame.Cycle().score,
           haveMarks ? marks.GetString() : nullptr);
  GunValues gun;
  if (frame.GetCurrentGun(gun)) {
    AddGun(root, &gun);
  }
  ShooterValues shooter;
  if (frame.GetCurrentShooter(shooter)) {
    AddShooter(root, &shooter);
  }
}

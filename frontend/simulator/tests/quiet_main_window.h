// The main window and exercise of tests that give the views nothing: no layout, no shooter, no
// exercise, every shot taken. Each test's fake derives from these and answers what it drives.
#pragma once
#include "simulator/main_window_services.h"

class QuietExercise : public ExerciseServices {
 public:
  bool IsPointingAccurate(const ShotRecord&) override { return false; }
  double GetCurrentValue() override { return 0; }
  int GetExerciseType() override { return 0; }
  bool RandomWind(LaunchRecord*) override { return false; }
};

class QuietMainWindow : public MainWindowServices {
 public:
  int AcceptShot(int, const void*) override { return 0; }
  void* GetMainWindowHandle() override { return nullptr; }
  void* GetMessageWindowHandle() override { return nullptr; }
  CWorldDefinition* GetLayout() override { return nullptr; }
  int GetCurrentStand() override { return 0; }
  int GetCurrentStation() override { return 0; }
  int GetFirstTrap() override { return 0; }
  int GetSecondTrap() override { return 0; }
  GameRule* GetGameTarget(int) override { return nullptr; }
  CUserDetails* GetShooter(int) override { return nullptr; }
  CGunDetails* GetGun(int) override { return nullptr; }
  ExerciseServices* GetExercise() override { return nullptr; }
  GameLaunchServices* GetGameLaunch(int) override { return nullptr; }
  CShootingSession* GetSession() override { return nullptr; }
};

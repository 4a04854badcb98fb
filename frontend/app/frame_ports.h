// The ports the window build gives the frame when it is made. Every member is a reference and the
// struct has no defaults, so a port left out is a compile error rather than a null found at the
// first shot. The types differ from one another, so a port given in the wrong place does not
// compile either. The native tests give a complete set too (their WindowlessFrame, of do-nothing
// ports where a test names none of its own).
#pragma once

class AfterShowPort;
class CommandLinePort;
class CoachingHost;
class CountdownIndicator;
class CourseWalkPort;
class CurrentObjectsPort;
class CycleEnginePort;
class CyclePanelsPort;
class CycleSystemPort;
class DeviceCheckPort;
class ExposurePort;
class FrameArcadePort;
class FramePanesPort;
class FrameSettingsPort;
class GameTargetPort;
class GunMotionClient;
class GunMotionViewPort;
class LayoutLoadingPort;
class OnlineScorecardMaker;
class ProjectorCyclePort;
class ProjectorLaunchPort;
class ProjectorWindowPort;
class ReplayCommandsPort;
class RifleShotSource;
class RifleTargetDialogPort;
class RifleWindowPort;
class ShootDialogs;
class ShotSoundPort;
class ShotTestPort;
class ShotViewPort;
class SoundMeterPort;
class SquadWindowPort;
class StopMotionPort;
class TargetPanesPort;
class TrainingWindowPort;
class UserCommandsPort;

struct FramePorts {
  // The gun-motion hub's client and the online score cards' maker.
  GunMotionClient& gunMotion;
  OnlineScorecardMaker& scorecards;
  // Start-up: the unit's check, the steps after the window was first shown, the command line.
  DeviceCheckPort& deviceCheck;
  AfterShowPort& afterShow;
  CommandLinePort& commandLine;
  // The target cycle's engine, panels and system (timers, sounds, the clock).
  CycleEnginePort& cycleEngine;
  CyclePanelsPort& cyclePanels;
  CycleSystemPort& cycleSystem;
  // The shots: the views that show them, the shot sound, the test shots, stop motion.
  ShotViewPort& shotViews;
  ShotSoundPort& shotSound;
  ShotTestPort& shotTests;
  StopMotionPort& stopMotion;
  // The panes: the status bar and form, the projector's pane and the round's target panes.
  FramePanesPort& panes;
  TargetPanesPort& targetPanes;
  // The projector window, and the launch and cycle steps' reach into its views.
  ProjectorWindowPort& projectorWindow;
  ProjectorLaunchPort& projectorLaunch;
  ProjectorCyclePort& projectorCycle;
  // The countdown's pie before an automatic release (the window build's projector cycle steps).
  CountdownIndicator& countdown;
  // The game targets' hits and images, the arcade game, the coaching side bar.
  GameTargetPort& gameTargets;
  FrameArcadePort& arcade;
  CoachingHost& coachingHost;
  // The gun-motion view with its recordings; the sound-level meter of the acoustic release.
  GunMotionViewPort& gunMotionView;
  SoundMeterPort& soundMeter;
  // The replay commands' dialogs, the settings and view commands, the course walk.
  ReplayCommandsPort& replayCommands;
  FrameSettingsPort& settings;
  CourseWalkPort& courseWalk;
  // The shooter, gun and layout: their window steps and the user commands' dialogs.
  CurrentObjectsPort& currentObjects;
  LayoutLoadingPort& layoutLoading;
  UserCommandsPort& userCommands;
  ExposurePort& exposure;
  // The sessions' dialogs, the squad's windows and the trainings' windows.
  ShootDialogs& shootDialogs;
  SquadWindowPort& squadWindow;
  TrainingWindowPort& trainingWindow;
  // The rifle session's windows and engine, its target dialog, and what a rifle shot reads of the
  // frame (the main view's target and wind, the shooter and gun).
  RifleWindowPort& rifleWindow;
  RifleTargetDialogPort& rifleTargetDialog;
  RifleShotSource& rifleShots;
};

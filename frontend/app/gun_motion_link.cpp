/*
 * Forwards the frame's gun-motion calls to one client that may be absent, in which case each call
 * does nothing or returns a fallback value. Create installs the client and Shutdown or the
 * destructor takes it away, both swapping the pointer under the mutex. Most calls read the pointer
 * without the lock and so rely on running on the thread that replaces it; MarkShotSample holds the
 * lock for its whole call.
 */
#include "app/gun_motion_link.h"

#include "foundation/app_data.h"
#include "gunmotion/rovazovez_export.h"

GunMotionLink::GunMotionLink(CAppData& app, const Ports& ports) : app_(app), ports_(ports) {}

GunMotionLink::~GunMotionLink() {
  std::unique_ptr<CRovAzovezClient> client;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the move happens under the lock; the client dies after this block, so joining its
    // thread does not hold the mutex.
    client = std::move(client_);
  }
  // The client's destructor ends its connection and joins its thread.
}

bool GunMotionLink::Exists() {
  std::lock_guard<std::mutex> lock(mutex_);
  return client_ != nullptr;
}

void GunMotionLink::Create(const CString& hubName) {
  if (Exists()) return;
  // The launcher and clock ports are dereferenced here and must be set, while deviceName may be
  // empty. The client is built and given its orientation before the lock is taken, so other
  // threads see it only when complete.
  auto client =
      std::make_unique<CRovAzovezClient>(ports_.owner, *ports_.launcher, *ports_.clock,
                                         ports_.deviceName ? ports_.deviceName() : CString(), hubName, ports_.timing);
  client->SetSensorOrientation(app_.RovAzovezSensorOrientation);
  std::lock_guard<std::mutex> lock(mutex_);
  client_ = std::move(client);
}

void GunMotionLink::SetSensorOrientation(int orientation) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (client_) client_->SetSensorOrientation(orientation);
}

int GunMotionLink::StartHub() { return client_ ? client_->StartHub() : -1; }

void GunMotionLink::SetHubAddress() {
  if (client_) client_->SetHubAddress(ports_.hubPort);
}

CString GunMotionLink::HubName() { return client_ ? client_->HubName() : CString(); }

int GunMotionLink::Connect() { return client_ ? client_->Connect() : -1; }

int GunMotionLink::StopRecording() { return client_ ? client_->StopRecording() : 0; }

void GunMotionLink::Shutdown() {
  if (!client_) return;
  client_->Shutdown();
  // Declared before the lock, so it is destroyed after the lock is released and the client's
  // teardown runs with the mutex free.
  std::unique_ptr<CRovAzovezClient> client;
  std::lock_guard<std::mutex> lock(mutex_);
  client = std::move(client_);
}

void GunMotionLink::TargetLaunched(bool suppress, unsigned flags) {
  if (client_) client_->TargetLaunched(suppress, flags, 0);
}

void GunMotionLink::TargetEnded() {
  if (client_) client_->TargetEnded();
}

void GunMotionLink::MarkLaunch(int seconds) {
  if (client_) client_->MarkLaunch(seconds);
}

void GunMotionLink::CaptureReferenceAttitude() {
  if (client_) client_->CaptureReferenceAttitude();
}

void GunMotionLink::TrimRecording() {
  if (client_) client_->TrimRecording();
}

void GunMotionLink::MarkShotSample() {
  // Held through the call, so Shutdown cannot take the client away while a sample is being marked.
  std::lock_guard<std::mutex> lock(mutex_);
  if (client_) client_->MarkShotSample();
}

// Without the hub nothing reaches the recording: the target's end does not wait for it (a second
// after shots and the trace's 2 s) as it does for a gun that is followed.
bool GunMotionLink::IsRecording() { return client_ && client_->IsConnected() && client_->IsRecording(); }

void GunMotionLink::LabelRecording(int target, const CString& name) {
  if (client_) client_->LabelRecording(target, name);
}

bool GunMotionLink::ExportRecording(const std::vector<RovAzovezShotRecord>& shots) {
  // The file port is optional, unlike the launcher and clock. The path below is a plain
  // concatenation, with no separator added.
  if (!client_ || ports_.files == nullptr || app_.dataFolder.IsEmpty()) return false;
  return client_->ExportRecording(app_.dataFolder + kRovAzovezExportName, shots, *ports_.files);
}

std::unique_ptr<CRovAzovezRecording> GunMotionLink::DetachRecording() {
  // The caller owns the returned recording.
  return client_ ? client_->DetachRecording() : nullptr;
}

bool GunMotionLink::CurrentAim(double* horizontal, double* vertical) {
  // Without a client the result is false and neither output is written.
  return client_ && client_->CurrentAim(horizontal, vertical);
}

bool GunMotionLink::SetRealtime(bool on) { return client_ && client_->SetRealtime(on); }

bool GunMotionLink::IsConnected() { return client_ && client_->IsConnected(); }

int GunMotionLink::SensorCount() { return client_ ? client_->SensorCount() : 0; }

unsigned GunMotionLink::SensorTypes() { return client_ ? client_->SensorTypes() : 0; }

void GunMotionLink::JoinEndedConnection() {
  if (client_) client_->JoinEndedConnection();
}

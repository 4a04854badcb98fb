/*
 * Keeps one window's view consistent as stamps, layout calls and callbacks arrive. The view state
 * decides which of the three stamp slots plays which role, and a generation count tells the
 * drawing side when to load its texture again. TakeStamp fills the spare slot, which a later
 * SetView or Frame can make current. Notify runs after Frame has released the lock, so it takes
 * the lock itself before touching the registration.
 */
#include "ballistics/view_list.h"

#include "ballistics/head_stamp.h"

namespace trajex {

CartridgeView::CartridgeView(void* window, const std::vector<uint8_t>& stamp, unsigned stampSerial,
                             const BulletData& bullet, const CaseData& caseData)
    : window_(window), model_(bullet, caseData), state_(&model_), stampSerial_(stampSerial) {
  // The current slot holds the library's stamp (a plain head when there is none yet).
  for (auto& slot : slots_) slot.assign(kStampBytes, 255);
  if (stamp.size() == kStampBytes) slots_[state_.StampSlot(0)] = stamp;
}

void CartridgeView::TakeStamp(const std::vector<uint8_t>& image, unsigned serial) {
  std::vector<uint8_t>& spare = slots_[state_.StampSlot(2)];
  if (image.size() == kStampBytes)
    spare = image;
  else
    spare.assign(kStampBytes, 255);
  spareNew_ = true;
  stampSerial_ = serial;
  ++stampGeneration_;
}

void CartridgeView::SetView(int index, float angle, float speed, float third, uint32_t changed,
                            const BulletData& bullet, const CaseData& caseData) {
  if (firstCall_) changed |= kTransitionCaseChanged | kTransitionBulletChanged;
  firstCall_ = false;
  const int current = state_.StampSlot(0);
  state_.SetView(index, angle, speed, third, changed, spareNew_, bullet, caseData);
  NoteStampSlots(current);
}

void CartridgeView::NoteStampSlots(int currentBefore) {
  // The slot in role 0 changes only when the roles have moved, so until then a waiting stamp keeps
  // its flag.
  if (state_.StampSlot(0) == currentBefore) return;
  spareNew_ = false;
  ++stampGeneration_;
}

ViewStatus CartridgeView::Register(ViewCallback callback, int flags) {
  callback_ = callback;
  ++registration_;
  state_.SetCallbackFlags(flags);
  return state_.Status();
}

bool CartridgeView::BeginClosing() {
  std::lock_guard<std::mutex> hold(lock_);
  if (closing_) return false;
  closing_ = true;
  return true;
}

void CartridgeView::Notify(ViewCallback callback, unsigned registration, const ViewStatus& status) {
  ViewStatus copy = status;
  if (callback(window_, &copy) == 0) return;
  // A non-zero answer unregisters it, unless it was registered again meanwhile (from inside the
  // call, say).
  std::lock_guard<std::mutex> hold(lock_);
  // The count is compared and not the pointer: the same function registered again during the call
  // would look unchanged, and its new registration would be lost.
  if (registration_ == registration) callback_ = nullptr;
}

}  // namespace trajex

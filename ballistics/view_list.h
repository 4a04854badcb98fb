// The library's cartridge views: one per caller's window, each with its own lock, its state, its
// model and its three stamp slots. The window system's side (attaching to the window, the render
// thread, GL) is a subclass made by an IViewPlatform; tests use one of their own.
//
// Lock order: the list lock, then a view's lock, then the data lock. The callback registered by
// RF3DStatus is called with no lock held, so that it may call the library again.
#pragma once

#include "ballistics/cartridge_model.h"
#include "ballistics/cartridge_view.h"
#include "ballistics/trajex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace trajex {

// The callback: the window and a copy of its status; non-zero unregisters it.
typedef int(RFAPI* ViewCallback)(void* window, ViewStatus* status);

class CartridgeView {
 public:
  CartridgeView(void* window, const std::vector<uint8_t>& stamp, unsigned stampSerial, const BulletData& bullet,
                const CaseData& caseData);
  virtual ~CartridgeView() = default;
  CartridgeView(const CartridgeView&) = delete;
  CartridgeView& operator=(const CartridgeView&) = delete;

  void* Window() const { return window_; }
  std::mutex& Lock() { return lock_; }

  // Under the view's lock.
  CartridgeViewState& State() { return state_; }
  const CartridgeModel& Model() const { return model_; }
  const std::vector<uint8_t>& StampSlot(int role) const { return slots_[state_.StampSlot(role)]; }
  // Counts every change of the slots' contents (the drawing side uploads the texture again).
  unsigned StampGeneration() const { return stampGeneration_; }
  unsigned StampSerialTaken() const { return stampSerial_; }
  // A new library stamp into the spare slot; the next layout call with the stamp flag shows it.
  void TakeStamp(const std::vector<uint8_t>& image, unsigned serial);
  bool StampWaiting() const { return spareNew_; }
  // RF3DView's parameters; the first call after attaching counts both models as changed.
  void SetView(int index, float angle, float speed, float third, uint32_t changed, const BulletData& bullet,
               const CaseData& caseData);
  // RF3DStatus: the status, and the callback registered (replacing any earlier one).
  ViewStatus Register(ViewCallback callback, int flags);
  bool Closing() const { return closing_; }
  // Detached for good: the list may delete it.
  bool Detached() const { return detached_; }

  // Takes the view's lock, prepares a frame at the time and, when given, paints it under the lock
  // (paint gets whether the frame changed); then, with the lock released, calls the callback if it
  // is due. Answers whether the frame changed. A closing view does nothing.
  template <class Paint>
  bool Frame(int64_t nowMs, Paint&& paint);
  bool Frame(int64_t nowMs) {
    return Frame(nowMs, [](bool) {});
  }

  // The window system's side.
  virtual bool WindowGone() const = 0;
  // Stops the render thread and gives the window back; only the first call acts. Called without
  // the view's lock held.
  virtual void Detach() = 0;

 protected:
  // Marks the view closing under its lock; false when it already was.
  bool BeginClosing();
  void MarkDetached() { detached_ = true; }

 private:
  void Notify(ViewCallback callback, unsigned registration, const ViewStatus& status);
  // A move with the stamp flag made the spare slot current.
  void NoteStampSlots(int currentBefore);

  void* window_;
  std::mutex lock_;
  CartridgeModel model_;
  CartridgeViewState state_;
  std::vector<uint8_t> slots_[3];
  bool spareNew_ = false;
  unsigned stampSerial_ = 0;
  unsigned stampGeneration_ = 0;
  bool firstCall_ = true;
  ViewCallback callback_ = nullptr;
  unsigned registration_ = 0;  // counts registrations: one made during the call stays
  std::atomic<bool> closing_{false};
  std::atomic<bool> detached_{false};
};

template <class Paint>
bool CartridgeView::Frame(int64_t nowMs, Paint&& paint) {
  bool changed = false, notify = false;
  ViewCallback callback = nullptr;
  unsigned registration = 0;
  ViewStatus status{};
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (closing_) return false;
    const int current = state_.StampSlot(0);
    changed = state_.PrepareFrame(nowMs, &notify);
    NoteStampSlots(current);
    paint(changed);
    if (notify && callback_) {
      callback = callback_;
      registration = registration_;
      status = state_.Status();
    }
  }
  if (callback) Notify(callback, registration, status);
  return changed;
}

// Makes views for windows.
class IViewPlatform {
 public:
  virtual ~IViewPlatform() = default;
  // A view attached to the window, its picture loaded from the view data and its render thread
  // started; null when it cannot be made or attached (nothing of it is left behind).
  virtual std::unique_ptr<CartridgeView> Attach(void* window, const void* viewData, const std::vector<uint8_t>& stamp,
                                                unsigned stampSerial, const BulletData& bullet,
                                                const CaseData& caseData) = 0;
};

}  // namespace trajex

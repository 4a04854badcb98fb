/*
 * Adapts engine bindings to the two interfaces through which the designer computes trap flights. A
 * temporary engine brings its own loaded CVKGraphFunc, which the adapter owns and releases with
 * itself; a second-view engine borrows the view's binding, which must outlive it. Without a second
 * view a temporary engine takes its place, so both ways of opening give null when that binding
 * cannot be loaded.
 */
#include "simulator/designer_trap_engines.h"

#include "designer/target_check.h"
#include "simulator/vkgraph_func.h"

namespace {

// Forwards to a binding; owns it when it is a temporary one.
class BindingTrapEngine : public designer::TrapEngine, public designer::GameTrapEngine {
 public:
  // With owned empty, the binding belongs to someone else; otherwise both parameters name the same
  // object.
  BindingTrapEngine(CVKGraphDLL& binding, std::unique_ptr<CVKGraphFunc> owned)
      : m_binding(binding), m_owned(std::move(owned)) {}
  std::uint16_t SimStop() override { return m_binding.SimStop(0); }
  std::uint16_t DefineTrap(const TrapDefinition& definition) override { return m_binding.DefineTrap(&definition); }
  std::uint16_t CalibrateTrap(std::uint32_t trap, const ClayParameters& clay) override {
    return m_binding.CalibrateTrap(trap, &clay);
  }
  std::uint16_t LaunchTrap(std::uint32_t trap, LaunchRecord& launch) override {
    return m_binding.LaunchTrap(trap, &launch);
  }
  std::uint16_t GetClayPositionEx(std::uint32_t trap, ClayPositionRecordEx& sample) override {
    return m_binding.GetClayPositionEx(trap, &sample);
  }
  std::uint16_t SetTrapView(std::uint32_t trap, const TrapViewRecord& view) override {
    return m_binding.SetTrapView(trap, &view);
  }
  std::uint16_t FreeTrap(std::uint32_t trap) override { return m_binding.FreeTrap(trap); }
  std::uint16_t LaunchGameTrap(std::uint32_t trap, const GameFlightHeader& header, const GameData& request,
                               LaunchRecord& launch) override {
    return m_binding.LaunchGameTrap(trap, &header, &request, &launch);
  }

 private:
  CVKGraphDLL& m_binding;
  std::unique_ptr<CVKGraphFunc> m_owned;
};

}  // namespace

std::unique_ptr<designer::TrapEngine> DesignerTrapEngines::OpenTemporary() {
  auto binding = std::make_unique<CVKGraphFunc>(m_app, m_platform);
  if (!binding->Load()) return nullptr;
  // Moving the unique_ptr does not move the object, so this reference stays valid inside the
  // adapter.
  CVKGraphDLL& forward = *binding;
  return std::make_unique<BindingTrapEngine>(forward, std::move(binding));
}

std::unique_ptr<designer::TrapEngine> DesignerTrapEngines::OpenSecondView() {
  // A function that was not set and one that answers null are treated alike.
  CVKGraphDLL* view = m_secondView ? m_secondView() : nullptr;
  if (view == nullptr) return OpenTemporary();
  return std::make_unique<BindingTrapEngine>(*view, nullptr);
}

int DesignerTrapEngines::ShowMessageBox(const CString& text, const CString& caption, unsigned style) {
  return m_app.Platform().ShowMessageBox(nullptr, text, caption, style);
}

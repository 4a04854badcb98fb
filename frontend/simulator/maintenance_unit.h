// The maintenance dialog's unit: the main window's 3D view and its engine binding.
//
//   ViewMaintenanceUnit unit(mainView);
//   CMaintenanceDlg dialog(unit, app);
#pragma once
#include "data/maintenance_core.h"
#include "simulator/graph_view.h"

// Adapter that lets the maintenance dialog work through a GraphView. Calls that the view offers
// itself, such as reopening, programming and the servo exercise, go to the view; the rest go
// straight to its engine binding.
class ViewMaintenanceUnit : public MaintenanceUnit {
 public:
  explicit ViewMaintenanceUnit(GraphView& view) : m_view(view) {}

  bool IsOpen() override;
  std::uint16_t GetFirmwareInfo(const CString& path, FirmwareInfoRecord* info) override;
  CString AnsiText(const char* bytes) override { return m_view.Engine().Platform().FromAnsi(bytes); }
  // The progress object is published through one process-wide pointer until the call returns, so a
  // second run must not start meanwhile: it would take over the bar and clear it on ending.
  std::uint16_t DumpMemory(MaintenanceProgress& progress) override;
  void CloseLink() override { m_view.Engine().SimClose(); }
  std::uint16_t Reopen(std::uint16_t mode) override { return m_view.ReopenSimulator(mode); }
  std::uint16_t ProgramController(const CString& path, MaintenanceProgress& progress) override;
  std::uint16_t ProgramImager(std::uint16_t head, const CString& path, MaintenanceProgress& progress) override;
  std::uint16_t WriteCalibration(CalibrationWriteRecord* request, MaintenanceProgress& progress) override;
  int HeadCount() override { return m_view.Engine().OpenRecord().imagerCount; }
  void ReportEngineError(int error, const wchar_t* operation) override { m_view.ReportEngineError(error, operation); }
  std::uint16_t ReadServoTypes(std::uint8_t* types) override { return m_view.Engine().SimReadServoTypes(types); }
  int SaveCalibrationImage() override { return m_view.Engine().SaveCalibrationImage(true); }
  std::uint32_t SerialNumber() override { return m_view.Engine().GetUnitSerialNumber(); }
  void ExerciseServos(int cycles, unsigned waitMilliseconds) override {
    m_view.ExerciseServos(cycles, waitMilliseconds);
  }
  void AbortEngineWait() override { m_view.AbortEngineWait(); }

 private:
  // Held by reference and not owned: the view must outlive this object.
  GraphView& m_view;
};

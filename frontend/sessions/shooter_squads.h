// AppShooterSquads: the squads of the configuration object as the shooter dialog renames their
// members; the squads file is written once for all the renames.
#pragma once
#include "data/user_edit_core.h"

class CAppData;

class AppShooterSquads : public ShooterSquads {
 public:
  explicit AppShooterSquads(CAppData& app) : m_app(app) {}
  int RenameMember(const CString& oldName, const CString& newName) override;
  bool WriteSquads() override;
  CString SquadWithMember(const CString& name) override;

 private:
  CAppData& m_app;
};

/*
 * Applies a shooter's rename, the search for his squad and the saving to the squad list of the
 * configuration object.
 */
#include "sessions/shooter_squads.h"

#include "sessions/squad.h"

int AppShooterSquads::RenameMember(const CString& oldName, const CString& newName) {
  int changed = 0;
  SquadList& squads = Squads(m_app);
  // A squad adds at most 1 to the count, because it renames only its first member of that name.
  for (int i = 0; i < squads.GetCount(); ++i) changed += squads.Get(i)->RenameMember(oldName, newName) ? 1 : 0;
  return changed;
}

bool AppShooterSquads::WriteSquads() { return WriteSquadFile(m_app) == 0; }

CString AppShooterSquads::SquadWithMember(const CString& name) {
  SquadList& squads = Squads(m_app);
  for (int i = 0; i < squads.GetCount(); ++i) {
    if (squads.Get(i)->HasMember(name)) return squads.Get(i)->name;
  }
  return CString();
}

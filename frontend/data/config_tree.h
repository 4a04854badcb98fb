// The configuration tree: the skeleton of the side panel's configuration section, read from an
// indented text file ("velkora.cft" in the install folder), and its rows with the expansion
// keys filled from the current shooters, guns, clays, chokes and squads. Portable.
//
// The file, UTF-8, one node a line: the number of leading blanks is the depth (one more than
// the line it belongs under, or the same as a sibling, or less to go back up); "key=value"
// gives both (the value without its leading blanks), a line without "=" a key alone; empty
// lines are skipped, and so is a line indented more than one level below the one before it.
// Keys "*shooters", "*guns", "*clays", "*chokes" and "*squads" expand into the lists; each list
// item takes the expansion line's children, so "*guns" under "*shooters" lists every shooter's
// guns under him.
//
//   CConfigTree tree;
//   if (tree.Load(files, installFolder + L"velkora.cft", debugLine) > 0)
//     for (const ConfigTreeRow& row : ExpandConfigTree(tree, lists)) ...
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class FileSystem;

// One line of debugger output.
using ConfigTreeDebugLine = std::function<void(const CString&)>;

class CConfigTree {
 public:
  // The root: key "-ROOT-", no value.
  CConfigTree();
  CConfigTree(CConfigTree* parent, const CString& key, const CString& value);
  CConfigTree(const CConfigTree&) = delete;
  CConfigTree& operator=(const CConfigTree&) = delete;

  // The number of top-level nodes, or minus the error (2 the file is missing, 5 it cannot be
  // read). Ends by writing the tree to the debug output when one is given.
  int Load(FileSystem& files, const CString& path, const ConfigTreeDebugLine& debugLine);
  // One line "<indent><key>=<value>\n" per node below this one, each level one blank further in.
  void DebugDump(const CString& indent, const ConfigTreeDebugLine& debugLine) const;

  CConfigTree* AddChild(const CString& key, const CString& value);
  const CString& Key() const { return m_key; }
  const CString& Value() const { return m_value; }
  CConfigTree* Parent() const { return m_parent; }
  const std::vector<std::unique_ptr<CConfigTree>>& Children() const { return m_children; }

 private:
  CConfigTree* m_parent = nullptr;
  CString m_key;
  CString m_value;
  std::vector<std::unique_ptr<CConfigTree>> m_children;
};

enum ConfigItemKind {
  kConfigPlain = 0,
  kConfigShooter = 1,
  kConfigGun = 2,
  kConfigClay = 3,
  kConfigChoke = 4,
  kConfigSquad = 5,
};

// What an item of the tree stands for. Items keep a key, not the record: the lists change under
// the tree (editors, deleted shooters), so an item looks its record up again when it is used.
// Shooter: id the UserID; gun: id the GunID, owner its shooter's UserID; clay and squad: the
// name; choke: id the choke key (a choke without one, -1, by its name).
struct ConfigItem {
  int kind = kConfigPlain;
  CString text;
  int id = 0;
  int owner = 0;
};

struct ConfigTreeRow {
  ConfigItem item;
  std::vector<ConfigTreeRow> children;
};

// The lists the expansion keys stand for, as items in list order.
class ConfigTreeLists {
 public:
  virtual ~ConfigTreeLists() = default;
  virtual std::vector<ConfigItem> Shooters() = 0;
  virtual std::vector<ConfigItem> Guns(int userId) = 0;
  virtual std::vector<ConfigItem> Clays() = 0;
  virtual std::vector<ConfigItem> Chokes() = 0;
  virtual std::vector<ConfigItem> Squads() = 0;
};

// Shooters, guns, clays and chokes of the configuration object; squads from the function given
// (the squad list lives with the sessions).
class AppDataConfigLists : public ConfigTreeLists {
 public:
  AppDataConfigLists(const CAppData& app, std::function<std::vector<ConfigItem>()> squads)
      : m_app(app), m_squads(std::move(squads)) {}
  std::vector<ConfigItem> Shooters() override;
  std::vector<ConfigItem> Guns(int userId) override;
  std::vector<ConfigItem> Clays() override;
  std::vector<ConfigItem> Chokes() override;
  std::vector<ConfigItem> Squads() override { return m_squads ? m_squads() : std::vector<ConfigItem>{}; }

 private:
  const CAppData& m_app;
  std::function<std::vector<ConfigItem>()> m_squads;
};

// The rows of the tree's top-level nodes.
std::vector<ConfigTreeRow> ExpandConfigTree(const CConfigTree& root, ConfigTreeLists& lists);

// The editor's preselection for a clay or choke item: its position in the current list + 1, or
// 0 when the item is of another kind or its record is gone.
int ConfigItemEditorPreselect(const CAppData& app, const ConfigItem& item);

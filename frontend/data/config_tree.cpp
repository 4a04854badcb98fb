/*
 * Turns an indented text file into a tree of owned nodes and that tree into display rows. Load
 * attaches each line by comparing its depth with that of the last accepted line. ExpandConfigTree
 * then walks the finished tree, copying plain nodes and replacing star keys by items fetched from
 * a ConfigTreeLists. The nearest shooter is handed down the recursion so that gun lists know their
 * owner. The rows are copies, so they do not depend on the tree afterwards.
 */
#include "data/config_tree.h"

#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/equipment.h"
#include "foundation/file_system.h"
#include "foundation/text_file.h"

namespace {

constexpr int kConfigTreeMissing = 2;
constexpr int kConfigTreeUnreadable = 5;
// A line's characters taken; the rest of a longer line is dropped.
constexpr int kConfigTreeLineLength = 299;

}  // namespace

CConfigTree::CConfigTree() : m_key(L"-ROOT-") {}

// Only a node without a parent has an empty key replaced by the root's name; under a parent an
// empty key stays empty.
CConfigTree::CConfigTree(CConfigTree* parent, const CString& key, const CString& value)
    : m_parent(parent), m_key(key.IsEmpty() && parent == nullptr ? CString(L"-ROOT-") : key), m_value(value) {}

CConfigTree* CConfigTree::AddChild(const CString& key, const CString& value) {
  m_children.push_back(std::make_unique<CConfigTree>(this, key, value));
  return m_children.back().get();
}

int CConfigTree::Load(FileSystem& files, const CString& path, const ConfigTreeDebugLine& debugLine) {
  std::string bytes;
  if (!files.ReadAll(path, bytes)) return files.Exists(path) ? -kConfigTreeUnreadable : -kConfigTreeMissing;
  CTextFile file;
  file.OpenBytes(bytes);
  // level is the depth of the last accepted line and parent the node that line was added to, not
  // the line's own node. For lines A, B, C at depths 0, 1, 2 and then D at 0, parent is the root,
  // A, B, and after climbing two steps the root again.
  int level = 0;
  CConfigTree* parent = this;
  for (CString line; file.ReadLine(line);) {
    if (line.GetLength() > kConfigTreeLineLength) line = line.Left(kConfigTreeLineLength);
    line.TrimRight(L"\r\n");
    int depth = 0;
    while (depth < line.GetLength() && line[depth] == L' ') ++depth;
    // Only blanks count as depth. A leading tab stays in the key, which is trimmed on the right
    // only.
    CString text = line.Mid(depth);
    CString key, value;
    // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
    const int equals = text.Find(L'=');
    if (equals >= 0) {
      key = text.Left(equals);
      value = text.Mid(equals + 1);
      value.TrimLeft(L" \t");
    } else {
      key = text;
    }
    key.TrimRight(L" \t");
    // This skips "=value" lines as well as blank ones. level and parent stay as they were, so a
    // skipped line does not disturb the nesting.
    if (key.IsEmpty()) continue;
    CConfigTree* chosen = parent;
    if (depth < level) {
      for (int up = level - depth; up > 0 && chosen->m_parent != nullptr; --up) chosen = chosen->m_parent;
    } else if (depth == level + 1) {
      // Guards back() when an indented line comes before any node has been added.
      if (parent->m_children.empty()) continue;
      chosen = parent->m_children.back().get();
    } else if (depth > level + 1) {
      // The next line is still measured against the last accepted one: after depth 0, a line at 2
      // is dropped, and a following line at 1 goes under the line at 0.
      continue;
    }
    chosen->AddChild(key, value);
    parent = chosen;
    level = depth;
  }
  if (debugLine) DebugDump(CString(), debugLine);
  return static_cast<int>(m_children.size());
}

// Writes this node's own line first, then its children depth first, so a dump started at the root
// begins with "-ROOT-=".
void CConfigTree::DebugDump(const CString& indent, const ConfigTreeDebugLine& debugLine) const {
  CString line;
  line.Format(L"%ls%ls=%ls\n", indent.GetString(), m_key.GetString(), m_value.GetString());
  debugLine(line);
  CString deeper = indent;
  deeper += L' ';
  for (const auto& child : m_children) child->DebugDump(deeper, debugLine);
}

// ---- the lists ------------------------------------------------------------------------------

std::vector<ConfigItem> AppDataConfigLists::Shooters() {
  std::vector<ConfigItem> items;
  if (!m_app.users) return items;
  for (int i = 0; i < m_app.users->GetCount(); ++i)
    if (const CUserDetails* user = m_app.users->Get(i)) items.push_back({kConfigShooter, user->name, user->UserID, 0});
  return items;
}

std::vector<ConfigItem> AppDataConfigLists::Guns(int userId) {
  std::vector<ConfigItem> items;
  const CUserDetails* user = m_app.users ? m_app.users->FindUserById(userId) : nullptr;
  if (user == nullptr) return items;
  for (const auto& gun : user->guns) items.push_back({kConfigGun, gun->name, gun->GunID, userId});
  return items;
}

std::vector<ConfigItem> AppDataConfigLists::Clays() {
  std::vector<ConfigItem> items;
  items.reserve(m_app.clays.size());
  for (const auto& clay : m_app.clays) items.push_back({kConfigClay, clay->name, 0, 0});
  return items;
}

std::vector<ConfigItem> AppDataConfigLists::Chokes() {
  std::vector<ConfigItem> items;
  items.reserve(m_app.chokes.size());
  for (const auto& choke : m_app.chokes) items.push_back({kConfigChoke, choke->name, choke->key, 0});
  return items;
}

// ---- the rows -------------------------------------------------------------------------------

namespace {

struct ConfigTreeExpansion {
  ConfigTreeLists& lists;

  // Every item of a list gets the expansion node's children below it.
  void AddItems(std::vector<ConfigTreeRow>& rows, const std::vector<ConfigItem>& items, const CConfigTree& node,
                const ConfigItem* shooter) {
    for (const ConfigItem& item : items) {
      ConfigTreeRow row{item, {}};
      // The pointer to row.item is valid only while the children are built, so the row is moved
      // into the list afterwards. Items that are not shooters pass on the shooter they were given.
      AddChildren(row.children, node, item.kind == kConfigShooter ? &row.item : shooter);
      rows.push_back(std::move(row));
    }
  }

  void AddChildren(std::vector<ConfigTreeRow>& rows, const CConfigTree& node, const ConfigItem* shooter) {
    for (const auto& child : node.Children()) AddNode(rows, *child, shooter);
  }

  // shooter: the nearest shooter item above, for "*guns"; null when there is none.
  void AddNode(std::vector<ConfigTreeRow>& rows, const CConfigTree& node, const ConfigItem* shooter) {
    const CString& key = node.Key();
    // Keys without a star, including empty ones, become plain rows. A star key that matches none
    // of the names below gives no row, and its children are dropped with it.
    if (key.IsEmpty() || key[0] != L'*') {
      ConfigTreeRow row{ConfigItem{kConfigPlain, key, 0, 0}, {}};
      AddChildren(row.children, node, shooter);
      rows.push_back(std::move(row));
    } else if (key == L"*shooters") {
      AddItems(rows, lists.Shooters(), node, shooter);
    } else if (key == L"*guns") {
      // With no shooter above there is no owner to list guns for, so the node and its children
      // yield nothing.
      if (shooter != nullptr) AddItems(rows, lists.Guns(shooter->id), node, shooter);
    } else if (key == L"*clays") {
      AddItems(rows, lists.Clays(), node, shooter);
    } else if (key == L"*chokes") {
      AddItems(rows, lists.Chokes(), node, shooter);
    } else if (key == L"*squads") {
      AddItems(rows, lists.Squads(), node, shooter);
    }
  }
};

}  // namespace

// The root itself gets no row, and the walk starts without a shooter.
std::vector<ConfigTreeRow> ExpandConfigTree(const CConfigTree& root, ConfigTreeLists& lists) {
  std::vector<ConfigTreeRow> rows;
  ConfigTreeExpansion expansion{lists};
  expansion.AddChildren(rows, root, nullptr);
  return rows;
}

// The first match wins, and 1 is added so that 0 can mean "none": a match on the second choke
// returns 2.
int ConfigItemEditorPreselect(const CAppData& app, const ConfigItem& item) {
  if (item.kind == kConfigClay) {
    for (size_t i = 0; i < app.clays.size(); ++i)
      if (app.clays[i]->name == item.text) return static_cast<int>(i) + 1;
  } else if (item.kind == kConfigChoke) {
    for (size_t i = 0; i < app.chokes.size(); ++i)
      if (item.id >= 0 ? app.chokes[i]->key == item.id : app.chokes[i]->name == item.text)
        return static_cast<int>(i) + 1;
  }
  return 0;
}

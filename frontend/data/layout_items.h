// The items a layout holds for other parts of the program: game rules ("#GAME"), game flights
// ("#FLIGHT"), hit zones ("#HITZONE"), projector panels ("#DRAW") and announcements
// ("#ANNOUNCE"). The layout asks each of them only what it needs to answer its own queries;
// everything else belongs to the part that draws, flies or scores them. The layout makes them
// through a LayoutItemFactory: the plain one keeps a line's fields and answers those few
// questions, and the parts that own the items give factories that make their full classes.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/cstring.h"

class CWorldDefinition;
struct LayoutTarget;
// The target modes' full objects (frontend/modes); the plain records answer null for them.
class CGameTarget;
class CGameFlight;
class CTargetShapeSet;

// A game rule: which target and trap a game bird flies for.
class GameRule {
 public:
  virtual ~GameRule() = default;
  // The target the rule serves; 0 or below for every target.
  virtual int GetTargetNumber() const = 0;
  virtual int GetTrapNumber() const = 0;
  // The name of its picture; "*" lets the session choose one.
  virtual CString GetImageName() const = 0;
  // True when the rule carries a flight of its own.
  virtual bool HasFlight() const = 0;
  // The target record the rule belongs to, set once the layout is complete.
  virtual void SetTargetRecord(LayoutTarget* target) = 0;
  virtual LayoutTarget* GetTargetRecord() const = 0;
  virtual CGameTarget* AsGameTarget() { return nullptr; }
};

// A named game flight.
class GameFlightItem {
 public:
  virtual ~GameFlightItem() = default;
  virtual CString GetName() const = 0;
  virtual CGameFlight* AsGameFlight() { return nullptr; }
};

// A named set of hit shapes that game rules refer to.
class HitZoneItem {
 public:
  virtual ~HitZoneItem() = default;
  virtual CString GetName() const = 0;
  virtual CTargetShapeSet* AsShapeSet() { return nullptr; }
};

// A coloured panel the projector draws in the room.
class LayoutPanel {
 public:
  virtual ~LayoutPanel() = default;
};

// What is announced before some of a layout's targets: the target numbers of field 1
// (separated by "/") and the texts of the fields after it.
class CAnnouncementItem {
 public:
  // The fields of the line, field 0 being the keyword.
  explicit CAnnouncementItem(const std::vector<CString>& fields);

  bool CoversTarget(int target) const;
  const std::vector<int>& Targets() const { return m_targets; }
  const std::vector<CString>& Texts() const { return m_texts; }

 private:
  std::vector<int> m_targets;
  std::vector<CString> m_texts;
};

class LayoutItemFactory {
 public:
  virtual ~LayoutItemFactory() = default;
  // Each gets the fields of its line, field 0 being the keyword, with at least as many fields as
  // the reader asks of the line.
  virtual std::unique_ptr<GameRule> MakeGameRule(CWorldDefinition& layout, const std::vector<CString>& fields) = 0;
  // The flight's name and the text after the line's first comma.
  virtual std::unique_ptr<GameFlightItem> MakeFlight(const CString& name, const CString& definition) = 0;
  virtual std::unique_ptr<HitZoneItem> MakeHitZone(const std::vector<CString>& fields) = 0;
  virtual std::unique_ptr<LayoutPanel> MakeDrawItem(const std::vector<CString>& fields) = 0;
};

// The factory of plain records that keep their line's fields.
LayoutItemFactory& PlainLayoutItems();
// The factory every new layout starts with: the plain one until the program sets its own (VK2's
// start-up sets the target modes' factory); null sets the plain one back. The factory must
// outlive the layouts made while it is set.
void SetDefaultLayoutItems(LayoutItemFactory* factory);
LayoutItemFactory& DefaultLayoutItems();

// The plain game rule: target number field 1, trap field 2, name field 3, picture field 6; the
// hit model is named after a second "/" of field 5. It has no flight.
class PlainGameRule : public GameRule {
 public:
  explicit PlainGameRule(const std::vector<CString>& fields);

  int GetTargetNumber() const override { return m_target; }
  int GetTrapNumber() const override { return m_trap; }
  CString GetImageName() const override { return m_imageName; }
  bool HasFlight() const override { return false; }
  void SetTargetRecord(LayoutTarget* target) override { m_record = target; }
  LayoutTarget* GetTargetRecord() const override { return m_record; }

  const CString& GetName() const { return m_name; }
  const CString& GetHitModelName() const { return m_hitModel; }
  const std::vector<CString>& Fields() const { return m_fields; }

 private:
  std::vector<CString> m_fields;
  int m_target = 0;
  int m_trap = 0;
  CString m_name, m_imageName, m_hitModel;
  LayoutTarget* m_record = nullptr;
};

class PlainGameFlight : public GameFlightItem {
 public:
  PlainGameFlight(const CString& name, const CString& definition) : m_name(name), m_definition(definition) {}
  CString GetName() const override { return m_name; }
  const CString& GetDefinition() const { return m_definition; }

 private:
  CString m_name, m_definition;
};

class PlainHitZone : public HitZoneItem {
 public:
  explicit PlainHitZone(const std::vector<CString>& fields) : m_fields(fields) {}
  CString GetName() const override { return m_fields.size() > 1 ? m_fields[1] : CString(); }
  const std::vector<CString>& Fields() const { return m_fields; }

 private:
  std::vector<CString> m_fields;
};

class PlainPanel : public LayoutPanel {
 public:
  explicit PlainPanel(const std::vector<CString>& fields) : m_fields(fields) {}
  const std::vector<CString>& Fields() const { return m_fields; }

 private:
  std::vector<CString> m_fields;
};

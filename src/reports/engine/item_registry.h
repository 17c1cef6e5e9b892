#pragma once
#include "reports/engine/item_type.h"
#include <QStringList>
#include <memory>

namespace quenda::reports {

// The item types a template may use, by name (matched without regard to case). The built-in
// types (Text, Field, Expression, Memo, System, Line, Shape, Image, CheckBox, SubReport) are
// present from the start; new ones register here and need no change to the engine.
class ItemRegistry {
public:
  static ItemRegistry &instance();

  // Adds a type, replacing one of the same name.
  void add(std::shared_ptr<const ItemType> type);
  const ItemType *find(const QString &name) const;
  QStringList names() const;

private:
  ItemRegistry();
  std::vector<std::shared_ptr<const ItemType>> types_;
};

// Registers the built-in types (called by the registry itself).
void registerBuiltInItemTypes(ItemRegistry &registry);

} // namespace quenda::reports

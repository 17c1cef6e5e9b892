/*
 * Keeps one process-wide list of item types, created on first use of instance() and filled with
 * the built-in types by its constructor. Names match case-insensitively. Adding a type whose name
 * is taken replaces it in place, so its position in names() is kept. find() returns a pointer
 * owned by the registry, or null when the name is unknown.
 */
#include "reports/engine/item_registry.h"

namespace quenda::reports {

void ItemType::initItem(ReportItem &item) const {
  item.rect.setSize(defaultSize());
  const QVariantMap defaults = defaultProps();
  // Default props fill only missing keys, so values already on the item win.
  for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
    if (!item.props.contains(it.key())) item.props.insert(it.key(), it.value());
}

QString ItemType::designText(const ReportItem &item) const { return item.name; }

ItemRegistry::ItemRegistry() { registerBuiltInItemTypes(*this); }

ItemRegistry &ItemRegistry::instance() {
  static ItemRegistry registry;
  return registry;
}

void ItemRegistry::add(std::shared_ptr<const ItemType> type) {
  for (auto &existing : types_) {
    if (existing->name().compare(type->name(), Qt::CaseInsensitive) == 0) {
      existing = std::move(type);
      return;
    }
  }
  types_.push_back(std::move(type));
}

const ItemType *ItemRegistry::find(const QString &name) const {
  for (const auto &type : types_)
    if (type->name().compare(name, Qt::CaseInsensitive) == 0) return type.get();
  return nullptr;
}

QStringList ItemRegistry::names() const {
  QStringList list;
  for (const auto &type : types_) list << type->name();
  return list;
}

} // namespace quenda::reports

#pragma once
#include <QList>
#include <QString>

namespace quenda::admin {

// One line of a permission panel: a right (a check box) or a group letter (a choice of
// "(All)", "(Selected)", "(None)") with the rights of its group indented below it. Captions
// double an ampersand that is meant to show, as every caption of the program does.
struct PermissionLine {
  QString fieldName;
  QString caption;
  QList<PermissionLine> children;
};

// A panel of the accounts window: its inspector's object name, its caption and its lines.
struct PermissionPanel {
  QString inspectorName;
  QString caption;
  QList<PermissionLine> lines;
};

// The six panels in the order the window shows them. The rights itPOMod, sdRPRun and tsRPRun
// have no line: they keep their stored value.
const QList<PermissionPanel> &PermissionPanels();

} // namespace quenda::admin

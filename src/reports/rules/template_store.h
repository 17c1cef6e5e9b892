#pragma once
#include "reports/engine/report_template.h"
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

namespace quenda::db {
class Dataset;
}

namespace quenda::reports {

// A definition's layout as it was read: the template, the stored bytes it came from, and
// whether it could be read at all. A layout that cannot be read is never replaced by an
// empty one: it stays as stored until someone saves a layout made from a readable one.
struct LoadedTemplate {
  ReportTemplate report;
  QByteArray stored;    // the Template column as read (empty for a report never designed)
  bool readable = true;
  QString error;        // why it could not be read
};

LoadedTemplate ReadTemplate(const QVariant &templateColumn);

enum class TemplateSave { Saved, Unchanged, Unreadable, Locked, ChangedElsewhere };

// Stores an edited layout into the current definition: only when the layout it was made from
// could be read and it differs from it. tryEdit puts the row into edit state (locking and
// re-reading it); when another workstation stored a different layout since loadedFrom was
// read, the edit is cancelled and nothing is written.
TemplateSave StoreTemplate(db::Dataset &definitions, const LoadedTemplate &loadedFrom, const ReportTemplate &edited,
                           const std::function<bool()> &tryEdit);

// The message for a save that did not happen (empty for Saved and Unchanged).
QString TemplateSaveMessage(TemplateSave result, const QString &reportName);

} // namespace quenda::reports

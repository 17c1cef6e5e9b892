/*
 * Reads a definition's stored layout, remembering its bytes and whether it parsed. An edited
 * layout is written back only when it changed and the stored bytes still match what was read, and
 * each outcome that is not saved is turned into a user message.
 */
#include "reports/rules/template_store.h"
#include "db/dataset.h"
#include "reports/engine/report_error.h"
#include "reports/engine/template_xml.h"

namespace quenda::reports {

LoadedTemplate ReadTemplate(const QVariant &templateColumn) {
  LoadedTemplate t;
  t.stored = templateColumn.toByteArray();
  if (t.stored.isEmpty()) return t;  // never designed: an empty layout
  try {
    t.report = loadTemplate(t.stored);
  } catch (const ReportError &e) {
    t.readable = false;
    t.error = e.message();
    // A layout that fails to load becomes an empty template marked unreadable, which StoreTemplate
    // then refuses to write over.
    t.report = ReportTemplate();
  }
  return t;
}

TemplateSave StoreTemplate(db::Dataset &definitions, const LoadedTemplate &loadedFrom, const ReportTemplate &edited,
                           const std::function<bool()> &tryEdit) {
  if (!loadedFrom.readable) return TemplateSave::Unreadable;
  if (edited == loadedFrom.report) return TemplateSave::Unchanged;
  // An edit already in progress is reused and left open when the layouts differ; only an edit
  // started here is cancelled.
  const bool wasEditing = definitions.isEditing();
  if (!wasEditing && !tryEdit()) return TemplateSave::Locked;
  // Comparing raw bytes against what was first read catches a save from another workstation after
  // tryEdit has re-read the row.
  if (definitions.fieldByName("Template").value().toByteArray() != loadedFrom.stored) {
    if (!wasEditing) definitions.cancel();
    return TemplateSave::ChangedElsewhere;
  }
  definitions.fieldByName("Template").setValue(saveTemplate(edited));
  definitions.post();
  return TemplateSave::Saved;
}

QString TemplateSaveMessage(TemplateSave result, const QString &reportName) {
  switch (result) {
  case TemplateSave::Unreadable:
    return QStringLiteral("The layout of [%1] could not be read, so the changed layout was not saved over it.").arg(reportName);
  case TemplateSave::ChangedElsewhere:
    return QStringLiteral("The layout of [%1] was saved on another workstation while you were designing it. "
                          "Your changes were not saved; open the report again to see the other layout.")
        .arg(reportName);
  default:
    return {};
  }
}

} // namespace quenda::reports

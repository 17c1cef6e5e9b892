#pragma once
#include "db/data_source.h"
#include <QDialog>

namespace quenda {

class TdmOps;
namespace widgets {
class DbGrid;
class IncrementalSearchEdit;
} // namespace widgets

// The locate dialog of the component editor: the search copy of the component table, which
// carries the editor's view filter and, while the dialog is open, the editor's order. Typing
// moves to the nearest key; OK hands back the chosen component's key.
class TdlgComponentSearch : public QDialog {
  Q_OBJECT

public:
  TdlgComponentSearch(TdmOps &dm, const QString &caption, QWidget *parent = nullptr);
  ~TdlgComponentSearch() override;

  // The COMP_ID of the row under the cursor; empty when the list is empty.
  QString chosenKey() const;

  // Opens the search copy in the component table's order, lets the user choose and closes
  // the copy again; the chosen key, or empty on Cancel.
  static QString Locate(TdmOps &dm, const QString &caption, QWidget *parent);

  // The dialog while one is shown, else null (the inactivity logout cancels it).
  static TdlgComponentSearch *openInstance();

private:
  TdmOps &dm_;
  db::DataSource source_;
  widgets::IncrementalSearchEdit *edtSearch_;
  widgets::DbGrid *grdSearch_;
};

} // namespace quenda

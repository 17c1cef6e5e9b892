#pragma once
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"
#include <QDialog>
#include <QPointer>

class QGraphicsView;
class QTableWidget;
class QTreeWidget;
class QUndoStack;

namespace quenda::reports {

class DesignScene;
class ReportPreviewWindow;

// The visual designer: bands stacked as printed, items placed, moved and resized with the
// mouse or the arrow keys (Shift resizes), snapped to a grid, aligned and distributed; a
// property table for the selected item or band; the data's pipelines and fields to drag onto
// bands; undo and redo; a preview with the live data. Save accepts, Cancel rejects.
class ReportDesignerWindow : public QDialog {
  Q_OBJECT
public:
  enum class Align { Left, Right, Top, Bottom };

  // data may be null: then there are no fields to drag and no preview.
  ReportDesignerWindow(const ReportTemplate &report, const ReportData *data, QWidget *parent = nullptr);
  ~ReportDesignerWindow() override;

  const ReportTemplate &report() const { return report_; }
  QUndoStack &undoStack() const { return *undo_; }
  DesignScene &scene() const { return *scene_; }

  // Adds a band; a group header comes with its footer. key: the group name or the
  // sub-detail's pipeline. Returns the new band's index.
  int addBand(BandType type, const QString &key = {}, const QString &groupExpression = {});
  // Adds an item of a registered type to a band (the selected one when -1); returns its name.
  QString addItem(const QString &type, int band = -1);
  // What a drop of a pipeline field does: a field item (memo, check box or image by the
  // field's type) at the scene point.
  QString dropField(const QString &pipeline, const QString &field, QPointF scenePos);
  void selectItems(const QStringList &names);
  QStringList selectedItems() const;
  void selectBand(int band);
  int selectedBand() const;
  void moveSelected(double dx, double dy);
  void resizeSelected(double dw, double dh);
  void alignSelected(Align edge);
  void distributeSelected(Qt::Orientation orientation);
  void deleteSelected();
  // Sets a property shown in the property table (a row's name, e.g. "Left" or "field").
  void setProperty(const QString &row, const QString &value);
  ReportPreviewWindow *preview();

  // Cancel: asks before dropping changes.
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void buildUi();
  void fillFieldTree();
  void rebuild();
  void fillProperties();
  void change(const QString &text, const std::function<void(ReportTemplate &)> &edit, int mergeId = -1);
  void commitDrag();
  void addBandAsked(BandType type);
  void applyProperty(int row);
  ReportItem *findItem(ReportTemplate &report, const QString &name, int *band = nullptr);

  friend class SnapshotCommand;
  void restore(const ReportTemplate &report);

  ReportTemplate report_;
  const ReportData *data_;
  DesignScene *scene_ = nullptr;
  QGraphicsView *view_ = nullptr;
  QTreeWidget *fields_ = nullptr;
  QTableWidget *properties_ = nullptr;
  QUndoStack *undo_ = nullptr;
  QStringList selection_;
  int selectedBand_ = -1;
  bool filling_ = false;
  QPointer<ReportPreviewWindow> preview_;
};

// Opens the designer modally on report; when the user saves, report becomes the edited one
// and the result is true.
bool designReport(ReportTemplate &report, const ReportData *data, QWidget *parent = nullptr);

} // namespace quenda::reports

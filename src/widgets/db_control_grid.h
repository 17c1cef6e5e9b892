#pragma once
#include "db/data_source.h"
#include "widgets/grid_column.h"
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QVBoxLayout;

namespace quenda::widgets {

// A list of panels, one per record of a data source's dataset, each built by the window's
// factory. The current record's panel is built "live" (its data-aware controls bound to the
// data source, so typing edits the record); the others show the row's values as the factory
// draws them. Clicking a panel makes its record current; Enter moves to the next record and
// Shift+Enter to the previous one (a beep at either end).
class DbControlGrid : public QScrollArea {
  Q_OBJECT
public:
  // parent: the panel to fill; row: the record's values; live: the current record's panel.
  using PanelFactory = std::function<void(QWidget *panel, const GridRowValues &row, bool live)>;

  explicit DbControlGrid(QWidget *parent = nullptr);

  void setDataSource(db::DataSource *source);
  db::DataSource *dataSource() const { return source_; }
  void setPanelFactory(PanelFactory factory);
  void setPanelHeight(int height);
  int panelHeight() const { return panelHeight_; }
  // The background of the current record's panel (money green unless set).
  void setCurrentPanelColor(const QColor &color);

  int panelCount() const;
  QWidget *panel(int row) const;
  int currentRow() const { return currentRow_; }
  // How many panels fit into the visible area.
  int visiblePanelCount() const;

  // Rebuilds every panel from the dataset.
  void rebuild();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void onDataChanged();
  void buildPanel(int row, bool live, const QHash<QString, int> &fieldIndex);
  void colourPanel(QWidget *panel, bool current);
  void moveTo(int row);
  void step(int delta);

  QPointer<db::DataSource> source_;
  PanelFactory factory_;
  QWidget *content_;
  QVBoxLayout *layout_;
  QList<QWidget *> panels_;
  QList<db::PeekedRow> rows_;
  int panelHeight_ = 66;
  int currentRow_ = -1;
  QColor currentColor_;
};

} // namespace quenda::widgets

#pragma once
// Small components with the property types the settings store must persist.
#include <QColor>
#include <QCursor>
#include <QObject>
#include <QStringList>

namespace initest {

// Stands in for a window: its own placement and check mark.
class Window : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Top MEMBER top)
  Q_PROPERTY(int Left MEMBER left)
  Q_PROPERTY(bool Checked MEMBER checked)

public:
  using QObject::QObject;
  int top = 100;
  int left = 200;
  bool checked = false;
};

// Grouped settings owned by a component, saved as one "|"-joined value.
class Font : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Name MEMBER name)
  Q_PROPERTY(int Size MEMBER size)
  Q_PROPERTY(QObject *Link MEMBER link)
  Q_PROPERTY(bool Bold MEMBER bold)

public:
  using QObject::QObject;
  QString name = "Sans";
  int size = 8;
  QObject *link = nullptr;
  bool bold = false;
};

class Widget : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList Lines MEMBER lines)
  Q_PROPERTY(Sides Anchors READ getAnchors WRITE setAnchors)
  Q_PROPERTY(Mode State MEMBER state)
  Q_PROPERTY(QColor Color MEMBER color)
  Q_PROPERTY(double Ratio MEMBER ratio)
  Q_PROPERTY(QCursor Cursor MEMBER cursor)
  Q_PROPERTY(QChar Mark MEMBER mark)
  Q_PROPERTY(QString Caption MEMBER caption)
  Q_PROPERTY(uint Count MEMBER count)
  Q_PROPERTY(QObject *Buddy MEMBER buddy)
  Q_PROPERTY(initest::Font *Font MEMBER font)

public:
  enum Mode { Browse = 1, Edit = 2, Insert = 3 };
  Q_ENUM(Mode)
  // TopLeft contains Top: reading one must not switch on the other.
  enum Side { Top = 0x1, TopLeft = 0x2, Bottom = 0x4 };
  Q_DECLARE_FLAGS(Sides, Side)
  Q_FLAG(Sides)

  explicit Widget(QObject *parent = nullptr) : QObject(parent), font(new initest::Font(this)) {}

  // moc needs accessors for flags properties.
  Sides getAnchors() const { return anchors; }
  void setAnchors(Sides s) { anchors = s; }

  QStringList lines;
  Sides anchors;
  Mode state = Browse;
  QColor color = Qt::white;
  double ratio = 0;
  QCursor cursor;
  QChar mark = u'x';
  QString caption;
  uint count = 0;
  QObject *buddy = nullptr;
  initest::Font *font;
};

} // namespace initest

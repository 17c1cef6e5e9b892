/*
 * Tests TIniOut, which reads and writes typed values in an INI file and saves or restores object
 * properties listed as items. Each item is a semicolon-separated line giving a component, a
 * property, a default, a section, a key and two flags. Components are looked up by name within the
 * window, ignoring case, and the window itself can be named. Values that would not read back
 * unchanged are not written. Without a file name, both RestoreItems and SaveItems show one error
 * box and touch nothing.
 */
#include "base/ini_file.h"
#include "base/ini_out.h"
#include "base/scripted_prompter.h"
#include "ini_test_objects.h"
#include "support/temp_dir.h"
#include "test_files.h"
#include <QDir>
#include <cmath>
#include <gtest/gtest.h>

using quenda::MsgButton;
using quenda::MsgIcon;
using quenda::TIniOut;
using initest::Widget;

using testfiles::fileBytes;
using testfiles::writeBytes;

namespace {

// A window "frmMain" holding a widget "wgtList", a label "lblBuddy" and its settings store.
struct Form {
  initest::Window window;
  // Each child is parented to the window, so destroying the window deletes the widget, label and
  // store with it.
  Widget *widget = new Widget(&window);
  QObject *label = new QObject(&window);
  TIniOut *ini = new TIniOut(&window);

  explicit Form(const TestDir &dir) {
    window.setObjectName("frmMain");
    widget->setObjectName("wgtList");
    label->setObjectName("lblBuddy");
    // As the file name test shows, this becomes QUENDA.INI inside the test directory.
    ini->setFileName(dir.path() + "Quenda");
  }
};

// Each test gets a fresh directory, and message boxes raised while the scope is alive are recorded
// in prompts for the test to inspect.
class IniOutTest : public ::testing::Test {
protected:
  TestDir dir;
  quenda::ScriptedPrompter prompts;
  // Declared after prompts, so the scope is built after the prompter it refers to and destroyed
  // before it.
  quenda::PrompterScope scope{prompts};
};

// Cursors are compared by their shape; every other value uses QVariant equality.
bool sameValue(const QVariant &a, const QVariant &b) {
  if (a.metaType().id() == QMetaType::QCursor)
    return a.value<QCursor>().shape() == b.value<QCursor>().shape();
  return a == b;
}

} // namespace

TEST(IniOutFileName, ReplacesExtensionAndUpperCasesOnlyTheFileName) {
  const struct {
    QString given, expected;
  } cases[] = {
      {"/data/Quenda", "/data/QUENDA.INI"},
      {"x.cfg", "X.INI"},
      {"/Data/Mixed.Case/quenda.ini", "/Data/Mixed.Case/QUENDA.INI"},
      {"/data/v1.2/settings", "/data/v1.2/SETTINGS.INI"},
      {"", ""},
  };
  // Only the last path component is upper-cased and its extension replaced by .INI. Dots in
  // directory names are left alone, and an empty name stays empty.
  TIniOut ini;
  for (const auto &c : cases) {
    ini.setFileName(c.given);
    EXPECT_EQ(ini.FileName(), c.expected) << c.given.toStdString();
  }
}

TEST_F(IniOutTest, DirectAccessReadsTypedValuesWithDefaults) {
  Form form(dir);
  // Bad and Big do not parse as an int (Big is too large for one), and Word is not a number, so
  // reads of them give the default.
  writeBytes(form.ini->FileName(), "[Options]\r\nGood=42\r\nBad=4x2\r\nBig=99999999999\r\n"
                                   "On=2\r\nOff=0\r\nWord=yes\r\nPi= 3.25\r\n");
  TIniOut &ini = *form.ini;
  EXPECT_EQ(ini.ReadString("OPTIONS", "good", "?"), "42");
  EXPECT_EQ(ini.ReadString("Options", "Missing", "?"), "?");
  EXPECT_EQ(ini.ReadInteger("Options", "Good", -1), 42);
  EXPECT_EQ(ini.ReadInteger("Options", "Bad", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Options", "Big", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Nowhere", "Good", -1), -1);
  EXPECT_TRUE(ini.ReadBool("Options", "On", false));
  EXPECT_FALSE(ini.ReadBool("Options", "Off", true));
  // Word=yes is not read as a boolean here, so ReadBool returns whichever default it is given.
  EXPECT_TRUE(ini.ReadBool("Options", "Word", true));
  EXPECT_FALSE(ini.ReadBool("Options", "Word", false));
  // The leading blank in " 3.25" does not stop it being read as a number.
  EXPECT_EQ(ini.ReadFloat("Options", "Pi", 0), 3.25);
  EXPECT_EQ(ini.ReadFloat("Options", "Bad", 1.5), 1.5);
}

TEST_F(IniOutTest, DirectWritesSaveAtOnceWithCrLf) {
  Form form(dir);
  TIniOut &ini = *form.ini;
  ini.WriteInteger("frmMain", "Top", -5);
  ini.WriteBool("frmMain", "Max", true);
  ini.WriteFloat("Plot", "Scale", 0.1);
  // The key already exists in another case, so Top is updated in place. Each write reaches the
  // file at once, without a separate save.
  ini.WriteString("FRMMAIN", "top", "7");
  EXPECT_EQ(fileBytes(ini.FileName()), "[frmMain]\r\nTop=7\r\nMax=1\r\n[Plot]\r\nScale=0.1\r\n");
  // A value with a line break is refused, and the IniFileError reaches the caller.
  EXPECT_THROW(ini.WriteString("A", "B", "two\nlines"), quenda::IniFileError);
}

TEST_F(IniOutTest, PropertiesRoundTripThroughTheirText) {
  const struct {
    const char *property;
    QVariant value;
    QString text;
  } cases[] = {
      {"Lines", QStringList{"a", "b"}, "a|b"},
      {"Lines", QStringList{"a", "", "c"}, "a||c"},
      {"Anchors", QVariant::fromValue(Widget::Sides(Widget::TopLeft | Widget::Bottom)), "[TopLeft,Bottom]"},
      {"Anchors", QVariant::fromValue(Widget::Sides()), "[]"},
      {"State", QVariant::fromValue(Widget::Insert), "Insert"},
      {"Color", QColor(Qt::red), "clRed"},
      {"Color", QColor(192, 220, 192), "clMoneyGreen"},
      {"Color", QColor(0x12, 0x34, 0x56), "#123456"},
      {"Color", QColor(0x12, 0x34, 0x56, 0x78), "#78123456"},
      {"Color", QColor(), "clNone"},
      {"Ratio", 0.1, "0.1"},
      {"Ratio", 1.0 / 3, "0.3333333333333333"},
      {"Ratio", -2.5e-300, "-2.5e-300"},
      {"Cursor", QCursor(Qt::WaitCursor), "WaitCursor"},
      {"Mark", QChar(u'q'), "q"},
      {"Caption", "Pumps; valves = 2", "Pumps; valves = 2"},
      {"Count", 4000000000u, "4000000000"},
  };
  // Colors are saved as a matching named constant, else as #RRGGBB, or as #AARRGGBB when not
  // opaque, and an invalid color as clNone. Doubles use their shortest round-trip text, sets are
  // bracketed names, and lists are joined by |.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Fields: component wgtList, the property, an empty default, section Widget, a key equal to
    // the property, then flags 1 and 0.
    const QStringList items{QStringLiteral("wgtList;%1;;Widget;%1;1;0").arg(c.property)};
    Form saved(dir);
    saved.widget->setProperty(c.property, c.value);
    saved.ini->setItems(items);
    saved.ini->SaveItems();
    EXPECT_EQ(saved.ini->ReadString("Widget", c.property, "?"), c.text);

    // A fresh form on the same directory has only the file to restore from.
    Form restored(dir);
    restored.ini->setItems(items);
    restored.ini->RestoreItems();
    EXPECT_TRUE(sameValue(restored.widget->property(c.property), c.value));
  }
  // No case may raise a message box.
  EXPECT_TRUE(prompts.questions().empty());
}

TEST_F(IniOutTest, RestoresStoredTextOrKeepsTheValueWhenItDoesNotFit) {
  using S = Widget::Sides;
  const struct {
    const char *component, *property;
    QVariant start;
    QByteArray stored;
    QVariant expected;
  } cases[] = {
      {"frmMain", "Checked", false, "Yes", true},
      {"FRMMAIN", "Checked", false, "t", true},
      {"frmMain", "Checked", true, "0", false},
      {"frmMain", "Checked", true, "False", false},
      {"frmMain", "Top", 5, "", 5},
      {"frmMain", "Top", 5, "12x", 5},
      {"frmMain", "Top", 5, " 12 ", 12},
      {"wgtlist", "Count", 1u, "-1", 1u},
      {"wgtList", "Anchors", QVariant::fromValue(S()), "Bottom and Top",
       QVariant::fromValue(S(Widget::Top | Widget::Bottom))},
      {"wgtList", "Anchors", QVariant::fromValue(S()), "[TopLeft]", QVariant::fromValue(S(Widget::TopLeft))},
      {"wgtList", "State", QVariant::fromValue(Widget::Browse), "edit", QVariant::fromValue(Widget::Edit)},
      {"wgtList", "State", QVariant::fromValue(Widget::Browse), "Delete", QVariant::fromValue(Widget::Browse)},
      {"wgtList", "Color", QColor(Qt::white), "255", QColor(Qt::red)},
      {"wgtList", "Color", QColor(Qt::white), "#00ff00", QColor(Qt::green)},
      {"wgtList", "Color", QColor(Qt::white), "CLYELLOW", QColor(Qt::yellow)},
      {"wgtList", "Color", QColor(Qt::white), "purple-ish", QColor(Qt::white)},
      {"wgtList", "Cursor", QCursor(Qt::ArrowCursor), "3", QCursor(Qt::WaitCursor)},
      {"wgtList", "Cursor", QCursor(Qt::ArrowCursor), "BitmapCursor", QCursor(Qt::ArrowCursor)},
      {"wgtList", "Lines", QStringList{"x"}, "", QStringList()},
      {"wgtList", "Mark", QChar(u'x'), "", QChar(u'x')},
      {"wgtList", "Ratio", 0.0, "1e-3", 0.001},
      {"wgtList", "Ratio", 0.5, "half", 0.5},
  };
  // Booleans accept Yes, t, 0 or False in any case, and integers may have surrounding blanks. Sets
  // may be bracketed or names joined with "and", enums are matched without case, and colors may be
  // a number, #RRGGBB or a name in any case. Text that does not fit, such as 12x, -1 for an
  // unsigned value, Delete or BitmapCursor, leaves the start value.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.property + (": " + c.stored.toStdString()));
    // Every case stores its text under key K of section S before the form reads it.
    writeBytes(dir.file("QUENDA.INI"), "[S]\r\nK=" + c.stored + "\r\n");
    Form form(dir);
    // Component names starting with f pick the window and the rest pick the widget; the mixed
    // spellings check that lookup ignores case.
    QObject *component = c.component[0] == 'f' || c.component[0] == 'F'
                             ? static_cast<QObject *>(&form.window) : form.widget;
    component->setProperty(c.property, c.start);
    // The property is upper-cased in the item, so property names must match without case.
    form.ini->setItems({QStringLiteral("%1;%2;;S;K;1;0").arg(c.component, QString(c.property).toUpper())});
    form.ini->RestoreItems();
    EXPECT_TRUE(sameValue(component->property(c.property), c.expected))
        << component->property(c.property).toString().toStdString();
  }
}

TEST_F(IniOutTest, ItemsNamingMissingKeysComponentsOrPropertiesAreSkippedSilently) {
  // The malformed lines around the frmMain section must survive the later save unchanged.
  writeBytes(dir.file("QUENDA.INI"), "garbage\r\n[frmMain]\r\nLeft=30\r\n[broken\r\n=x\r\n");
  Form form(dir);
  // Blanks and tabs around fields are ignored. Empty or short lines, and items naming an unknown
  // component or property, are skipped without any prompt.
  form.ini->setItems({
      " frmMain ; Top ;  ; frmMain ; Top ; 1 ; 0 ", // missing key, empty default: unchanged
      "frmMain;Checked;Y;frmMain;Checked;1;1",      // missing key: the default applies
      "\tfrmMain;Left;;frmMain;Left;1;0\t",
      "btnGone;Top;9;frmMain;Gone;1;0",
      "frmMain;Height;9;frmMain;Height;1;0",
      "",
      ";;;;;1;0",
      "nonsense",
  });
  form.ini->RestoreItems();
  // Top keeps 100 because its key is missing and its default is empty; Checked takes its default
  // Y.
  EXPECT_EQ(form.window.top, 100);
  EXPECT_TRUE(form.window.checked);
  EXPECT_EQ(form.window.left, 30);

  form.window.top = 11;
  form.ini->SaveItems(); // restore-only and unknown items write nothing
  EXPECT_EQ(fileBytes(form.ini->FileName()),
            "garbage\r\n[frmMain]\r\nLeft=30\r\n[broken\r\n=x\r\nTop=11\r\n");
  EXPECT_TRUE(prompts.questions().empty());
}

TEST_F(IniOutTest, ReferencesGoByNameAndOwnedObjectsByTheirProperties) {
  const QStringList items{"wgtList;Buddy;;W;Buddy;1;0", "wgtList;Font;;W;Font;1;0"};
  Form saved(dir);
  saved.widget->buddy = saved.label;
  saved.widget->font->name = "Serif";
  saved.widget->font->size = 12;
  saved.widget->font->bold = true;
  saved.ini->setItems(items);
  saved.ini->SaveItems();
  // A reference property is saved as the referenced object's name.
  EXPECT_EQ(saved.ini->ReadString("W", "Buddy", "?"), "lblBuddy");
  // An owned object is saved as its fields joined by |, with an empty field for a null reference.
  EXPECT_EQ(saved.ini->ReadString("W", "Font", "?"), "Serif|12||1");

  Form restored(dir);
  restored.ini->setItems(items);
  restored.ini->RestoreItems();
  EXPECT_EQ(restored.widget->buddy, restored.label);
  EXPECT_EQ(restored.widget->font->name, "Serif");
  EXPECT_EQ(restored.widget->font->size, 12);
  EXPECT_TRUE(restored.widget->font->bold); // every field has its place, also after a reference

  // A reference to a component the window no longer has leaves the property alone.
  restored.ini->WriteString("W", "Buddy", "lblGone");
  restored.ini->RestoreItems();
  EXPECT_EQ(restored.widget->buddy, restored.label);
  // The failed lookup neither renames nor replaces the label.
  EXPECT_EQ(restored.label->objectName(), "lblBuddy");
}

// What would not read back as it was is not saved at all (the stored text stays as it was).
TEST_F(IniOutTest, ValuesReadBackUnchangedOrAreNotSaved) {
  const QStringList items{"wgtList;Lines;;W;Lines;1;0", "wgtList;Ratio;;W;Ratio;1;0", "wgtList;Font;;W;Font;1;0"};
  Form saved(dir);
  saved.ini->setItems(items);
  saved.widget->ratio = -0.0;
  saved.widget->font->link = saved.label;
  saved.widget->font->bold = true;
  // None of these lists is written, so the Lines key stays absent and ReadString gives the
  // default.
  for (const QStringList &lines : {QStringList{"a|b"}, QStringList{"a", ""}, QStringList{""}}) {
    saved.widget->lines = lines;
    saved.ini->SaveItems();
    EXPECT_EQ(saved.ini->ReadString("W", "Lines", "?"), "?") << lines.join(',').toStdString();
  }
  // The font is saved with its link stored by name.
  EXPECT_EQ(saved.ini->ReadString("W", "Font", "?"), "Sans|8|lblBuddy|1");

  Form restored(dir);
  restored.ini->setItems(items);
  restored.widget->ratio = 1;
  restored.ini->RestoreItems();
  // Negative zero comes back with its sign, which a plain comparison with 0 could not tell apart.
  EXPECT_TRUE(restored.widget->ratio == 0 && std::signbit(restored.widget->ratio));
  EXPECT_EQ(restored.widget->font->link, restored.label);
  EXPECT_TRUE(restored.widget->font->bold);

  // A nested value holding "|" would shift the fields after it.
  saved.widget->font->name = "Sans|Serif";
  saved.ini->SaveItems();
  // The refused font leaves the text stored earlier in place.
  EXPECT_EQ(saved.ini->ReadString("W", "Font", "?"), "Sans|8|lblBuddy|1");

  // Section names are written without their surrounding blanks and found the same way.
  saved.ini->WriteString(" Spaced ", "Key", "value");
  EXPECT_EQ(saved.ini->ReadString(" Spaced ", "Key", "?"), "value");
  EXPECT_EQ(saved.ini->ReadString("SPACED", "Key", "?"), "value");
}

TEST_F(IniOutTest, WithoutFileNameBothShowTheErrorBoxAndDoNothing) {
  Form form(dir);
  form.ini->setFileName("");
  form.ini->setItems({"frmMain;Top;5;frmMain;Top;1;0"});
  // Both calls stop before touching any file, and each shows one error box.
  form.ini->RestoreItems();
  form.ini->SaveItems();
  EXPECT_EQ(form.window.top, 100);
  ASSERT_EQ(prompts.questions().size(), 2u);
  for (const auto &q : prompts.questions()) {
    EXPECT_EQ(q.caption, "IniOut Property Manager");
    EXPECT_EQ(q.text, "No INI Filename Specified.");
    EXPECT_EQ(q.icon, MsgIcon::Error);
    EXPECT_EQ(q.buttons, quenda::MsgButtons(MsgButton::Ok));
  }
  // Nothing was written to the directory.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

#pragma once
#include <QFlags>
#include <QString>
#include <optional>

namespace quenda {

// Every message box, question, input box, file dialog and folder browser of the program is
// asked through the one installed Prompter. The windows install a Qt implementation; tests
// install a ScriptedPrompter. Rules code never opens a dialog itself.

enum class MsgIcon { None, Information, Confirmation, Warning, Error };

enum class MsgButton {
  None = 0,
  Ok = 0x01,
  Cancel = 0x02,
  Yes = 0x04,
  No = 0x08,
  Abort = 0x10,
  Retry = 0x20,
  Ignore = 0x40,
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

class Prompter {
public:
  virtual ~Prompter() = default;

  // A message box; the result is the button pressed (Cancel/No when closed otherwise).
  virtual MsgButton message(const QString &caption, const QString &text, MsgIcon icon,
                            MsgButtons buttons) = 0;
  // An input box; nullopt when cancelled. maxLength above 0 limits what can be typed (the
  // width of the field the entry goes to).
  virtual std::optional<QString> input(const QString &caption, const QString &prompt,
                                       const QString &initial, int maxLength = 0) = 0;
  // File dialogs; nullopt when cancelled. filter uses Qt's "Name (*.ext)" form.
  virtual std::optional<QString> openFile(const QString &caption, const QString &folder,
                                          const QString &filter) = 0;
  virtual std::optional<QString> saveFile(const QString &caption, const QString &path,
                                          const QString &filter) = 0;
  // The folder browser; nullopt when cancelled, else the chosen folder.
  virtual std::optional<QString> browseFolder(const QString &prompt, const QString &path) = 0;
  // The warning sound.
  virtual void beep() = 0;
};

// The installed prompter. Until one is installed a ScriptedPrompter with no answers is used,
// which refuses every question (Cancel/No) so that headless code never blocks.
Prompter &prompter();
// Installs p (not owned); nullptr restores the default.
void setPrompter(Prompter *p);

// Installs a prompter for the lifetime of this object, then restores the previous one.
class PrompterScope {
public:
  explicit PrompterScope(Prompter &p);
  ~PrompterScope();
  PrompterScope(const PrompterScope &) = delete;
  PrompterScope &operator=(const PrompterScope &) = delete;

private:
  Prompter *previous_;
};

} // namespace quenda

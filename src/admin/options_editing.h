#pragma once
#include <QString>

namespace quenda {

class TdmOps;

// The Edit/Save/Close logic of the options window over the data module's single options
// record, without its widgets. Editing needs the right the caller names (program options or
// plot options); a data folder that locks its options allows no editing at all. Every post
// reloads the program-wide option values (the data module does that after posting).
class OptionsEditing {
public:
  OptionsEditing(TdmOps &dm, int right);

  int right() const { return right_; }
  bool editing() const;
  // Edit/Save and Save & Close are usable only while the options are not locked.
  bool locked() const;

  // The captions of the three buttons for the current state.
  QString primaryText() const { return editing() ? "Save" : "Edit"; }
  QString closeText() const { return editing() ? "Cancel" : "Close"; }
  bool saveAndCloseVisible() const { return editing(); }

  // Edit while browsing (right and record lock permitting), Save while editing.
  void primary();
  // Saves; true when the window may close.
  bool saveAndClose();
  // Close while browsing; while editing asks whether to throw the changes away. True when the
  // window may close.
  bool closeOrCancel();
  // The inactivity logout closes the window: pending changes are posted, or dropped when
  // they cannot be.
  void closeForLogout();

private:
  TdmOps &dm_;
  int right_;
};

} // namespace quenda

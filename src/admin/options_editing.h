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

  // The ranges the options must keep; the first one broken as a message, empty when all hold.
  static constexpr int kMinRecordIdleMinutes = 1;
  static constexpr int kMinAppIdleMinutes = 2;
  static constexpr int kMaxMinutes = 9999;
  static constexpr int kMinPlotLastN = 1;
  static constexpr int kMaxPlotLastN = 999;
  QString rangeProblem() const;

private:
  // Posts when the values keep their ranges; otherwise says why and keeps editing.
  bool postChecked();

  TdmOps &dm_;
  int right_;
};

} // namespace quenda

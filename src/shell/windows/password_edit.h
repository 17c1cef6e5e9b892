#pragma once
class QLineEdit;

namespace quenda {

// User names and passwords are stored in upper case, so their edits convert whatever is
// typed or pasted as it arrives.
void MakeUpperCase(QLineEdit *edit);
// An upper-case edit that shows "*" for every character.
void MakePasswordEdit(QLineEdit *edit);

} // namespace quenda

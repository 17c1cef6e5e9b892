#pragma once
#include <QString>

class QLineEdit;

namespace quenda::widgets {

// Keeps an entry from cutting what is put into it: a text pasted (keys, context menu, middle
// button) or dropped that would make the entry longer than its maximum length is refused
// whole with a message, where the entry itself would keep only the part that fits. Typing
// stops at the maximum length as usual.
void GuardPastes(QLineEdit &entry);

// The message of a refused text.
QString PasteTooLongMessage(int maxLength);

} // namespace quenda::widgets

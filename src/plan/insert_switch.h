#pragma once
#include "db/db_error.h"

namespace quenda::plan {

// The private switch of a guarded insert: on only while the data module's own operation
// calls the insert, so a navigator's or grid's insert is refused silently.
class InsertSwitch {
public:
  // For the table's BeforeInsert: Abort unless the switch is on.
  void check() const {
    if (!on_) throw db::Abort();
  }
  // Runs the insert with the switch on; it is off again however the insert ends.
  template <typename Insert>
  void run(Insert insert) {
    on_ = true;
    struct Off {
      bool &on;
      ~Off() { on = false; }
    } off{on_};
    insert();
  }

private:
  bool on_ = false;
};

} // namespace quenda::plan

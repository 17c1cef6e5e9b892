#pragma once
#include <QString>

namespace quenda {

// What the backup and restore report while they work through an archive's items: the
// progress window (or nothing, in the batch tool and tests).
class ArchiveProgress {
public:
  virtual ~ArchiveProgress() = default;
  // An item is being processed: action ("Adding  ", or the decompression method's name and
  // two blanks), its name, how far it is in percent.
  virtual void itemProgress(const QString &action, const QString &name, int percent) = 0;
  // Every item is done.
  virtual void finished() = 0;
  // True once the user asked to stop; every remaining item is then skipped.
  virtual bool cancelled() = 0;
};

} // namespace quenda

#pragma once
#include <QString>
#include <memory>
#include <zip.h>

namespace quenda {

// What the backup restore and the report update share when they read zip archives.

struct ZipCloser {
  void operator()(zip_t *zip) const { zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;
struct ZipFileCloser {
  void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// True when the entry is a symbolic link, or when its attributes cannot be read.
bool IsLinkEntry(zip_t *zip, zip_uint64_t index);

// Whether a database file passes SQLite's integrity check (opened read-only).
bool DatabaseFileIntact(const QString &file);

} // namespace quenda

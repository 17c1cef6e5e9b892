#pragma once
// A plant/unit database and an operations database in temporary folders, made from the
// structure files the program ships, as a data folder's first start makes them.
#include "db/connection.h"
#include "storage/structure_check.h"
#include <QTemporaryDir>

struct ShippedDatabases {
  QTemporaryDir plantDir, opsDir;
  quenda::db::Connection plant, ops;

  ShippedDatabases() {
    quenda::storage::VerifyStructure(plantDir.path() + "/", QUENDA_SOURCE_DIR "/install/QuendaPlant.ads", true, "Local");
    quenda::storage::VerifyStructure(opsDir.path() + "/", QUENDA_SOURCE_DIR "/install/Quenda.ads", true, "Local");
    plant.setPath(plantDir.path());
    plant.connectDatabase();
    ops.setPath(opsDir.path());
    ops.connectDatabase();
  }
};

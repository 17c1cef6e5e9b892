#pragma once
#include <QString>

namespace quenda {

// The program options of the data folder's single options record, as loaded into the session.
struct SessionOptions {
  QString companyName;
  bool idlePost = true;
  bool idleClose = true;
  bool verifyDelete = true;
  int recordIdleMinutes = 5;   // DBIDLEMINS: a record left in edit state is posted after this
  int appIdleMinutes = 15;     // APIDLEMINS: no input for this long closes work, forces a login
  int plotLastN = 30;
  bool plotGrid = true;
  bool plotConnect = true;
  bool plotLinearRegression = true;
  bool plotUR = true;
  bool plotUA = true;
  bool plotLA = true;
  bool plotLR = true;
};

} // namespace quenda

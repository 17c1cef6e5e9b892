#include "dataset_fixture.h"
#include "db/controls_off.h"

using namespace quenda::db;

namespace {

class ControlsOffTest : public DatasetTest {
protected:
  void SetUp() override {
    DatasetTest::SetUp();
    addComponents(3);
    components.open();
    exams.open();
    connect(components, dataChanges);
    connect(exams, dataChanges);
  }

  void connect(Dataset &dataset, int &count) {
    QObject::connect(&dataset, &Dataset::dataChanged, [&count] { ++count; });
  }

  Table components{db, "COMPONENTS"}, exams{db, "EXAMS"};
  int dataChanges = 0;
};

} // namespace

TEST_F(ControlsOffTest, WalkIsSilentAndAnnouncedOnceAtTheEnd) {
  {
    const ControlsOff quiet{&components, &exams};
    {
      const ControlsOff inner{&components};  // a guarded helper inside a guarded walk
      components.last();
    }
    EXPECT_TRUE(components.controlsDisabled());
    walk(components, "COMP_ID");
    EXPECT_EQ(dataChanges, 0);
  }
  EXPECT_FALSE(components.controlsDisabled());
  EXPECT_FALSE(exams.controlsDisabled());
  EXPECT_EQ(dataChanges, 2);  // each dataset once
}

TEST_F(ControlsOffTest, FailuresInsideAndWhileAnnouncingLeaveEveryDatasetOn) {
  // A failing walk: the controls are on again and the failure reaches the caller.
  EXPECT_EQ(errorCode([&] {
              const ControlsOff quiet{&components};
              components.next();
              throw DbError(ErrorCode::DatabaseBusy, "database is locked");
            }),
            ErrorCode::DatabaseBusy);
  EXPECT_FALSE(components.controlsDisabled());

  // A control that fails to follow (a detail whose re-read meets a busy database) neither
  // escapes the guard nor keeps the other datasets silent.
  QObject::connect(&components, &Dataset::dataChanged,
                   [] { throw DbError(ErrorCode::DatabaseBusy, "database is locked"); });
  EXPECT_EQ(errorCode([&] { const ControlsOff quiet{&exams, &components}; }), 0);
  EXPECT_FALSE(components.controlsDisabled());
  EXPECT_FALSE(exams.controlsDisabled());
}

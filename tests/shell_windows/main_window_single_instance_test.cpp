#include "shell/main/single_instance.h"
#include "support/temp_dir.h"
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using quenda::SingleInstance;

namespace {

// Runs the event loop until the first copy has been asked to come forward (or a generous
// limit passes, so that a fault fails the test instead of hanging it).
bool waitForRaise(SingleInstance &first) {
  bool raised = false;
  QEventLoop loop;
  QObject::connect(&first, &SingleInstance::raiseRequested, &loop, [&] {
    raised = true;
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return raised;
}

TEST(SingleInstance, ASecondCopyRaisesTheFirstAndGivesWay) {
  TestDir dir;
  const QString name = dir.file("instance");
  SingleInstance first(name);
  ASSERT_TRUE(first.claim());

  SingleInstance second(name);
  EXPECT_FALSE(second.claim());
  EXPECT_TRUE(waitForRaise(first));

  // A third start is handled the same way: the first copy keeps listening.
  SingleInstance third(name);
  EXPECT_FALSE(third.claim());
  EXPECT_TRUE(waitForRaise(first));
}

TEST(SingleInstance, ANameLeftByACrashedCopyIsTakenOver) {
  TestDir dir;
  const QString name = dir.file("instance");
  // The socket file of a copy that was killed stays behind with nobody listening.
  QFile leftover(name);
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();
  SingleInstance first(name);
  EXPECT_TRUE(first.claim());
  SingleInstance second(name);
  EXPECT_FALSE(second.claim());
  EXPECT_TRUE(waitForRaise(first));
}

} // namespace

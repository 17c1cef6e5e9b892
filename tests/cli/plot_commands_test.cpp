/*
 * Imports fixture exam data into a prepared plant and drives the plot and render commands end to
 * end. plot writes an exam's trend to a file whose suffix picks the format. render turns the
 * command file plot wrote into an image of a chosen size. The test also pins the exit codes: 1 for
 * data that cannot be plotted or a file too large to read, 2 for options the tool rejects.
 */
#include "cli_fixture.h"
#include <QImage>

namespace {
// Path of a sample CSV in the source tree, e.g. "history" gives .../tests/cli/files/history.csv.
QString fixture(const QString &kind) { return QStringLiteral(QUENDA_TEST_SOURCE_DIR "/tests/cli/files/") + kind + ".csv"; }
} // namespace

using PlotCommandsTest = CliFixture;

TEST_F(PlotCommandsTest, PlotsAnExamToEveryFileTypeAndRendersCommandFiles) {
  preparePlant();
  for (const QString kind : {"examdefs", "components", "exams", "history"})
    ASSERT_EQ(runInPlant({"import", kind, fixture(kind)}).code, 0);

  const QString hpgl = root.path() + "flow.hpgl";
  Result r = runInPlant({"plot", "--exam", "P-101A/FLOW", "--date", "2021-01-15", "-o", hpgl});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QString commands = readFile(hpgl);
  EXPECT_TRUE(commands.contains("P-101A")) << commands.left(400).toStdString();

  for (const QString suffix : {"pdf", "svg", "png"}) {
    const QString out = root.path() + "flow." + suffix;
    r = runInPlant({"plot", "--exam", "P-101A/FLOW", "--last", "10", "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // 500 bytes is a floor that an empty or near-empty output stays under.
    EXPECT_GT(QFileInfo(out).size(), 500) << suffix.toStdString();
  }
  EXPECT_TRUE(readFile(root.path() + "flow.pdf").startsWith("%PDF"));
  EXPECT_TRUE(readFile(root.path() + "flow.svg").contains("<svg"));

  const QString png = root.path() + "small.png";
  r = run({"render", hpgl, "-o", png, "--size", "550x425"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QImage image(png);
  EXPECT_EQ(image.size(), QSize(550, 425));
  // A PNG from plot without --size comes out at 1100x850, twice the 550x425 asked of render.
  EXPECT_EQ(QImage(root.path() + "flow.png").size(), QSize(1100, 850));

  EXPECT_EQ(runInPlant({"plot", "--exam", "P-101B/FLOW", "-o", png}).code, 1);  // one test only
  EXPECT_EQ(runInPlant({"plot", "--exam", "P-101A/NONE", "-o", png}).code, 1);
  // An unknown suffix such as .doc is an option error (exit 2), unlike the data errors just above
  // (exit 1).
  EXPECT_EQ(runInPlant({"plot", "--exam", "P-101A/FLOW", "-o", root.path() + "x.doc"}).code, 2);
  EXPECT_EQ(run({"render", hpgl, "-o", png, "--size", "big"}).code, 2);

  // Sizes that would take the machine's memory are refused before anything is drawn.
  r = run({"render", hpgl, "-o", png, "--size", "10001x850"});
  // 10001 is one past the width limit of 10000 that the message names.
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains("10000")) << r.err.toStdString();
  QFile huge(root.path() + "huge.hpgl");
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  // One byte over 16 MB of filler; render refuses it as a failed input with 1, not as a usage
  // error.
  huge.write(QByteArray(16 * 1024 * 1024 + 1, ';'));
  huge.close();
  r = run({"render", huge.fileName(), "-o", png});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("larger than 16 MB")) << r.err.toStdString();
}

// quenda-cli: the batch tool beside the program.
#include "shell/session_folders.h"
#include "cli/cli_context.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads one line from the terminal with echo off; nullopt without a terminal.
std::optional<QString> readSecret(const QString &prompt) {
  FILE *tty = std::fopen("/dev/tty", "r+");
  if (!tty) return std::nullopt;
  const int fd = fileno(tty);
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    std::fclose(tty);
    return std::nullopt;
  }
  termios quiet = saved;
  quiet.c_lflag &= ~tcflag_t(ECHO);
  std::fputs(prompt.toLocal8Bit().constData(), tty);
  std::fflush(tty);
  tcsetattr(fd, TCSAFLUSH, &quiet);
  char buffer[256] = {};
  const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
  tcsetattr(fd, TCSAFLUSH, &saved);
  std::fputs("\n", tty);
  std::fclose(tty);
  if (!read) return std::nullopt;
  return QString::fromLocal8Bit(buffer).remove('\n').remove('\r');
}

// Plots and pages are drawn with the program's fonts, which need the GUI side of Qt; no
// display is used.
bool drawsPages(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "plot" || arg == "render" || arg == "demo" || arg == "report") return true;
  }
  return false;
}

} // namespace

int main(int argc, char **argv) {
  std::unique_ptr<QCoreApplication> app;
  if (drawsPages(argc, argv)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QTextStream out(stdout), err(stderr);
  quenda::cli::CliContext context{
      .programDir = quenda::ProgramFolderFor(QCoreApplication::applicationDirPath()),
      .out = out,
      .err = err,
      .env = [](const char *name) { return qEnvironmentVariable(name); },
      .readSecret = readSecret,
      .progress = isatty(STDERR_FILENO) != 0,
  };
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  const int code = quenda::cli::RunCli(args, context);
  out.flush();
  err.flush();
  return code;
}

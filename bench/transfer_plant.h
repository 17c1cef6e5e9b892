#pragma once
// Data folders made by the batch tool itself, as a new user would: an account and a plant, and
// for the fleet one pump exam definition and the files of its pumps, one exam each with ten
// quarterly tests. What the transfer benchmarks import or export comes from here.
#include "cli/cli_context.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "cli/csv.h"
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

inline QString benchProgramFolder() {
  return QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).absolutePath() + "/../bin/";
}

// A data folder with an account and plant BEN unit 1, made by the tool itself.
class BenchDataFolder {
public:
  BenchDataFolder() {
    qputenv("XDG_STATE_HOME", (dir_.path() + "/state").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
    run({"init", "--data", data()});
    log_.clear();
    run({"user", "add", "BENCH", "--rights", "all", "--data", data()});
    out_.flush();
    password_ = log_.trimmed();
    run({"plant", "add", "BEN", "1", "Bench", "--data", data(), "--user", "BENCH"});
  }

  QString data() const { return dir_.path() + "/data/"; }
  QString file(const QString &kind) const { return dir_.path() + "/" + kind + ".csv"; }
  QString password() const { return password_; }
  // A command on the plant, as the bench's user.
  QStringList plantArgs(QStringList args) const {
    return args << "--data" << data() << "--user" << "BENCH" << "--plant" << "BEN" << "--unit" << "1";
  }
  int run(const QStringList &args) { return quenda::cli::RunCli(args, context_); }

  // A session on the plant, open for importing.
  std::unique_ptr<quenda::cli::CliSession> session() {
    line_ = quenda::cli::ParseCommandLine(plantArgs({}));
    auto session = std::make_unique<quenda::cli::CliSession>(context_, line_);
    session->open(true);
    return session;
  }

private:
  QTemporaryDir dir_;
  QString log_, errors_, password_;
  QTextStream out_{&log_}, err_{&errors_};
  quenda::cli::CommandLine line_;
  quenda::cli::CliContext context_{benchProgramFolder(), out_, err_,
                                   [this](const char *name) -> QString {
                                     if (QByteArray(name) == "QUENDA_ADMIN_PASSWORD") return "SYSADMIN";
                                     if (QByteArray(name) == "QUENDA_PASSWORD") return password_;
                                     return {};
                                   },
                                   {}, false};
};

// The fleet: one pump exam definition and a number of pumps imported, and the files of their
// exams and tests.
class TransferPlant : public BenchDataFolder {
public:
  static constexpr int kTestsPerExam = 10;

  explicit TransferPlant(int pumps) : pumps_(pumps) {
    writeFiles();
    run(plantArgs({"import", "examdefs", file("examdefs")}));
    run(plantArgs({"import", "components", file("components")}));
  }

  int pumps() const { return pumps_; }
  int tests() const { return pumps_ * kTestsPerExam; }

  static QString number(int pump) { return QString("P-%1").arg(pump, 6, 10, QChar('0')); }
  static QDate testDate(int test) { return QDate(2015 + test / 4, 1 + 3 * (test % 4), 1); }
  static QString testValue(int pump, int test) { return QString::number(1000 + (pump * 7 + test * 13) % 150); }

private:
  void write(const QString &kind, const QString &header, const std::function<void(QTextStream &)> &rows) {
    QFile f(file(kind));
    f.open(QIODevice::WriteOnly);
    QTextStream out(&f);
    out << header << "\r\n";
    rows(out);
  }

  void writeFiles() {
    write("examdefs", "RECORD_TYPE,EXAM_CODE,Exam_Name,Test_Type,Reference_Type,UA_Flag,UA_Multiplier,UR_Flag,"
                      "UR_Multiplier,LA_Flag,LA_Multiplier,Units,TF_Count,TF_DM",
          [](QTextStream &out) { out << "P,FLOW,Flow rate,1,2,true,1.1,true,1.2,true,0.9,gpm,3,M\r\n"; });
    write("components", "RECORD_TYPE,Component_Number,System,Description", [this](QTextStream &out) {
      for (int p = 0; p < pumps_; ++p) out << "P," << number(p) << ",RHR,Pump " << p << "\r\n";
    });
    write("exams", "Component_Number,EXAM_CODE,Reference_Value,Reference_Date", [this](QTextStream &out) {
      for (int p = 0; p < pumps_; ++p) out << number(p) << ",FLOW,1000,2015-01-01\r\n";
    });
    // By pump, as a plant's own export lists them: not in date order.
    write("history", "Component_Number,EXAM_CODE,Test_Date,Reference_Test,Measured_Value,Procedure,Notes",
          [this](QTextStream &out) {
            for (int p = 0; p < pumps_; ++p)
              for (int t = 0; t < kTestsPerExam; ++t)
                out << number(p) << ",FLOW," << testDate(t).toString(Qt::ISODate) << "," << (t ? "false" : "true")
                    << "," << testValue(p, t) << ",OP-1,\r\n";
          });
  }

  int pumps_;
};

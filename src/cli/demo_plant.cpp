/*
 * Builds in memory the CSV texts of a sample plant: exam definitions, components, component exams,
 * test history, surveillances and their steps, plus one half-entered data sheet. One mt19937,
 * seeded by the caller, makes every random choice. The draws happen in a fixed loop order, so the
 * same seed gives byte-identical files. Adding, removing or reordering a draw changes every value
 * generated after it. The pump and valve loops fill the exams, history and steps texts side by
 * side, and number the procedure steps as they go.
 */
#include "cli/demo_plant.h"
#include "cli/csv.h"
#include <QDate>
#include <cmath>
#include <random>

namespace quenda::cli {

namespace {

// The last quarter of the sample history; fixed so that the plant is the same every time.
const QDate kLastTest(2024, 12, 2);

// The values used to simulate one pump exam's readings.
struct PumpExam {
  const char *code, *name, *units;
  double reference;  // typical reading of a healthy pump, scaled per pump below
  double noise;      // relative scatter of the readings
};
// This order sets each pump's exam order and so its step numbers. For P-101A, FLOW gets 5.1, DP
// 5.2, VIB 5.3 and BRGT 5.4.
const PumpExam kPumpExams[] = {
    {"FLOW", "Pump flow rate", "gpm", 1500, 0.015},
    {"DP", "Differential pressure", "psid", 120, 0.012},
    {"VIB", "Vibration velocity, outboard bearing", "in/s", 0.12, 0.08},
    {"BRGT", "Bearing temperature", "deg F", 135, 0.02},
};

// Fixed decimals: number(1234.5678, 1) gives "1234.6".
QString number(double value, int decimals) { return QString::number(value, 'f', decimals); }

} // namespace

DemoPlant MakeDemoPlant(unsigned seed) {
  std::mt19937 random(seed);
  // A new distribution is made for each call. All randomness still comes from the one engine, in
  // call order.
  const auto uniform = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  const auto normal = [&random](double sigma) { return std::normal_distribution<double>(0.0, sigma)(random); };
  DemoPlant demo;

  // Exam definitions: limits as multiples of the reference (R). A plot's y title is the stored
  // title followed by the axis scale and the closing bracket, so a title ends in its own
  // opening bracket and units.
  QString defs = CsvLine({"RECORD_TYPE", "EXAM_CODE", "Exam_Name", "UR_Flag", "UR_Multiplier", "UR_Constant", "UA_Flag",
                          "UA_Multiplier", "UA_Constant", "LA_Flag", "LA_Multiplier", "LA_Constant", "LR_Flag",
                          "LR_Multiplier", "LR_Constant", "InputPrompt", "Units", "Y_AxisTitle", "Test_Type",
                          "Reference_Type", "TF_Count", "TF_DM"});
  // FLOW sets UR at 1.1 R, LA at 0.95 R and LR at 0.9 R, with UA off. For an R of 1500 gpm these
  // are 1650, 1425 and 1350.
  defs += CsvLine({"P", "FLOW", "Pump flow rate", "true", "1.1", "", "false", "", "", "true", "0.95", "", "true", "0.9", "",
                   "Flow (gpm)", "gpm", "Flow rate (gpm", "1", "2", "3", "M"});
  defs += CsvLine({"P", "DP", "Differential pressure", "true", "1.1", "", "false", "", "", "true", "0.93", "", "true", "0.9",
                   "", "Differential pressure (psid)", "psid", "Differential pressure (psid", "1", "2", "3", "M"});
  defs += CsvLine({"P", "VIB", "Vibration velocity, outboard bearing", "true", "6", "", "true", "2.5", "", "false", "", "",
                   "false", "", "", "Vibration (in/s)", "in/s", "Vibration velocity (in/s", "1", "2", "3", "M"});
  defs += CsvLine({"P", "BRGT", "Bearing temperature", "true", "0", "200", "true", "0", "180", "false", "", "", "false", "",
                   "", "Bearing temperature (deg F)", "deg F", "Bearing temperature (deg F", "1", "1", "3", "M"});
  defs += CsvLine({"V", "STRO", "Stroke time, open", "true", "1.5", "", "true", "1.25", "", "true", "0.75", "", "false", "",
                   "", "Stroke time open (s)", "s", "Stroke time open (s", "1", "2", "3", "M"});
  defs += CsvLine({"V", "STRC", "Stroke time, close", "true", "1.5", "", "true", "1.25", "", "true", "0.75", "", "false",
                   "", "", "Stroke time close (s)", "s", "Stroke time close (s", "1", "2", "3", "M"});
  defs += CsvLine({"V", "LEAK", "Seat leak test", "false", "", "", "false", "", "", "false", "", "", "false", "", "",
                   "Pass (P) or fail (F)", "", "Result (1 pass, 0 fail", "2", "0", "24", "M"});
  demo.files["examdefs"] = defs;

  const QStringList systems = {"RHR", "CS", "AFW", "CCW", "SW"};
  const QStringList systemNames = {"Residual heat removal", "Containment spray", "Auxiliary feedwater",
                                   "Component cooling water", "Service water"};
  const QStringList pumpMakers = {"Byron Jackson", "Ingersoll-Rand", "Goulds", "Bingham-Willamette"};
  const QStringList valveMakers = {"Velan", "Anchor Darling", "Crane", "Fisher"};
  QString components = CsvLine({"RECORD_TYPE", "Component_Number", "System", "ASME_Class", "IST_Category", "Description",
                                "Comp_Type", "Comp_Manufacturer", "Test_Interval", "P_GPM", "P_RPM", "V_Actuator_Type",
                                "V_Normal_Position", "Removed"});
  QString exams = CsvLine({"Component_Number", "EXAM_CODE", "Reference_Value", "Reference_Date"});
  QString history = CsvLine({"Component_Number", "EXAM_CODE", "Test_Date", "Reference_Test", "Measured_Value",
                             "Procedure", "Procedure_Revision", "Notes"});
  QString steps = CsvLine({"Procedure", "Step_Number", "Component_Number", "EXAM_CODE"});
  int rhrStep = 0, valveStep = 0;

  const auto quarters = [&](int years) {
    QList<QDate> dates;
    for (QDate d = kLastTest.addYears(-years); d <= kLastTest; d = d.addMonths(3)) dates << d;
    return dates;
  };

  // Pumps: two per train, A and B.
  for (int i = 0; i < 20; ++i) {
    const int s = i / 4;
    // Four pumps per system, i/4 picking the system. i=0 gives P-101A, i=1 P-101B, i=2 P-102A and
    // i=6 P-202A.
    const QString id = QString("P-%1%2%3").arg(s + 1).arg(i % 4 / 2 + 1, 2, 10, QChar('0')).arg(i % 2 ? "B" : "A");
    // A draw in [0.6, 1.6) becomes 600 to 1600 gpm in steps of 100: 1.234 gives round(12.34) = 12,
    // so 1200.
    const double rated = std::round(uniform(0.6, 1.6) * 10) * 100;
    // RHR and CS pumps are class 2 and the other systems class 3. Every third pump, i=0, 3, 6 and
    // so on, runs at 3560 rpm and the rest at 1780.
    components += CsvLine({"P", id, systems[s], s < 2 ? "2" : "3", "A", systemNames[s] + " pump " + id.right(4),
                           "Centrifugal", pumpMakers[i % pumpMakers.size()], "Q", number(rated, 1),
                           QString::number(i % 3 ? 1780 : 3560), "", "", "false"});
    const bool degrading = id == "P-101B";  // wears out over its last two years
    const bool overhauled = id == "P-202A"; // new rotating element, new baseline in 2021
    // 3 to 10 years of history, because int(uniform(0, 7.99)) is 0 to 7. The draw is made even for
    // the overhauled pump, so the random sequence stays the same. quarters(3) gives 13 dates, the
    // last one kLastTest.
    const int years = 3 + int(uniform(0, 7.99));
    // The overhauled pump always gets 8 years, so its overhaul quarter, checked below, falls
    // inside its history.
    const QList<QDate> dates = quarters(overhauled ? 8 : years);
    for (const PumpExam &e : kPumpExams) {
      // Only flow scales with the pump's rating: a rating of 1200 gpm starts from 1200 before the
      // ±5% draw.
      const double scale = QString(e.code) == "FLOW" ? rated / 1500 : 1.0;
      const double healthy = e.reference * scale * uniform(0.95, 1.05);
      const int decimals = QString(e.code) == "VIB" ? 3 : 1;
      // Only BRGT gets a reference value in the exams file. The other exams leave it empty.
      exams += CsvLine({id, e.code, QString(e.code) == "BRGT" ? number(healthy, 1) : "", QString()});
      // Every exam of every RHR pump becomes a step of OP-RHR-Q, numbered across pumps in loop
      // order. P-101A gets 5.1 to 5.4, P-101B 5.5 to 5.8, and so on, 16 steps in all.
      if (systems[s] == "RHR") steps += CsvLine({"OP-RHR-Q", QString("5.%1").arg(++rhrStep), id, e.code});
      double level = healthy;
      for (int t = 0; t < dates.size(); ++t) {
        const QDate &d = dates[t];
        // fromEnd is 0 for the latest test and rises toward the oldest.
        const int fromEnd = int(dates.size()) - 1 - t;
        // This noise draw is made for every reading, including those overwritten below, which
        // keeps the random sequence fixed.
        double value = level * (1 + normal(e.noise));
        QString note;
        bool baseline = t == 0;
        // Wear rises over the last 8 quarters, from 1/8 at fromEnd 7 to 1 at fromEnd 0. At full
        // wear, vibration is about 3.2 times healthy, flow 91% and differential pressure 94%, with
        // no scatter on flow and pressure.
        if (degrading && fromEnd < 8) {
          const double wear = (8 - fromEnd) / 8.0;
          if (QString(e.code) == "VIB") value = healthy * (1 + 2.2 * wear * wear) * (1 + normal(e.noise));
          if (QString(e.code) == "FLOW") value = healthy * (1 - 0.09 * wear);
          if (QString(e.code) == "DP") value = healthy * (1 - 0.06 * wear);
          if (fromEnd == 0 && QString(e.code) == "VIB") note = "Vibration trending up; bearing inspection scheduled";
        }
        // The overhaul's first-quarter test resets level for every later reading: vibration drops
        // to 70% of healthy and the others rise to 103%. This row is marked as a baseline and
        // carries no scatter.
        if (overhauled && d.year() == 2021 && d.month() <= 3) {
          level = healthy * (QString(e.code) == "VIB" ? 0.7 : 1.03);
          value = level;
          baseline = true;
          note = "New baseline after pump overhaul";
        }
        // The uniform draw comes before the code test, so it is made for every exam of a
        // non-degrading pump after its first test. About 1.2% of later vibration readings become a
        // 2.7× alert.
        if (!degrading && t > 0 && uniform(0, 1) < 0.012 && QString(e.code) == "VIB") {
          value = healthy * 2.7;  // a loose mounting bolt, fixed the same day
          note = "Alert: mounting bolt found loose and re-torqued";
        }
        history += CsvLine({id, e.code, d.toString(Qt::ISODate), baseline ? "true" : "false", number(value, decimals),
                            systems[s] == "RHR" ? "OP-RHR-Q" : "OP-PMP-Q", "4", note});
      }
    }
  }

  // Valves: motor-operated and air-operated, half of them with a seat leak test.
  for (int i = 0; i < 20; ++i) {
    const int s = i / 4;
    // i%4*5+10 gives 010, 015, 020 and 025 in each system, so i=0 is V-1010 and i=5 is V-2015.
    const QString id = QString("V-%1%2").arg(s + 1).arg(i % 4 * 5 + 10, 3, 10, QChar('0'));
    // Valves with i%3 == 0 (i=0, 3, 6 and so on) are air-operated and the rest motor-operated.
    // Only i=19 is marked removed.
    const bool motor = i % 3 != 0;
    components += CsvLine({"V", id, systems[s], s < 2 ? "2" : "3", i % 2 ? "B" : "A",
                           systemNames[s] + (motor ? " motor-operated isolation valve" : " air-operated control valve"),
                           motor ? "Gate" : "Globe", valveMakers[i % valveMakers.size()], "Q", "", "",
                           motor ? "MO" : "AO", i % 2 ? "OPEN" : "CLOSED", i == 19 ? "true" : "false"});
    const QList<QDate> dates = quarters(3 + int(uniform(0, 7.99)));
    // Base stroke time: 8 to 25 s for motor-operated valves and 2 to 6 s for air-operated ones.
    const double stroke = motor ? uniform(8, 25) : uniform(2, 6);
    for (const char *code : {"STRO", "STRC"}) {
      exams += CsvLine({id, code, QString(), QString()});
      // Only the first 8 valves, those of RHR and CS, get steps. Two exams each gives steps 6.1 to
      // 6.16 of OP-VLV-Q.
      if (i < 8 && i != 19) steps += CsvLine({"OP-VLV-Q", QString("6.%1").arg(++valveStep), id, code});
      for (int t = 0; t < dates.size(); ++t) {
        double value = stroke * (1 + normal(0.04));
        QString note;
        // After the first test, about 1.5% of strokes run 30% slow. The draw is skipped at t=0.
        if (t > 0 && uniform(0, 1) < 0.015) {
          value = stroke * 1.3;
          note = "Slow stroke; packing adjusted";
        }
        history += CsvLine({id, code, dates[t].toString(Qt::ISODate), t == 0 ? "true" : "false", number(value, 2),
                            "OP-VLV-Q", "2", note});
      }
    }
    if (i % 2 == 0) {
      exams += CsvLine({id, "LEAK", QString(), QString()});
      // Leak tests run on every 8th quarter from the first: 13 dates give tests at t=0 and t=8.
      // None is a baseline, and about 8% fail.
      for (int t = 0; t < dates.size(); t += 8) {
        const bool pass = uniform(0, 1) > 0.08;
        history += CsvLine({id, "LEAK", dates[t].toString(Qt::ISODate), "false", pass ? "1" : "0", "OP-LLRT", "1",
                            pass ? QString() : "Seat leakage above allowed; valve lapped and retested"});
      }
    }
  }

  demo.files["components"] = components;
  demo.files["exams"] = exams;
  demo.files["history"] = history;
  demo.files["surveillances"] =
      CsvLine({"Procedure", "Name", "Revision_Number", "Revision_Date", "Description"}) +
      CsvLine({"OP-RHR-Q", "RHR pumps quarterly test", "4", "2020-06-15",
               "Quarterly group A test of the residual heat removal pumps: flow, differential pressure, vibration "
               "and bearing temperature at reference conditions."}) +
      CsvLine({"OP-VLV-Q", "Valve stroke time test", "2", "2019-02-01",
               "Quarterly stroke timing of the residual heat removal and containment spray isolation valves."});
  demo.files["steps"] = steps;

  // The next quarter's RHR test, half entered.
  demo.sheetProcedure = "OP-RHR-Q";
  // The open sheet is dated one quarter after the last test in the history.
  demo.sheetDate = kLastTest.addMonths(3).toString(Qt::ISODate);
  // Steps 5.1 to 5.4 are P-101A's FLOW, DP, VIB and BRGT, so the sheet fills in one pump's
  // readings and leaves the remaining steps blank.
  demo.files["sheet"] = CsvLine({"Step_Number", "Test_MV", "Remarks"}) + CsvLine({"5.1", "1480", ""}) +
                        CsvLine({"5.2", "118.5", ""}) + CsvLine({"5.3", "0.125", ""}) +
                        CsvLine({"5.4", "137", "Ambient 78 deg F"});
  return demo;
}

} // namespace quenda::cli

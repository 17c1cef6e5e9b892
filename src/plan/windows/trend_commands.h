#pragma once
#include <QString>

class QWidget;

namespace quenda {

class TdmOps;

// The trend plot commands. Each checks the right to plot, offers its rows in the record
// selector and, when the selector is confirmed, builds the session's plot set and shows it in
// the trend plot window.

// Main window: one last-N plot of each chosen numeric exam.
void PlotSelectedComponentExams(TdmOps &dm, QWidget *parent);
// Main window: one last-N plot for every numeric exam of each chosen surveillance's steps.
void PlotSelectedSurveillances(TdmOps &dm, QWidget *parent);
// Component editor: one plot of the exam made of the chosen tests. componentWord is "Pump"
// or "Valve".
void PlotExamTests(TdmOps &dm, QWidget *parent, const QString &examId, const QString &componentWord,
                   const QString &componentNumber, const QString &examCodeName);
// Component editor: one last-N plot of each chosen exam of the component.
void PlotComponentExams(TdmOps &dm, QWidget *parent, const QString &compId, const QString &componentWord,
                        const QString &componentNumber);

} // namespace quenda

#pragma once

namespace quenda::cli {

class Importer;
struct CsvRecord;

// One row of each kind's file into the plant, as the kinds table (transfer_kinds.h) names
// them; a row they refuse throws RowError.
void ImportExamDefinition(Importer &im, const CsvRecord &r);
void ImportComponent(Importer &im, const CsvRecord &r);
void ImportExam(Importer &im, const CsvRecord &r);
void ImportSurveillance(Importer &im, const CsvRecord &r);
void ImportStep(Importer &im, const CsvRecord &r);
void ImportTest(Importer &im, const CsvRecord &r);

} // namespace quenda::cli

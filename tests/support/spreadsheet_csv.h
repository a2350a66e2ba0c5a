#pragma once
// A real spreadsheet program reads a workbook back: LibreOffice converts its first sheet
// to CSV (UTF-8, comma, quoted texts). Tests skip when soffice is not installed.
#include <QString>
#include <QStringList>

namespace tas::test {

bool spreadsheetProgramInstalled();
// The CSV lines of the first sheet; empty with *error set when the conversion failed.
QStringList spreadsheetCsvRows(const QString &xlsx, const QString &workDir, QString *error);

} // namespace tas::test

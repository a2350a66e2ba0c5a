#pragma once
// Printing a filled workbook on the default printer "through a temporary copy": the
// copy is turned into a PDF by LibreOffice run headless with a private profile folder
// (so it never disturbs a user's own office program) and the PDF is sent to the default
// printer with lp. The temporary files are removed afterwards, also on failure.
#include <QString>

class QWidget;

namespace tas {

class Workbook;

// The external programs; tests point them at fakes or at missing programs.
struct PrintTools {
    QString soffice = QStringLiteral("soffice"); // a name looked up on PATH, or a path
    QString lp = QStringLiteral("lp");
    QString tempFolder;                          // where the temporary copies go; empty: the system's
    int timeoutMs = 180000;                      // for each program
};
PrintTools printTools();
void setPrintTools(const PrintTools &tools);

// Prints every sheet of the workbook file. Where soffice or lp is missing, no printer is
// set up or a program fails, the user gets a warning saying what is missing or what
// went wrong, and false is returned; nothing else fails.
bool printWorkbook(QWidget *parent, const QString &xlsxPath);
// Prints the workbook as it is in memory (saved first as the temporary copy).
bool printWorkbook(QWidget *parent, Workbook &book);
// Prints several workbook files in the given order: all are converted in one
// LibreOffice run, then sent to the printer one after the other. Stops at the first
// failure with a warning naming the workbook; false then. True for an empty list.
bool printWorkbookFiles(QWidget *parent, const QStringList &xlsxPaths);

} // namespace tas

#pragma once
// Test helpers: build .xlsx packages part by part (so a test controls every detail of a
// template) and read parts of a saved package back.
#include <QByteArray>
#include <QString>
#include <map>
#include <string>
#include <vector>

namespace tas::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Writes the parts, in this order, as a zip package.
void writePackage(const QString &path, const Parts &parts);
// All parts of a package (empty map when it cannot be read).
std::map<std::string, std::string> readPackage(const QString &path);

// A minimal workbook: one worksheet part per entry of sheets (name, sheetData inner XML,
// XML after sheetData such as <mergeCells>), styles with a few formats:
//   0 default, 1 bold 16pt title, 2 thin border, 3 border + "0.00", 4 border + text "@".
struct SheetSpec {
    std::string name;
    std::string rows;       // inner XML of <sheetData>
    std::string after;      // after </sheetData>
    std::string before;     // between <worksheet> and <sheetData> (sheetViews, cols ...)
    std::string partName;   // default xl/worksheets/sheetN.xml
};
Parts minimalWorkbook(const std::vector<SheetSpec> &sheets, const std::string &definedNames = {},
                      bool absoluteTargets = false);

QByteArray fileBytes(const QString &path);

} // namespace tas::test

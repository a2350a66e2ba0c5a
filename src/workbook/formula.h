#pragma once
// Cell addresses and the two formula rewrites the workbook layer needs: shifting the
// relative references of a copied formula, and following a renamed worksheet.
// Formulas are handled as UTF-8 text without the leading '='.
#include <string>
#include <string_view>

namespace tas::xlsx {

inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;

// "A" for 1, "Z" for 26, "AA" for 27 ... "XFD" for 16384; empty outside that range.
std::string columnName(int column);
// 1 for "A" ... (case-insensitive); 0 when the text is not a column name of a sheet.
int columnNumber(std::string_view letters);
// "B4" for (4, 2).
std::string cellName(int row, int column);
// Parses "B4" or "$B$4"; false when the text is not a cell address.
bool parseCell(std::string_view text, int &row, int &column);

// Shifts every relative row part by dRow and every relative column part by dColumn
// (absolute parts marked with '$' stay), as a spreadsheet does when it pastes a copied
// formula dRow rows lower and dColumn columns to the right. A reference pushed off the
// sheet becomes #REF!. Texts in quotes, function names and defined names are kept.
std::string shiftFormula(std::string_view formula, int dRow, int dColumn);

// Replaces the sheet name in every reference that names the worksheet oldName (compared
// without regard to case) by newName, quoted where the name needs it.
std::string renameSheetInFormula(std::string_view formula, std::string_view oldName, std::string_view newName);

// The sheet name as it appears before '!' in a reference: quoted when needed.
std::string quoteSheetName(std::string_view name);

// True when the two UTF-8 texts are equal without regard to case (ASCII and the
// letters Unicode folds simply).
bool sameName(std::string_view a, std::string_view b);

} // namespace tas::xlsx

// Cell addresses and the formula rewrites of the workbook layer.
#include "workbook/formula.h"

#include <gtest/gtest.h>

using namespace tas::xlsx;

// Columns count from 1. After Z the names take two letters, so 27 gives "AA". Column 0 gives an
// empty name, and a name past XFD (16384) gives 0. Letters are read without regard to case, so "m"
// gives 13.
TEST(CellAddress, ColumnNamesBothWays)
{
    EXPECT_EQ(columnName(1), "A");
    EXPECT_EQ(columnName(26), "Z");
    EXPECT_EQ(columnName(27), "AA");
    EXPECT_EQ(columnName(16384), "XFD");
    EXPECT_EQ(columnName(0), "");
    EXPECT_EQ(columnNumber("m"), 13);
    EXPECT_EQ(columnNumber("XFD"), 16384);
    EXPECT_EQ(columnNumber("XFE"), 0);
    int r = 0, c = 0;
    // The dollar signs are accepted and dropped: row 4, and column B is 2.
    EXPECT_TRUE(parseCell("$B$4", r, c));
    EXPECT_EQ(r, 4);
    EXPECT_EQ(c, 2);
    // Both a row 0 and digits placed before the letters make the parse fail.
    EXPECT_FALSE(parseCell("B0", r, c));
    EXPECT_FALSE(parseCell("4B", r, c));
}

TEST(ShiftFormula, RelativePartsMoveAbsolutePartsStay)
{
    EXPECT_EQ(shiftFormula("C8*D8", 1, 0), "C9*D9");
    // Traced with 7 rows down and 1 column right: C8 becomes D15 and K8 becomes L15. A$1 keeps its
    // row and moves its column to B. $A1 keeps its column and moves its row from 1 to 8.
    EXPECT_EQ(shiftFormula("SUM(C8:K8)+$A$1+A$1+$A1", 7, 1), "SUM(D15:L15)+$A$1+B$1+$A8");
    EXPECT_EQ(shiftFormula("sheet2!B2+'my sheet'!C3", 2, 0), "sheet2!B4+'my sheet'!C5");
    // Text inside quotes is left as it is, and a function name such as LOG10 is not taken for a
    // cell reference.
    EXPECT_EQ(shiftFormula("IF(A1>0,\"A1\",LOG10(B2))", 1, 0), "IF(A2>0,\"A1\",LOG10(B3))");
    // A whole-column reference moves only in columns and a whole-row reference only in rows.
    EXPECT_EQ(shiftFormula("SUM(A:A)+SUM(3:4)", 2, 1), "SUM(B:B)+SUM(5:6)");
    EXPECT_EQ(shiftFormula("A1-1E+5", 1, 0), "A2-1E+5");
    // Moving A2 up by two rows would reach row 0, so the whole result becomes #REF!.
    EXPECT_EQ(shiftFormula("A2", -2, 0), "#REF!");
    EXPECT_EQ(shiftFormula("IFERROR(A1,#N/A)+#REF!", 1, 0), "IFERROR(A2,#N/A)+#REF!");
    // A name made of letters followed by digits, but too long to be a cell, is left alone.
    EXPECT_EQ(shiftFormula("Rate2020*B1", 1, 0), "Rate2020*B2");
}

TEST(RenameSheet, FollowsTheSheetInReferences)
{
    // The old sheet name is matched without regard to case. Other sheet prefixes stay as they
    // were.
    EXPECT_EQ(renameSheetInFormula("sheet1!A1+Sheet2!B1", "SHEET1", "单位个人分解表"), "单位个人分解表!A1+Sheet2!B1");
    // The new name contains a space, so it comes out quoted. The old name is matched even when it
    // is quoted.
    EXPECT_EQ(renameSheetInFormula("'sheet1'!$A$1:$M$14", "sheet1", "my list"), "'my list'!$A$1:$M$14");
    // Only the whole sheet name matches, so sheet10 is not taken for sheet1.
    EXPECT_EQ(renameSheetInFormula("SUM(sheet10!A1)", "sheet1", "x"), "SUM(sheet10!A1)");
    EXPECT_EQ(renameSheetInFormula("\"sheet1!A1\"&sheet1!A1", "sheet1", "new"), "\"sheet1!A1\"&new!A1");
    // A name that reads as a cell reference gets quotes. An apostrophe inside a name is doubled.
    EXPECT_EQ(quoteSheetName("A1"), "'A1'");
    EXPECT_EQ(quoteSheetName("it's"), "'it''s'");
    EXPECT_EQ(quoteSheetName("sheet1"), "sheet1");
}

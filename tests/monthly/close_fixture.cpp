/*
 * Fills an empty main database with a small month for the month-end close, and renders any
 * database as text for comparison. fillCloseFixture stamps the monthly tables with ny but the
 * apportionment with apportionedPeriod, so a test can place the apportionment in another period.
 * databaseSnapshot walks the main schema's tables and prints their rows in a fixed order, so equal
 * text means equal contents.
 */
#include "close_fixture.h"

#include "db/schema.h"

namespace tas::test {

void fillCloseFixture(const QSqlDatabase &db, const QString &ny, const QString &apportionedPeriod)
{
    // CSB holds the year and the current month as parameters. The month is the only bound value
    // here.
    exec(db, "INSERT INTO CSB (cs, sm, Val) VALUES ('nd', '年度', '2003'), ('ny', '年月', ?)", {ny});
    exec(db, "INSERT INTO DWB (DWBM, dwmc, lxr, lxdh) VALUES ('A01', '甲厂', '赵', '111'), ('B02', '乙厂', '钱', '222')");
    exec(db, "INSERT INTO BGLX_T (bglx, bgsm, jfbz, xzbz, bz) VALUES ('01', '新增', '1', '1', '1'), ('02', '减少', '0', '0', '1')");
    // Inserted out of staff-number order: the annual list must sort them by number.
    const char *employees =
        "INSERT INTO grb_d (gh, xm, sfzh, pjgz, yld, yl2d, eld, SYD, dnjfy, dnjfze, dngrjf, sybz, bybz, Y, e, s, zryue, dwbm)"
        " VALUES (?, ?, ?, ?, ?, ?, '20', '5', ?, ?, ?, ?, ?, 1, 1, 0, ?, ?)";
    // Bound values fill the placeholders in column order, after the columns fixed in the
    // statement's VALUES. Employee 2 of unit B02 leaves several of them as empty strings.
    exec(db, employees, {"10", "张三", "110101", "1000", "80.1", "40", "10", "1000", "800.5", "1", "1", "10", "A01"});
    exec(db, employees, {"9", "李四", "110102", "2000", "160", "80", "3", "480", "480", "1", "0", "3", "A01"});
    exec(db, employees, {"2", "王五", "110103", "90000", "9000", "0", "", "", "", "0", "1", "", "B02"});
    // 王五 carries change type 01 with jfbz 1, and 李四 carries type 02, the decrease, with jfbz 0.
    // Both are stamped with the month ny.
    exec(db, "INSERT INTO BGLSB (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm) VALUES"
             " ('2', '王五', '01', '1', 90000, 9000, 20, 5, ?, 'B02'), ('9', '李四', '02', '0', 2000, 160, 20, 5, ?, 'A01')",
             {ny, ny});
    exec(db, "INSERT INTO BJB (gh, xm, ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ, bgny, zryue, dwbm)"
             " VALUES ('10', '张三', 2, 300, 160, 40, 10, 400, 120, 20, ?, 2, 'A01')", {ny});
    exec(db, "INSERT INTO sbb (a1, a8, ny, sum_gr) VALUES ('93000', '12345.6', ?, '200')", {ny});
    exec(db, "INSERT INTO sbbmx (dwbm, ylpjgzze, ylhj, bgny, dwgjj, grgjj, jfrs) VALUES"
             " ('B02', 90000, 320.3, ?, 10, 10, 1), ('A01', 1000, 100.5, ?, 0, 0, 1)", {ny, ny});
    exec(db, "INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc, qtzcbz, bgny) VALUES"
             " ('A01', '100', '50', '30.5', '10', '杂费', ?), ('B02', '', '0.1', '0.2', '', '', ?)", {ny, ny});
    // Only these two rows use apportionedPeriod instead of ny.
    exec(db, "INSERT INTO grb_fz (xm, gh, sfzh, dwbm, dwmc, pjgz, yl, dwyl, TZ_YB, bgny) VALUES"
             " ('张三', '10', '110101', 'A01', '甲厂', '1000', '80.1', '225', '-0.1', ?),"
             " ('王五', '2', '110103', 'B02', '乙厂', '90000', '9000', '20250', '', ?)",
             {apportionedPeriod, apportionedPeriod});
    // Last year's list, 2002, holds a single row for 张三.
    exec(db, "INSERT INTO NDQSB (nd, dwbm, gh, xm, sfzh, y, e, s, zryue, pjgz) VALUES"
             " ('2002', 'A01', '10', '张三', '110101', 1, 1, 0, '12', '1500')");
}

QString databaseSnapshot(const QSqlDatabase &db)
{
    QString out;
    for (const schema::Table &t : schema::mainSchema().tables) {
        QStringList cols;
        for (const schema::Column &c : t.columns)
            cols << schema::quoted(c.name);
        // A table with a surrogate key also prints its rid and is ordered by it. Any other table
        // is ordered by all its columns, so insertion order never changes the text.
        if (t.surrogateKey)
            cols << QStringLiteral("rid");
        QString order = t.surrogateKey ? QStringLiteral("rid") : cols.join(QStringLiteral(", "));
        out += t.name + QLatin1Char('\n');
        for (const QVariantList &row :
             fetchAll(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(cols.join(QStringLiteral(", ")), schema::quoted(t.name), order)).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            // Each row sits indented under its table's name line, with its cells joined by '|'.
            out += QStringLiteral("  ") + cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace tas::test

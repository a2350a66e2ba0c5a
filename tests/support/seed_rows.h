#pragma once
// Typed rows for seeding a test database: name the columns a test cares about with
// designated initialisers; a column left out is not written (NULL, or the column's
// default), so a row says exactly what the test relies on.
//   seedUnit(db(), {.dwbm = "002", .dwmc = "纺织厂"});
//   seedEmployee(db(), {.gh = "7", .xm = "张三", .pjgz = " 3000", .Y = 1});
#include <QSqlDatabase>
#include <QString>
#include <initializer_list>
#include <optional>

namespace tas::test {

using Text = std::optional<QString>;

// A unit (DWB).
struct UnitRow {
    QString dwbm = QStringLiteral("001");
    QString dwmc = QStringLiteral("第一分公司");
    Text lxr, lxdh, lxdz, yzbm, jfrs, bz;
};
void seedUnit(const QSqlDatabase &db, const UnitRow &unit);
void seedUnits(const QSqlDatabase &db, std::initializer_list<UnitRow> units); // in this order

// An employee (grb_d), in unit 001 unless told otherwise.
struct EmployeeRow {
    QString gh;
    QString dwbm = QStringLiteral("001");
    Text xm, CJGZNY, gl92, sfzh, pjgz, yld, yl2d, eld, SYD, LJJFY, LJJFZE, LJGRJF, dnjfy, dnjfze, dngrjf, sybz,
        bybz, bm;
    std::optional<int> Y, e, s;
    Text gjjpjgz, dwgjj, grgjj, lxdh, lxdz, yzbm, zryue;
};
void seedEmployee(const QSqlDatabase &db, const EmployeeRow &employee);
void seedEmployees(const QSqlDatabase &db, std::initializer_list<EmployeeRow> employees); // in this order

} // namespace tas::test

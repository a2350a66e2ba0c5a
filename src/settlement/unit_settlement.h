#pragma once
// The month's settlement of every unit (sbbmx): the statement of one unit computed
// from the unit's sums of the apportionment, its adjustments and back payments and its
// prepaid account; the generation that stores every unit's settlement, books the
// month's outlay to the prepaid account and the contributor count to the unit.
#include "db/db.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tas::settlement {

// The parameters of the period as the parameter table holds them (text unchanged):
// dwyl, dwel1, dwel2, dwsy, ylgr, elgr, sygr and ny; a missing code reads empty.
using SettlementParameters = QMap<QString, QString>;
SettlementParameters readSettlementParameters(const QSqlDatabase &db);

// A unit's statement: label name to the text shown (yl1 ... sy9, yltz, eltz, sytz,
// dwgjjze, grgjjze, jfrs, qtzc, syjy, byxz, byzc1, byzc_show, byzc2, byjy) and the
// outlay booked to the prepaid account (byzc). A figure whose sum is beyond the largest
// number refuses the statement naming the sum (DbError, cause SumOutOfRange).
using Statement = QMap<QString, QString>;

// Every unit of DWB (code and name) in code order.
struct UnitName {
    QString dwbm, dwmc;
};
QList<UnitName> unitList(const QSqlDatabase &db);

// The statement of one unit as it would be stored now; writes nothing.
Statement previewStatement(const QSqlDatabase &db, const QString &dwbm);

struct GenerationResult {
    bool busy = false;   // another workstation is generating: nothing done
    bool periodChanged = false; // the period is no longer parameters' ny: nothing done
    int units = 0;
    Statement last;      // the statement of the unit with the highest code
    UnitName lastUnit;
};
// Computes and stores every unit's settlement (sbbmx, all columns), the month's
// outlay of its prepaid account (DWje.byzc; a missing account is added) and its
// contributor count (DWB.jfrs), in one transaction under the settlement's write lock,
// only while the current period is still parameters' ny (the period the window read).
// lockWaitSeconds: how long to wait for another workstation generating.
GenerationResult generateSettlements(const QSqlDatabase &db, const SettlementParameters &parameters,
                                     int lockWaitSeconds = 30);

// The stored settlement row of a unit by column name (lower case), empty when none.
QMap<QString, QVariant> storedSettlement(const QSqlDatabase &db, const QString &dwbm);

} // namespace tas::settlement

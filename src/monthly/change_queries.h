#pragma once
// The month's changes as the change summary shows them, and the archived changes of
// the closed months narrowed by unit and period.
#include "db/db.h"

namespace tas::monthly {

// Each in stored order.
ResultSet monthAdditions(const QSqlDatabase &db);     // GRB_ADD
ResultSet monthRemovals(const QSqlDatabase &db);      // GRB_DEL
ResultSet monthChanges(const QSqlDatabase &db);       // BGLSB_QUERY
ResultSet monthBackPayments(const QSqlDatabase &db);  // BJB

// bgb_tota in stored order. With a non-empty unit text: the unit's code equals it
// (byName false) or its name contains it literally (byName true), and then, with a
// non-empty period, bgny equals it. With an empty unit text: everything.
ResultSet changeHistory(const QSqlDatabase &db, bool byName, const QString &unit, const QString &period);

} // namespace tas::monthly

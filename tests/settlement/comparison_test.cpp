// The declaration and the unit settlements of one generated month, compared: what the
// authority is declared for the whole employer and the sum of the units settled one by
// one agree figure by figure, except the employer shares, which the declaration raises
// once on the month's total and the settlement person by person.
#include "core/numbers.h"
#include "declaration/declaration.h"
#include "synthetic/synthetic_month.h"
#include "reference/synthetic.h"
#include "settlement/apportionment.h"
#include "settlement/comparison.h"
#include "settlement/unit_settlement.h"
#include "test_database.h"

#include <gtest/gtest.h>

using namespace tas;
using namespace tas::settlement;

class DeclarationAgainstSettlement : public tas::test::DbTest
{
protected:
    // A generated installation and month, then the month's own routines: the
    // apportionment, the settlement of every unit and both declaration sheets.
    void workMonth(bool roundBases)
    {
        reference::SyntheticOptions o;
        o.units = 6;
        o.employees = 300;
        reference::generateInstallation(db(), o);
        exec(db(), "UPDATE CSB SET Val = '202603' WHERE cs = 'ny'");
        if (roundBases) // bases of whole hundreds: every employer share is exact to 0.1
            exec(db(), "UPDATE grb_d SET pjgz = numtext(1000 + 100 * (rid % 37))");
        synthetic::SyntheticMonthOptions mo;
        mo.archiveMonths = 0;
        synthetic::generateMonth(db(), mo);
        ASSERT_FALSE(rebuildApportionment(db(), currentPeriod(db())).busy);
        ASSERT_FALSE(generateSettlements(db(), readSettlementParameters(db())).busy);
        pension = declaration::computePensionSheet(db());
        medical = declaration::computeMedicalSheet(db());
        declaration::savePensionSheet(db(), pension);
        declaration::saveMedicalSheet(db(), medical);
    }
    // The exact sum over every unit's settlement of the columns, each with its sign
    // ("ylhj - ylDWJNZE + ylDWBJ").
    QString unitTotal(const QString &columns)
    {
        const QStringList terms = QString(columns).replace(QLatin1String("- "), QLatin1String("+ -")).split(QLatin1Char('+'));
        QStringList names;
        for (const QString &t : terms)
            names << t.trimmed().remove(QLatin1Char('-'));
        const ResultSet r = fetchAll(db(), QStringLiteral("SELECT %1 FROM sbbmx").arg(names.join(QLatin1String(", "))));
        ExactSum sum;
        for (const QVariantList &row : r.rows)
            for (int i = 0; i < terms.size(); ++i)
                sum.add(terms.at(i).trimmed().startsWith(QLatin1Char('-')) ? -val(row.at(i)) : val(row.at(i)));
        return QString::fromStdString(sum.exactText());
    }
    // a - b, exactly, for two amount texts.
    static QString less(const QString &a, const QString &b)
    {
        ExactSum sum;
        sum.add(val(QStringView(a)));
        sum.add(-val(QStringView(b)));
        return QString::fromStdString(sum.exactText());
    }
    declaration::Sheet pension, medical;
};

TEST_P(DeclarationAgainstSettlement, BasesIndividualAmountsBackPaymentsAndContributorsAgree)
{
    workMonth(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(scalar(db(), "SELECT COUNT(*) FROM BJB").toInt(), 0);
    // Declaration line (pension-and-unemployment sheet, medical sheet) beside the
    // settlement columns whose sum over the units it must equal.
    struct Case {
        const char *what;
        QString declared;
        QString settled;
    };
    const Case cases[] = {
        {"pension base", pension.line(1), "ylpjgzze"},
        {"unemployment base", pension.line(9), "sypjgzze"},
        {"medical base", medical.line(1), "elpjgzze"},
        {"employer pension back payments", pension.line(5), "ylDWBJ"},
        {"employer unemployment back payments", pension.line(13), "syDWBJ"},
        {"employer medical back payments", medical.line(7), "elDWBJ"},
        {"individual pension", pension.line(7), "ylGRJFze"},
        {"individual unemployment", pension.line(15), "syGRJFze"},
        {"individual medical", medical.line(9), "elGRJFze"},
        {"individual pension with back payments", pension.line(6), "ylGRJFze + ylGRbjze"},
        {"individual unemployment with back payments", pension.line(14), "syGRJFze + syGRbjze"},
        {"individual medical with back payments", medical.line(8), "elGRJFze + elGRbjze"},
        {"contributors", pension.line(18), "jfrs"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.declared.toStdString(), unitTotal(c.settled).toStdString()) << c.what;

    // The totals differ only by the employer shares: the declaration's total less its
    // raised share equals the units' totals less their apportioned shares.
    const std::optional<DeclarationTotals> declared = declarationTotals(db());
    ASSERT_TRUE(declared.has_value());
    EXPECT_EQ(declared->individual, pension.line(6));
    EXPECT_EQ(less(declared->pension, pension.line(4)).toStdString(),
              unitTotal("ylhj - ylDWJNZE + ylDWBJ").toStdString());
    EXPECT_EQ(less(declared->unemployment, pension.line(12)).toStdString(),
              unitTotal("syhj - syDWJNZE + syDWBJ").toStdString());
    EXPECT_EQ(less(less(declared->medical, medical.line(4)), medical.line(6)).toStdString(),
              unitTotal("elhj - elDWJNZE + elDWBJ").toStdString());
}

TEST_P(DeclarationAgainstSettlement, TotalsAreEqualWhenNoShareNeedsRaising)
{
    workMonth(true);
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<DeclarationTotals> declared = declarationTotals(db());
    ASSERT_TRUE(declared.has_value());
    const SettlementTotals settled = settlementTotals(db());
    EXPECT_EQ(declared->pension.toStdString(), settled.pension.toStdString());
    EXPECT_EQ(declared->medical.toStdString(), settled.medical.toStdString());
    EXPECT_EQ(declared->unemployment.toStdString(), settled.unemployment.toStdString());
}

TAS_BOTH_ENGINES(DeclarationAgainstSettlement);

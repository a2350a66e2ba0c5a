#pragma once
// A second workstation in a test: another connection to the test's database (the same
// SQLite file, or the same PostgreSQL schema through the data source).
#include "db/db.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace tas::test {

class SecondConnection
{
public:
    SecondConnection(Engine engine, const QSqlDatabase &first)
    {
        QString error;
        if (engine == Engine::SQLite) {
            m_db = openSqlite(kName, first.databaseName(), false, &error);
        } else {
            const QString schema = scalar(first, QStringLiteral("SELECT current_schema()")).toString();
            m_db = openOdbc(kName, qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")), &error);
            if (m_db.isValid())
                exec(m_db, QStringLiteral("SET search_path TO %1").arg(schema));
        }
        EXPECT_TRUE(m_db.isValid()) << error.toStdString();
    }
    ~SecondConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
    }
    const QSqlDatabase &db() const { return m_db; }

private:
    inline static const QString kName = QStringLiteral("t_second");
    QSqlDatabase m_db;
};

// Where a second workstation finds the database: read on the main connection's thread.
struct DatabasePlace {
    Engine engine = Engine::SQLite;
    QString sqlitePath; // SQLite
    QString schema;     // PostgreSQL
};
inline DatabasePlace databasePlace(const QSqlDatabase &db)
{
    DatabasePlace p;
    p.engine = engineOf(db);
    if (p.engine == Engine::SQLite)
        p.sqlitePath = db.databaseName();
    else
        p.schema = scalar(db, "SELECT current_schema()").toString();
    return p;
}

// Another connection to the same database (thread-bound: open and close it in the
// thread that uses it).
inline QSqlDatabase openSecondConnection(const QString &name, const DatabasePlace &place)
{
    QString error;
    if (place.engine == Engine::SQLite)
        return openSqlite(name, place.sqlitePath, false, &error);
    QSqlDatabase db = openOdbc(name, qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")), &error);
    if (db.isValid())
        exec(db, QStringLiteral("SET search_path TO %1").arg(place.schema));
    return db;
}

} // namespace tas::test

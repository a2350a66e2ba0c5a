#pragma once
// A second workstation in a test: another connection to the test's database (the same
// SQLite file, or the same PostgreSQL schema through the data source).
#include "db/db.h"

#include <QSqlDatabase>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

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

// Starts a thread that opens another connection to the database, runs work on it and
// closes it: a second workstation working while this one holds its transaction. A
// failure (no connection, a DbError) is written to *failure. Join the thread before
// reading what work wrote.
inline std::thread onSecondWorkstation(const DatabasePlace &place, std::function<void(const QSqlDatabase &)> work,
                                       std::string *failure)
{
    return std::thread([place, work = std::move(work), failure] {
        const QString name = QStringLiteral("second_workstation_thread");
        {
            try {
                QSqlDatabase db = openSecondConnection(name, place);
                if (!db.isValid()) {
                    *failure = "no second connection";
                } else {
                    work(db);
                    db.close();
                }
            } catch (const DbError &e) {
                *failure = e.message().toStdString() + " " + e.technical().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
}

} // namespace tas::test

#pragma once
// An SQLite file with one damaged page in the middle, as a failing disk leaves it.
#include "db/db.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace tas::test {

// Adds some hundred pages of rows to a small SQLite database (parameter rows of no
// meaning), so that its middle page holds rows rather than the schema.
inline void growWithRows(const QSqlDatabase &db)
{
    exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                            " INSERT INTO CSB (cs, sm, Val) SELECT 'filler' || i, printf('%0200d', i), '0' FROM n"));
}

// Overwrites the page in the middle of the database file with noise and marks the
// file as changed, so that a connection still open on it reads the page again.
inline void damageMiddlePage(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(100);
    ASSERT_EQ(header.size(), 100);
    quint32 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = quint32(f.size() / pageSize);
    ASSERT_GE(pages, 5u) << "too small a database to damage in the middle";
    ASSERT_TRUE(f.seek(qint64(pages / 2) * pageSize));
    QByteArray noise(int(pageSize), '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 37 + 11) & 0xff);
    ASSERT_EQ(f.write(noise), qint64(noise.size()));
    // The file change counter.
    char counter[4];
    qToBigEndian<quint32>(qFromBigEndian<quint32>(header.constData() + 24) + 1, counter);
    ASSERT_TRUE(f.seek(24));
    ASSERT_EQ(f.write(counter, 4), 4);
    f.close();
}

} // namespace tas::test

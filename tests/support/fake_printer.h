#pragma once
// What the tests of printed reports stand on: the built templates copied into a test's
// program folder, and a printer made of two scripts (LibreOffice writing a PDF for each
// workbook, lp noting the title of each job), with an lp that refuses every job.
#include "workbook/print.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tas::test {

// Copies the named templates of the staged program folder into folder/print.
inline void copyStagedTemplates(const QString &folder, std::initializer_list<const char *> names)
{
    QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
    if (stage.isEmpty())
        stage = QCoreApplication::applicationDirPath() + "/../stage";
    QDir(folder).mkdir("print");
    for (const char *name : names) {
        const QString file = QString::fromUtf8(name);
        ASSERT_TRUE(QFile::copy(stage + "/print/" + file, folder + "/print/" + file)) << name;
    }
}

// An executable shell script.
inline void writeScript(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Installed while it lives; the print tools before it come back afterwards.
class FakePrinter
{
public:
    FakePrinter()
    {
        writeScript(m_dir.filePath("soffice"),
                    "#!/bin/sh\nout=\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
                    "n=$(basename \"$1\" .xlsx)\nprintf '%%PDF' > \"$out/$n.pdf\"\n");
        writeScript(m_dir.filePath("lp"), "#!/bin/sh\necho \"$2\" >> \"" + m_dir.filePath("printed") + "\"\n");
        writeScript(m_dir.filePath("lp-refusing"),
                    "#!/bin/sh\necho 'lp: Error - no default destination available.' >&2\nexit 1\n");
        use("lp");
    }
    ~FakePrinter() { setPrintTools(m_saved); }
    FakePrinter(const FakePrinter &) = delete;
    FakePrinter &operator=(const FakePrinter &) = delete;

    // The lp and soffice to use: "lp", "lp-refusing", "soffice", or a name of no program.
    void use(const char *lp, const char *soffice = "soffice")
    {
        PrintTools t;
        t.soffice = m_dir.filePath(QString::fromLatin1(soffice));
        t.lp = m_dir.filePath(QString::fromLatin1(lp));
        setPrintTools(t);
    }
    // The titles of the jobs printed, in order.
    QStringList printed() const
    {
        QFile f(m_dir.filePath("printed"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    PrintTools m_saved = printTools();
};

} // namespace tas::test

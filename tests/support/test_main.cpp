// Test entry: the program's application object (its handler of failures, owner-only
// files) on the offscreen platform (no display needed) with the Chinese face in place,
// then GoogleTest.
#include "app/registration.h"
#include "ui/application.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray dir = QDir::tempPath().toUtf8() + "/tas-test-runtime";
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    if (qEnvironmentVariableIsEmpty("TAS_SOURCE_DIR"))
        qputenv("TAS_SOURCE_DIR", TAS_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("TAS_STAGE_DIR"))
        qputenv("TAS_STAGE_DIR", TAS_STAGE_DIR);
    tas::Application app(argc, argv);
    tas::applyApplicationFont();
    tas::registerAllWindows();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

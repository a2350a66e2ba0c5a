#pragma once
// The private folder of a network restore in the temporary folder ("tas-restore-XXXXXX"),
// where the checked copy is written before it is brought back to the server. The
// folder is its owner's only, marked as a restore's by a file of its own, and locked (a
// lock on the folder itself) while its restore runs. It holds the files the restore
// names, and when the restore ends (done, failed, or ended by a signal once
// removeRestoreWorkOnSignals is in force) those files and the mark are removed, and
// the folder when it is then empty. A marked folder whose lock is free was left by a
// restore killed outright: the next restore removes the same files from it. Nothing
// else is ever removed: a folder of that name without the mark (one's own notes), or a
// file put into a restore's folder, stays.
#include <QByteArray>
#include <QString>

namespace tas {

// The temporary folder of a restore: the folder TMPDIR names, else (TMPDIR unset, or
// naming nothing or no folder) the system's temporary folder.
QString restoreTempFolder();

class RestoreWorkFolder
{
public:
    // Clears the folders restores killed outright left, then makes, marks and locks a
    // new one. Throws DbError when it cannot be made.
    RestoreWorkFolder();
    ~RestoreWorkFolder();
    RestoreWorkFolder(const RestoreWorkFolder &) = delete;
    RestoreWorkFolder &operator=(const RestoreWorkFolder &) = delete;

    // The file the checked copy is written into.
    QString copyPath() const;

private:
    QByteArray m_path;
    int m_fd = -1;
};

// For tas-restore: a process ended by SIGINT, SIGTERM or SIGHUP while a network
// restore runs removes the restore's files and folder first, then ends by the signal.
void removeRestoreWorkOnSignals();

} // namespace tas

/*
 * Checks, without touching the disk, whether a download folder can be used or made, and makes it
 * with its missing parents. The check walks up from the folder to the nearest entry that is there
 * and asks the system whether new entries can be added to it.
 */
#include "download/DownloadFolder.h"

#include "base/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// There, as a link too: a link that leads nowhere is not a folder to make.
bool present(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}

} // namespace

QString DownloadFolderProblem(const QString& folder)
{
    QFileInfo info(folder);
    if (folder.isEmpty() || present(info))
        return info.isDir() ? QString() : QStringLiteral("\"%1\" is not a folder").arg(folder);
    QString above = QDir::cleanPath(info.absoluteFilePath());
    // For "out/a/b" with only "out" there, above goes to "out/a", then to "out", which is present
    // and ends the loop; at "/" the loop ends whatever is found.
    do {
        above = QFileInfo(above).path();
        info = QFileInfo(above);
    } while (!present(info) && above != QLatin1String("/"));
    if (!info.isDir())
        return QStringLiteral("\"%1\" cannot be made: \"%2\" is not a folder").arg(folder, above);
    // Adding an entry needs both the right to write the folder and the right to search it.
    if (::access(QFile::encodeName(above).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("\"%1\" cannot be made in \"%2\": %3")
            .arg(folder, above, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

void MakeDownloadFolder(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        throw FileError(
            QStringLiteral("\"%1\" cannot be made: %2").arg(folder, QString::fromStdString(error.message())));
}

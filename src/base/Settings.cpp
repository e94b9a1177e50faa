#include "base/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace Settings {

namespace {

const QString Application = QStringLiteral("Quenbrook");
const QString Section = QStringLiteral("Ferrowind");
constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto OthersAndGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, Application);
}

// Makes the file private before a value goes in, so the password is never readable by others:
// a new file is created empty and private, an older one that others may read is narrowed first.
// A save replaces the file and keeps its permissions.
void makePrivate(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(OwnerOnly);
    } else if (info.permissions() & OthersAndGroup) {
        QFile::setPermissions(path, OwnerOnly);
    }
}

} // namespace

QString filePath()
{
    return store().fileName();
}

QString get(const QString& key, const QString& defaultValue)
{
    auto settings = store();
    settings.beginGroup(Section);
    return settings.value(key, defaultValue).toString();
}

void save(const QString& key, const QString& value)
{
    auto settings = store();
    makePrivate(settings.fileName());
    settings.beginGroup(Section);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    makePrivate(settings.fileName());
}

} // namespace Settings

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace Settings {

namespace {

const QString Application = QStringLiteral("Quenbrook");
const QString Section = QStringLiteral("Ferrowind");
constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, Application);
}

// Creates the file empty and private before the first value goes in; later saves replace the
// file but keep its permissions.
void makePrivate(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(path, OwnerOnly);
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
    QFile::setPermissions(settings.fileName(), OwnerOnly);
}

} // namespace Settings

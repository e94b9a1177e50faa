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

// Creates the file empty and private before the first value goes in, so the password is never
// readable by others; later saves replace the file but keep its permissions.
void createPrivate(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return;
    QDir().mkpath(info.absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.setPermissions(OwnerOnly);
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
    createPrivate(settings.fileName());
    settings.beginGroup(Section);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

} // namespace Settings

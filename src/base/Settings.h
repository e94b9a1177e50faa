#pragma once

#include <QString>

// The per-user settings store: string values under the application "Quenbrook", section
// "Ferrowind". The file holds the password, so only its owner may read it. Every write reaches
// the disk at once, since the program ends without a chance to save.
namespace Settings {

// The keys of the program, declared once.
namespace Key {
inline const QString Server = QStringLiteral("MyServer");
inline const QString User = QStringLiteral("MyUser");
inline const QString Password = QStringLiteral("MyPassword");
inline const QString Database = QStringLiteral("MyDatabase");
inline const QString Port = QStringLiteral("MyPort");
inline const QString Destination = QStringLiteral("Destination");
inline const QString Prefix = QStringLiteral("Prefix");
inline const QString Extension = QStringLiteral("Extension");
inline const QString ShowAgain = QStringLiteral("ShowAgain");
} // namespace Key

// A missing key gives the default; an existing empty value reads empty.
QString get(const QString& key, const QString& defaultValue = QString());
void save(const QString& key, const QString& value);

// Where the store lives (for the README and for tests).
QString filePath();

} // namespace Settings

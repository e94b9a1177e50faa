/*
 * Constant strings shared across the program: the window title, plus contact details and web pages
 * shown to the user.
 */
#pragma once

#include <QString>

namespace AppInfo {
inline const QString Title = QStringLiteral("Ferrowind");
inline const QString SupportAddress = QStringLiteral("support@ferrowind.app");
inline const QString MakerSite = QStringLiteral("https://ferrowind.app");
inline const QString ClientToolsPage = QStringLiteral("https://dev.mysql.com/downloads/workbench/");
} // namespace AppInfo

#pragma once

#include <QString>
#include <mysql.h>

// The version of the client library this program runs with, as it reports itself: "3.3.20".
inline QString ClientLibraryVersion()
{
    return QString::fromLatin1(mysql_get_client_info());
}

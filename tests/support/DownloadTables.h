#pragma once

#include "TestServer.h"

// Tables a download meets trouble in: `pics` (four small values), `big` (a value of 3 MB between
// two small ones, so that a failure there is halfway through a large table) and the view
// `breaking`, which the server gives up on after sending two rows.
inline void createDownloadTroubleTables(ScratchDatabase& db)
{
    db.exec(QStringLiteral("CREATE TABLE pics (id INT PRIMARY KEY, photo LONGBLOB)"));
    db.exec(QStringLiteral("INSERT INTO pics VALUES (1, 'one'), (2, 'two'), (3, 'three'), (4, 'four')"));
    db.exec(QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, photo LONGBLOB)"));
    db.exec(QStringLiteral("INSERT INTO big VALUES (1, 'small'), (2, REPEAT('z', 3000000)), (3, 'never')"));
    db.exec(QStringLiteral("CREATE VIEW breaking AS SELECT CASE WHEN id = 3 THEN (SELECT photo FROM pics) "
                           "ELSE photo END AS photo FROM pics ORDER BY id"));
}

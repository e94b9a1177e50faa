/*
 * Sorts the names with Schema::lessForPeople, then prints them through PrintOut either one per
 * line in UTF-8 or as one compact JSON array line.
 */
#include "cli/NameList.h"

#include "cli/PrintOut.h"
#include "schema/Schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

void PrintNames(QStringList names, bool json)
{
    std::sort(names.begin(), names.end(), Schema::lessForPeople);
    if (json) {
        PrintOut(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact) + '\n');
        return;
    }
    for (const QString& name : std::as_const(names))
        PrintOut(name.toUtf8() + '\n');
}

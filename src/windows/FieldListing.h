#pragma once

#include "base/LoginValues.h"

class NameList;
class WindowPointer;

// Fills the field list with the fields of the selected table of the table list. The fields come
// from the statement's description alone: no row is read. The upload side lets the window system
// work before and during the listing. A failure is reported with the handler's location, and the
// window's pointer goes back to the arrow.
void ListFieldsOfSelectedTable(const NameList& tables, NameList& fields, const LoginValues& login,
                               WindowPointer& pointer, bool yields, const QString& handler);

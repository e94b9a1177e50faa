#pragma once

#include "base/LoginValues.h"

class NameList;

// Fills the list with the tables of the login's database, leaving out names that begin with
// "sys" in any letter case, and selects the first entry, which lists that table's fields at once.
// Failures are reported step by step; the listing goes on where it can.
void AddMySQLToList1(NameList* list, const LoginValues& login);

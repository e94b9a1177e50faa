#pragma once

#include "cli/Option.h"

// The options every command takes: the login, the connection and its encryption, as the mariadb
// client takes them, and the output's.
const OptionGroup& LoginOptions();
const OptionGroup& ConnectionOptions();
const OptionGroup& EncryptionOptions();
const OptionGroup& OutputOptions();

// Every group above, in the order the help and the man page show them.
const QList<const OptionGroup*>& CommonOptionGroups();

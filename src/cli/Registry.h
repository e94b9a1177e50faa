#pragma once

#include "cli/Command.h"

// The commands of ferrowind-cli, in the order the help lists them.
const QList<const Command*>& AllCommands();

// The command of that name, or null.
const Command* FindCommand(const QString& name);

// The options a command takes: its own, then the common ones (for a null command, those only).
QList<const Option*> OptionsOf(const Command* command);

// Each command's one instance, defined in its own file.
const Command& TablesCommand();
const Command& FieldsCommand();
const Command& DownloadCommand();
const Command& UploadCommand();

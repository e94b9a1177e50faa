/*
 * Holds the fixed list of commands, finds one by its exact name and gathers the options a command
 * accepts, as pointers into the commands' and the common groups' own option lists.
 */
#include "cli/Registry.h"

#include "cli/CommonOptions.h"

const QList<const Command*>& AllCommands()
{
    // The list is built on the first call only; every later call returns the same one.
    static const QList<const Command*> all{&TablesCommand(), &FieldsCommand(), &DownloadCommand(), &UploadCommand()};
    return all;
}

const Command* FindCommand(const QString& name)
{
    for (const Command* command : AllCommands())
        if (command->name() == name)
            return command;
    return nullptr;
}

QList<const Option*> OptionsOf(const Command* command)
{
    QList<const Option*> options;
    if (command)
        for (const Option& option : command->declaration().options)
            options.append(&option);
    for (const OptionGroup* group : CommonOptionGroups())
        for (const Option& option : group->options)
            options.append(&option);
    return options;
}

/*
 * Defines the tables command: a session command with no check of its own, whose work prints the
 * database's table names as plain lines or, with --json, as JSON.
 */
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/NameList.h"
#include "cli/Registry.h"
#include "cli/SessionCommand.h"
#include "schema/Schema.h"

namespace {

class Tables : public SessionCommand {
public:
    Tables()
        : SessionCommand({
              QStringLiteral("tables"),
              QString(),
              0,
              0,
              QStringLiteral("tables takes no operand"),
              QStringLiteral("the tables of the database, one per line"),
              QStringLiteral("The tables of the database, one per line, sorted ignoring letter case; tables\n"
                             "whose names begin with \"sys\" are left out, as in the main window.\n"),
          })
    {}

protected:
    int work(Connection& connection, const Arguments& arguments) const override
    {
        PrintNames(Schema::tableNames(connection), arguments.has(QStringLiteral("json")));
        return ExitStatus::Done;
    }
};

} // namespace

const Command& TablesCommand()
{
    // This is the one instance, built on the first call; AllCommands holds its address.
    static const Tables command;
    return command;
}

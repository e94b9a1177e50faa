/*
 * Defines the "fields" subcommand, a SessionCommand whose declaration names a TABLE operand, its
 * usage message and its help text. check hands the operand to CheckTable and returns that result;
 * work fetches the table's field names through Schema::fieldNames and hands them to PrintNames, in
 * JSON form when --json is present. FieldsCommand gives out the one instance.
 */
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/NameList.h"
#include "cli/Preflight.h"
#include "cli/Registry.h"
#include "cli/SessionCommand.h"
#include "schema/Schema.h"

namespace {

class Fields : public SessionCommand {
public:
    Fields()
        : SessionCommand({
              QStringLiteral("fields"),
              QStringLiteral("TABLE"),
              1,
              1,
              QStringLiteral("fields takes one TABLE"),
              QStringLiteral("the fields of TABLE, one per line"),
              QStringLiteral("The fields of TABLE, one per line, sorted ignoring letter case.\n"),
          })
    {}

protected:
    QString check(Connection& connection, const Arguments& arguments) const override
    {
        return CheckTable(connection, arguments.operands[0]);
    }

    int work(Connection& connection, const Arguments& arguments) const override
    {
        PrintNames(Schema::fieldNames(connection, arguments.operands[0]), arguments.has(QStringLiteral("json")));
        return ExitStatus::Done;
    }
};

} // namespace

const Command& FieldsCommand()
{
    // A function-local static is built on the first call and then shared, so every caller gets the
    // same command object.
    static const Fields command;
    return command;
}

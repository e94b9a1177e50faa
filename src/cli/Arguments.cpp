#include "cli/Arguments.h"

namespace {

struct OptionRule {
    QString name;
    QChar letter; // 0: no short form
    bool takesValue;
    QStringList commands; // empty: every command
};

const QList<OptionRule>& knownOptions()
{
    static const QList<OptionRule> all{
        {QStringLiteral("host"), QLatin1Char('h'), true, {}},
        {QStringLiteral("port"), QLatin1Char('P'), true, {}},
        {QStringLiteral("user"), QLatin1Char('u'), true, {}},
        {QStringLiteral("database"), QLatin1Char('D'), true, {}},
        {QStringLiteral("password"), QLatin1Char('p'), false, {}},
        {QStringLiteral("defaults-file"), QChar(), true, {}},
        {QStringLiteral("help"), QChar(), false, {}},
        {QStringLiteral("json"), QChar(), false, {}},
        {QStringLiteral("quiet"), QLatin1Char('q'), false, {}},
        {QStringLiteral("prefix"), QChar(), true, {QStringLiteral("download")}},
        {QStringLiteral("ext"), QChar(), true, {QStringLiteral("download")}},
        {QStringLiteral("pad"), QChar(), true, {QStringLiteral("download")}},
        {QStringLiteral("name-from"), QChar(), true, {QStringLiteral("download")}},
        {QStringLiteral("verify"), QChar(), false, {QStringLiteral("download"), QStringLiteral("upload")}},
        {QStringLiteral("recursive"), QLatin1Char('r'), false, {QStringLiteral("upload")}},
        {QStringLiteral("pattern"), QChar(), true, {QStringLiteral("upload")}},
    };
    return all;
}

const OptionRule* findLong(const QString& name)
{
    for (const OptionRule& rule : knownOptions())
        if (rule.name == name)
            return &rule;
    return nullptr;
}

const OptionRule* findShort(QChar letter)
{
    for (const OptionRule& rule : knownOptions())
        if (!rule.letter.isNull() && rule.letter == letter)
            return &rule;
    return nullptr;
}

} // namespace

Arguments ParseArguments(const QStringList& arguments)
{
    Arguments parsed;
    QList<const OptionRule*> seen;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size() && parsed.error.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        const OptionRule* rule = nullptr;
        QString value;
        bool hasValue = false;
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            if (parsed.command.isEmpty())
                parsed.command = argument;
            else
                parsed.operands.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument.startsWith(QLatin1String("--"))) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            rule = findLong(name);
            if (!rule) {
                parsed.error = QStringLiteral("unknown option \"--%1\"").arg(name);
                break;
            }
            if (equals >= 0) {
                value = argument.mid(equals + 1);
                hasValue = true;
            }
        } else {
            rule = findShort(argument.at(1));
            if (!rule) {
                parsed.error = QStringLiteral("unknown option \"-%1\"").arg(argument.at(1));
                break;
            }
            if (argument.size() > 2) {
                value = argument.mid(2);
                hasValue = true;
            }
        }
        if (rule->name == QLatin1String("password") && hasValue) {
            parsed.error = QStringLiteral("a password is never taken from the command line: -p asks for it, "
                                          "or set MYSQL_PWD or use --defaults-file");
            break;
        }
        if (!rule->takesValue) {
            if (hasValue) {
                parsed.error = QStringLiteral("the option \"%1\" takes no value").arg(argument);
                break;
            }
            parsed.flags.insert(rule->name);
        } else {
            if (!hasValue) {
                if (++i >= arguments.size()) {
                    parsed.error = QStringLiteral("the option \"%1\" needs a value").arg(argument);
                    break;
                }
                value = arguments[i];
            }
            parsed.values.insert(rule->name, value);
        }
        seen.append(rule);
    }
    if (parsed.error.isEmpty() && !parsed.flags.contains(QStringLiteral("help"))) {
        for (const OptionRule* rule : std::as_const(seen)) {
            if (!rule->commands.isEmpty() && !rule->commands.contains(parsed.command)) {
                parsed.error =
                    QStringLiteral("the option \"--%1\" does not belong to \"%2\"").arg(rule->name, parsed.command);
                break;
            }
        }
    }
    return parsed;
}

#include "cli/Arguments.h"

#include "cli/Help.h"
#include "cli/Registry.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

// The option of that long name, or of that letter, among those of every command.
const Option* findOption(const QString& name, QChar letter)
{
    for (const Command* command : AllCommands())
        for (const Option* option : OptionsOf(command))
            if (name.isNull() ? !option->letter.isNull() && option->letter == letter : option->name == name)
                return option;
    return nullptr;
}

class Parser {
public:
    explicit Parser(const QStringList& arguments) : m_arguments(arguments) {}

    Arguments parse()
    {
        for (m_next = 0; m_next < m_arguments.size() && m_parsed.error.isEmpty();)
            readArgument(m_arguments[m_next++]);
        // A script that asked for JSON reads its usage error as JSON too.
        if (!m_parsed.error.isEmpty() &&
            m_arguments.mid(0, m_arguments.indexOf(QStringLiteral("--"))).contains(QStringLiteral("--json")))
            m_parsed.flags.insert(QStringLiteral("json"));
        if (m_parsed.error.isEmpty())
            readHelpCommand();
        // Asked for the help or the version, the options need not belong to the command.
        if (m_parsed.error.isEmpty() && !m_parsed.has(QStringLiteral("help")) &&
            !m_parsed.has(QStringLiteral("version")))
            checkBelonging();
        return m_parsed;
    }

private:
    void readArgument(const QString& argument)
    {
        if (m_optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-')))
            readOperand(argument);
        else if (argument == QLatin1String("--"))
            m_optionsEnded = true;
        else if (argument.startsWith(QLatin1String("--")))
            readLong(argument);
        else
            readShort(argument);
    }

    void readOperand(const QString& argument)
    {
        if (m_parsed.command.isEmpty())
            m_parsed.command = argument;
        else
            m_parsed.operands.append(argument);
    }

    // "--name" or "--name=value".
    void readLong(const QString& argument)
    {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        const Option* option = findOption(name, QChar());
        if (!option)
            m_parsed.error = QStringLiteral("unknown option \"--%1\"").arg(name);
        else if (equals >= 0)
            take(argument, *option, argument.mid(equals + 1));
        else
            take(argument, *option, std::nullopt);
    }

    // Short options as the mariadb client takes them: flags may be bundled ("-rq"); a letter that
    // takes a value takes the rest of the argument ("-qhdb1"), else the next one ("-qh db1").
    void readShort(const QString& argument)
    {
        for (qsizetype at = 1; at < argument.size(); ++at) {
            const QString typed = QStringLiteral("-") + argument.at(at);
            const Option* option = findOption(QString(), argument.at(at));
            if (!option) {
                m_parsed.error = argument.size() == 2
                                     ? QStringLiteral("unknown option \"%1\"").arg(typed)
                                     : QStringLiteral("unknown option \"%1\" in \"%2\"").arg(typed, argument);
                return;
            }
            // The rest is the value of a letter that takes one, and of -p: "-pSECRET" is a password
            // typed on the command line, to be refused, not the letters S, E, C...
            const bool restIsValue = option->takesValue() || !option->refused.isEmpty();
            if (restIsValue && at + 1 < argument.size()) {
                take(typed, *option, argument.mid(at + 1));
                return;
            }
            take(typed, *option, std::nullopt);
            if (!m_parsed.error.isEmpty())
                return;
        }
    }

    // Keeps the option, with its value: the one attached, else the next argument.
    void take(const QString& argument, const Option& option, std::optional<QString> value)
    {
        if (!option.takesValue() && value) {
            m_parsed.error = option.refused.isEmpty() ? QStringLiteral("the option \"%1\" takes no value").arg(argument)
                                                      : option.refused;
            return;
        }
        if (!option.takesValue()) {
            m_parsed.flags.insert(option.name);
        } else {
            if (!value && m_next >= m_arguments.size()) {
                m_parsed.error = QStringLiteral("the option \"%1\" needs a value").arg(argument);
                return;
            }
            const QString given = value ? *value : m_arguments[m_next++];
            m_parsed.values.insert(option.name, given);
            m_parsed.lists[option.name].append(given);
        }
        m_seen.append(option.name);
    }

    // "help COMMAND" is read as "COMMAND --help", "help" alone as "--help".
    void readHelpCommand()
    {
        if (m_parsed.command != HelpCommandName)
            return;
        if (m_parsed.operands.size() > 1) {
            m_parsed.error = QStringLiteral("%1 takes one COMMAND at most").arg(HelpCommandName);
            return;
        }
        m_parsed.command = m_parsed.operands.value(0);
        m_parsed.operands.clear();
        m_parsed.flags.insert(QStringLiteral("help"));
    }

    void checkBelonging()
    {
        const QList<const Option*> allowed = OptionsOf(FindCommand(m_parsed.command));
        for (const QString& name : std::as_const(m_seen)) {
            const bool belongs =
                std::any_of(allowed.begin(), allowed.end(), [&](const Option* option) { return option->name == name; });
            if (!belongs) {
                m_parsed.error =
                    QStringLiteral("the option \"--%1\" does not belong to \"%2\"").arg(name, m_parsed.command);
                return;
            }
        }
    }

    const QStringList& m_arguments;
    qsizetype m_next = 0;
    bool m_optionsEnded = false;
    QStringList m_seen; // the options given, in order
    Arguments m_parsed;
};

// Why the value cannot do for the option, or the empty text; a number is kept.
QString readValue(const Option& option, const QString& value, Arguments& arguments)
{
    switch (option.kind) {
    case ValueKind::Number: {
        bool ok = true;
        const int number = value.toInt(&ok);
        if (!ok || number < option.minimum || number > option.maximum)
            return QStringLiteral("--%1 takes %2 from %3 to %4")
                .arg(option.name, option.what, QString::number(option.minimum), QString::number(option.maximum));
        arguments.numbers.insert(option.name, number);
        return QString();
    }
    case ValueKind::ExistingFile:
        if (!QFileInfo(value).isFile())
            return QStringLiteral("the %1 \"%2\" is not there").arg(option.what, value);
        return QString();
    case ValueKind::Flag:
    case ValueKind::Text:
        return QString();
    }
    return QString();
}

} // namespace

Arguments ParseArguments(const QStringList& arguments)
{
    return Parser(arguments).parse();
}

QString ReadValues(const Command& command, Arguments& arguments)
{
    for (const Option* option : OptionsOf(&command)) {
        if (!arguments.values.contains(option->name))
            continue;
        if (const QString problem = readValue(*option, arguments.values.value(option->name), arguments);
            !problem.isEmpty())
            return problem;
    }
    return QString();
}

#include "cli/Completion.h"

#include "cli/Help.h"
#include "cli/Registry.h"

namespace {

// "--host -h" for each option, as a word list for compgen.
QString words(const QList<const Option*>& options)
{
    QStringList words;
    for (const Option* option : options) {
        words.append(QStringLiteral("--") + option->name);
        if (!option->letter.isNull())
            words.append(QStringLiteral("-") + option->letter);
    }
    return words.join(QLatin1Char(' '));
}

// The option words, of every command, whose value passes the test: "-h|--host|...".
QString ofKind(bool (*wanted)(const Option&))
{
    QStringList names;
    for (const Command* command : AllCommands())
        for (const Option* option : OptionsOf(command))
            if (wanted(*option)) {
                for (const QString& word : words({option}).split(QLatin1Char(' ')))
                    if (!names.contains(word))
                        names.append(word);
            }
    return names.join(QLatin1Char('|'));
}

// The letters, of every command's options, that pass the test: "hPuD".
QString letters(bool (*wanted)(const Option&))
{
    QString letters;
    for (const Command* command : AllCommands())
        for (const Option* option : OptionsOf(command))
            if (!option->letter.isNull() && wanted(*option) && !letters.contains(option->letter))
                letters += option->letter;
    return letters;
}

// A value that names a file or a folder (--ssl-ca FILE, -S PATH) is completed from the files.
bool isPath(const Option& option)
{
    static const QStringList pathNames{QStringLiteral("FILE"), QStringLiteral("DIR"), QStringLiteral("PATH")};
    return option.kind == ValueKind::ExistingFile ||
           (option.kind == ValueKind::Text && pathNames.contains(option.valueName));
}

} // namespace

QString BashCompletion()
{
    QStringList commandNames;
    QString optionsByCommand;
    for (const Command* command : AllCommands()) {
        commandNames.append(command->name());
        optionsByCommand +=
            QStringLiteral("        %1) options=\"%2\" ;;\n").arg(command->name(), words(OptionsOf(command)));
    }
    const QString files = ofKind(isPath);
    const QString others = ofKind([](const Option& option) {
        return option.kind == ValueKind::Number || (option.kind == ValueKind::Text && !isPath(option));
    });
    // A bundle of short options that ends with one taking a value ("-qh db1") reads as that one.
    const QString bundled =
        QStringLiteral("[[ $%1 =~ ^-[%2]+([%3])$ ]] && %1=-${BASH_REMATCH[1]}\n")
            .arg(QStringLiteral("%1"),
                 letters([](const Option& option) { return !option.takesValue() && option.refused.isEmpty(); }),
                 letters([](const Option& option) { return option.takesValue(); }));
    return QStringLiteral("# bash completion for ferrowind-cli, written by its build from its options' declarations\n"
                          "\n"
                          "_ferrowind_cli()\n"
                          "{\n"
                          "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
                          "    local word operands=0\n"
                          "    # bash splits \"--opt=value\" into \"--opt\", \"=\" and \"value\".\n"
                          "    if [[ $cur == = ]]; then\n"
                          "        cur=\n"
                          "    elif [[ $prev == = ]]; then\n"
                          "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
                          "    fi\n"
                          "    %7"
                          "    # The command is the first word that is neither an option nor an option's value;\n"
                          "    # the operands are the words after it.\n"
                          "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                          "        word=${COMP_WORDS[i]}\n"
                          "        %8"
                          "        case $word in\n"
                          "        %1|%2) [[ ${COMP_WORDS[i+1]} == = ]] && ((i++)); ((i++)) ;;\n"
                          "        -*) ;;\n"
                          "        *)\n"
                          "            if [[ -z $command ]]; then\n"
                          "                command=${COMP_WORDS[i]}\n"
                          "            else\n"
                          "                ((operands += 1))\n"
                          "            fi ;;\n"
                          "        esac\n"
                          "    done\n"
                          "    COMPREPLY=()\n"
                          "    case $prev in\n"
                          "    %1) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
                          "    %2) return ;;\n"
                          "    esac\n"
                          "    local options=\"%3\"\n"
                          "    case $command in\n"
                          "%4"
                          "    esac\n"
                          "    if [[ $cur == -* ]]; then\n"
                          "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
                          "    elif [[ -z $command ]]; then\n"
                          "        COMPREPLY=($(compgen -W \"%5 %6\" -- \"$cur\"))\n"
                          "    elif [[ $command == %6 ]]; then\n"
                          "        # \"help COMMAND\": one command, then nothing.\n"
                          "        if ((operands == 0)); then COMPREPLY=($(compgen -W \"%5\" -- \"$cur\")); fi\n"
                          "    else\n"
                          "        compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                          "    fi\n"
                          "}\n"
                          "complete -F _ferrowind_cli ferrowind-cli\n")
        .arg(files, others, words(OptionsOf(nullptr)), optionsByCommand, commandNames.join(QLatin1Char(' ')),
             HelpCommandName, bundled.arg(QStringLiteral("prev")), bundled.arg(QStringLiteral("word")));
}

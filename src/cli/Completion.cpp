/*
 * Builds the bash and zsh completion scripts of ferrowind-cli as text, from the registered
 * commands and their declared options. Small helpers turn option lists into shell word lists, case
 * patterns joined by "|" and sets of short-option letters, each filtered by a test of the option's
 * kind. Words gathers the patterns both scripts share, and each script function fills its
 * template's numbered place markers with them. The generated scripts walk the words before the
 * cursor to find the command, its operands and the login options. They then complete option names,
 * option values, command names, or table and field names fetched by running the program itself
 * with those login options.
 */
#include "cli/Completion.h"

#include "cli/CommonOptions.h"
#include "cli/Help.h"
#include "cli/Registry.h"

namespace {

// "--host -h" for each option, as a word list for compgen.
QString words(const QList<const Option*>& options)
{
    // Each option gives its long form and, only when it has a letter, its short form, so an option
    // named host with letter h yields "--host -h"; the words are joined by single spaces, which
    // ofKind and described split again.
    QStringList words;
    for (const Option* option : options) {
        words.append(QStringLiteral("--") + option->name);
        if (!option->letter.isNull())
            words.append(QStringLiteral("-") + option->letter);
    }
    return words.join(QLatin1Char(' '));
}

// Every command's options, each once.
QList<const Option*> everyOption()
{
    // Duplicates are found by pointer, so an option object that several commands list is added
    // once, at its first place in registry order.
    QList<const Option*> options;
    for (const Command* command : AllCommands())
        for (const Option* option : OptionsOf(command))
            if (!options.contains(option))
                options.append(option);
    return options;
}

// The option words, of those options, whose value passes the test: "-h|--host|...".
QString ofKind(bool (*wanted)(const Option&), const QList<const Option*>& options = everyOption())
{
    // Each passing option is split back into its words and a word already present is skipped, so
    // the result can stand as a shell case pattern such as "--host|-h|--port|-P"; when no option
    // passes, it is empty.
    QStringList names;
    for (const Option* option : options)
        if (wanted(*option))
            for (const QString& word : words({option}).split(QLatin1Char(' ')))
                if (!names.contains(word))
                    names.append(word);
    return names.join(QLatin1Char('|'));
}

// The letters, of those options, that pass the test: "hPuD".
QString letters(bool (*wanted)(const Option&), const QList<const Option*>& options = everyOption())
{
    // Letters are gathered with no separator, for a bracket expression in the generated regular
    // expressions; an option without a letter is passed over, and a letter shared by several
    // options is added once.
    QString letters;
    for (const Option* option : options)
        if (!option->letter.isNull() && wanted(*option) && !letters.contains(option->letter))
            letters += option->letter;
    return letters;
}

// A value that names a file or a folder (--ssl-ca FILE, -S PATH) is completed from the files.
bool isPath(const Option& option)
{
    // A Text option counts as a path only by its declared value name, which must be exactly FILE,
    // DIR or PATH; a Text value named P, E or COLUMN, as download's are, gets no file completion.
    static const QStringList pathNames{QStringLiteral("FILE"), QStringLiteral("DIR"), QStringLiteral("PATH")};
    return option.kind == ValueKind::ExistingFile ||
           (option.kind == ValueKind::Text && pathNames.contains(option.valueName));
}

bool isFolder(const Option& option)
{
    // Only DIR marks a folder; the zsh script tests the folder pattern before the file pattern,
    // because every folder option is also a path option and a case takes the first pattern that
    // matches.
    return option.kind == ValueKind::Text && option.valueName == QLatin1String("DIR");
}

bool isOtherValue(const Option& option)
{
    // Values of these options are neither files nor folders, and both scripts complete nothing
    // after them.
    return option.kind == ValueKind::Number || (option.kind == ValueKind::Text && !isPath(option));
}

// takesValue and isFlag wrap the member function so they can be passed where ofKind and letters
// take a plain function pointer.
bool takesValue(const Option& option)
{
    return option.takesValue();
}

bool isFlag(const Option& option)
{
    return !option.takesValue();
}

// The long name the prompting pattern in Words looks for, and the one option loginOptions leaves
// out, so the name lookup is never handed a password option.
const QString PasswordOption = QStringLiteral("password");

// The options that say how to log in, which the table and field names are fetched with: no
// password prompt, nothing that changes what is printed.
QList<const Option*> loginOptions()
{
    // The login, connection and encryption groups are taken whole except for the password; quiet
    // is the only output option added, and the scripts copy matching words from the command line
    // into the login array passed to the name lookup.
    QList<const Option*> options;
    for (const OptionGroup* group : {&LoginOptions(), &ConnectionOptions(), &EncryptionOptions()})
        for (const Option& option : group->options)
            if (option.name != PasswordOption)
                options.append(&option);
    for (const Option& option : OutputOptions().options)
        if (option.name == QLatin1String("quiet"))
            options.append(&option);
    return options;
}

// "download:0|fields:0|upload:0": where the operand named so stands, for "command:operands" cases.
QString operandPlaces(const QString& operand)
{
    // The operands are the declaration's names split at spaces, so download's "TABLE FIELD DIR"
    // puts TABLE at 0 and FIELD at 1, giving "download:0" for TABLE and "download:1" for FIELD.
    QStringList places;
    for (const Command* command : AllCommands()) {
        const qsizetype place = command->declaration().operands.split(QLatin1Char(' ')).indexOf(operand);
        if (place >= 0)
            places.append(QStringLiteral("%1:%2").arg(command->name()).arg(place));
    }
    // When no command has the operand the result is "-": the scripts match it against
    // "$command:$operands", which always holds a colon, so the case branch stays well formed and
    // never matches.
    return places.isEmpty() ? QStringLiteral("-") : places.join(QLatin1Char('|'));
}

// A word for a single-quoted shell string.
QString quoted(QString text)
{
    // Each single quote closes the string, adds an escaped quote and reopens it: a'b becomes
    // 'a'\''b'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

// zsh's "word:what it does" lines for _describe, one per option word.
QString described(const QList<const Option*>& options, const QString& indent)
{
    QString lines;
    for (const Option* option : options) {
        // Only the first line of a help text is used, since each _describe entry is one line; the
        // option word holds no colon, so the first colon zsh splits on falls right before the
        // help.
        const QString help = option->help.section(QLatin1Char('\n'), 0, 0);
        for (const QString& word : words({option}).split(QLatin1Char(' ')))
            lines += indent + quoted(word + QLatin1Char(':') + help) + QLatin1Char('\n');
    }
    return lines;
}

// What both scripts share: the shell code that reads the words before the cursor.
struct Words {
    // Each member is computed when a Words is built; files and others are the value-taking option
    // words across every command, after which the scripts complete file names or nothing.
    QString files = ofKind(isPath);
    QString others = ofKind(isOtherValue);
    // The login patterns choose which words of the command line go into login for the name lookup:
    // options with values, their value taken from the next word; plain flags; and bundles of flag
    // letters such as -qs.
    QString loginValues = ofKind(takesValue, loginOptions());
    QString loginFlags = ofKind(isFlag, loginOptions());
    // Letters of login flags only, for the bundle test "^-[letters]+$" that keeps a short-option
    // bundle in the login.
    QString loginLetters = letters(isFlag, loginOptions());
    // A bundle of short options that ends with one taking a value ("-qh db1") reads as that one.
    QString bundled =
        QStringLiteral("^-[%1]+([%2])$")
            .arg(letters([](const Option& option) { return !option.takesValue() && option.refused.isEmpty(); }),
                 letters(takesValue));
    // -p prompts for the password, which a completion must never do.
    QString prompting = QStringLiteral("^(--%1|-[%2]*%3)").arg(PasswordOption, letters(isFlag), QStringLiteral("p"));
};

} // namespace

QString BashCompletion()
{
    // A fresh Words is built for this script; its bundled and prompting patterns fill %7 and %8.
    const Words w;
    // commandNames becomes the word list offered before a command, with the help command added
    // after it.
    QStringList commandNames;
    QString optionsByCommand;
    for (const Command* command : AllCommands()) {
        commandNames.append(command->name());
        // Each command adds a case branch setting options to its own words, so after a command
        // only its options are offered; before any command the words OptionsOf gives for no
        // command, %3, are used.
        optionsByCommand +=
            QStringLiteral("        %1) options=\"%2\" ;;\n").arg(command->name(), words(OptionsOf(command)));
    }
    // QString::arg with several arguments fills the lowest place markers still left: the first
    // call fills %1 to %9, and the second takes %10 to %13 in order, so loginFlags is %10,
    // loginLetters %11 and the TABLE and FIELD places %12 and %13. In the script, when q is a flag
    // and h takes a value, "-qh" matches the bundled pattern and BASH_REMATCH[1] turns prev into
    // "-h", so the host's value is completed as after -h. Any word matching the prompting pattern
    // clears names, which turns the table and field lookup off for the whole line.
    return QStringLiteral(
               "# bash completion for ferrowind-cli, written by its build from its options' declarations\n"
               "\n"
               "# The names \"ferrowind-cli tables\" or \"fields TABLE\" print, logged in with the login\n"
               "# options of the command line; nothing when that fails or takes long.\n"
               "_ferrowind_cli_names()\n"
               "{\n"
               "    local program=${COMP_WORDS[0]/#\\~/$HOME} list name\n"
               "    list=$(timeout 3 \"$program\" \"${login[@]}\" \"$@\" </dev/null 2>/dev/null) || return\n"
               "    # The names are the server's: compgen -W would expand them (\"$(...)\" would run),\n"
               "    # so each is matched as it is.\n"
               "    while IFS= read -r name; do\n"
               "        [[ -n $name && $name == \"$cur\"* ]] && COMPREPLY+=(\"$name\")\n"
               "    done <<<\"$list\"\n"
               "}\n"
               "\n"
               "_ferrowind_cli()\n"
               "{\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i j\n"
               "    local word operands=0 table= names=1 login=()\n"
               "    # bash splits \"--opt=value\" into \"--opt\", \"=\" and \"value\".\n"
               "    if [[ $cur == = ]]; then\n"
               "        cur=\n"
               "    elif [[ $prev == = ]]; then\n"
               "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
               "    fi\n"
               "    [[ $prev =~ %7 ]] && prev=-${BASH_REMATCH[1]}\n"
               "    # The command is the first word that is neither an option nor an option's value;\n"
               "    # the operands are the words after it. The login options are kept for the names.\n"
               "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
               "        word=${COMP_WORDS[i]}\n"
               "        [[ $word =~ %8 ]] && names=\n"
               "        [[ $word =~ %7 ]] && word=-${BASH_REMATCH[1]}\n"
               "        case $word in\n"
               "        %1|%2)\n"
               "            j=$i\n"
               "            [[ ${COMP_WORDS[i+1]} == = ]] && ((i++))\n"
               "            ((i++))\n"
               "            case $word in %9) login+=(\"${COMP_WORDS[j]}\" \"${COMP_WORDS[i]}\") ;; esac ;;\n"
               "        %10) login+=(\"$word\") ;;\n"
               "        -*) [[ $word =~ ^(%9)= || $word =~ ^-[%11]+$ ]] && login+=(\"$word\") ;;\n"
               "        *)\n"
               "            if [[ -z $command ]]; then\n"
               "                command=${COMP_WORDS[i]}\n"
               "            else\n"
               "                ((operands == 0)) && table=$word\n"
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
               "        case $command:$operands in\n"
               "        %12) [[ -n $names ]] && _ferrowind_cli_names tables ;;\n"
               "        %13) [[ -n $names ]] && _ferrowind_cli_names fields \"$table\" ;;\n"
               "        *) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
               "        esac\n"
               "    fi\n"
               "    return 0\n"
               "}\n"
               "complete -F _ferrowind_cli ferrowind-cli\n")
        .arg(w.files, w.others, words(OptionsOf(nullptr)), optionsByCommand, commandNames.join(QLatin1Char(' ')),
             HelpCommandName, w.bundled, w.prompting, w.loginValues)
        .arg(w.loginFlags, w.loginLetters, operandPlaces(QStringLiteral("TABLE")),
             operandPlaces(QStringLiteral("FIELD")));
}

QString ZshCompletion()
{
    // Zsh's words array counts from 1 with the program at 1, so the generated loop starts at 2
    // where bash's starts at 1; (Q) removes the user's quoting before values are passed to the
    // program.
    const Words w;
    QString commands, optionsByCommand;
    for (const Command* command : AllCommands()) {
        // Command entries are "name:summary" for _describe, each quoted whole so that a summary
        // with spaces or quotes stays one array element.
        commands += QStringLiteral("        ") +
                    quoted(command->name() + QLatin1Char(':') + command->declaration().summary) + QLatin1Char('\n');
        // Every command gets a case branch setting optionwords to its own described options; the
        // (*) branch placed after them covers the line before any command.
        optionsByCommand += QStringLiteral("    (%1)\n        optionwords=(\n%2        ) ;;\n")
                                .arg(command->name(), described(OptionsOf(command), QStringLiteral("            ")));
    }
    // Here the first arg call fills %1 to %9, %3 being the folder pattern, and the second fills
    // %10 to %15: login flags, login letters, the help command's describe entry, its name, and the
    // TABLE and FIELD places. A "--opt=value" word is cut at the "=" by compset, with prev set to
    // the option, so its value is completed as if it were a separate word.
    return QStringLiteral("#compdef ferrowind-cli\n"
                          "# zsh completion for ferrowind-cli, written by its build from its options' declarations\n"
                          "\n"
                          "# The names \"ferrowind-cli tables\" or \"fields TABLE\" print, logged in with the login\n"
                          "# options of the command line; nothing when that fails or takes long.\n"
                          "_ferrowind-cli_names()\n"
                          "{\n"
                          "    local list\n"
                          "    list=$(timeout 3 ${${(Q)words[1]}/#\\~/$HOME} \"${login[@]}\" \"$@\" </dev/null "
                          "2>/dev/null) || return 1\n"
                          "    compadd -- ${(f)list}\n"
                          "}\n"
                          "\n"
                          "_ferrowind-cli()\n"
                          "{\n"
                          "    local cur=${words[CURRENT]} prev=${words[CURRENT-1]} command= word table= i j\n"
                          "    local operands=0 names=1\n"
                          "    local -a login optionwords commandwords match mbegin mend\n"
                          "    local MATCH MBEGIN MEND\n"
                          "    if [[ $cur == --*=* ]]; then\n"
                          "        prev=${cur%%=*}\n"
                          "        compset -P '*='\n"
                          "    fi\n"
                          "    [[ $prev =~ %7 ]] && prev=-$match[1]\n"
                          "    # The command is the first word that is neither an option nor an option's value;\n"
                          "    # the operands are the words after it. The login options are kept for the names.\n"
                          "    for ((i = 2; i < CURRENT; i++)); do\n"
                          "        word=${words[i]}\n"
                          "        [[ $word =~ %8 ]] && names=\n"
                          "        [[ $word =~ %7 ]] && word=-$match[1]\n"
                          "        case $word in\n"
                          "        (%1|%2)\n"
                          "            j=$i\n"
                          "            ((i++))\n"
                          "            case $word in (%9) login+=(\"${(Q)words[j]}\" \"${(Q)words[i]}\") ;; esac ;;\n"
                          "        (%10) login+=(\"$word\") ;;\n"
                          "        (-*) [[ $word =~ ^(%9)= || $word =~ ^-[%11]+$ ]] && login+=(\"${(Q)word}\") ;;\n"
                          "        (*)\n"
                          "            if [[ -z $command ]]; then\n"
                          "                command=$word\n"
                          "            else\n"
                          "                ((operands == 0)) && table=${(Q)word}\n"
                          "                ((operands += 1))\n"
                          "            fi ;;\n"
                          "        esac\n"
                          "    done\n"
                          "    case $prev in\n"
                          "    (%3) _files -/; return ;;\n"
                          "    (%1) _files; return ;;\n"
                          "    (%2) return 1 ;;\n"
                          "    esac\n"
                          "    commandwords=(\n"
                          "%4"
                          "    )\n"
                          "    case $command in\n"
                          "%5"
                          "    (*)\n"
                          "        optionwords=(\n"
                          "%6"
                          "        ) ;;\n"
                          "    esac\n"
                          "    if [[ $cur == -* ]]; then\n"
                          "        _describe -t options option optionwords\n"
                          "    elif [[ -z $command ]]; then\n"
                          "        commandwords+=(%12)\n"
                          "        _describe -t commands command commandwords\n"
                          "    elif [[ $command == %13 ]]; then\n"
                          "        # \"help COMMAND\": one command, then nothing.\n"
                          "        ((operands == 0)) && _describe -t commands command commandwords\n"
                          "    else\n"
                          "        case $command:$operands in\n"
                          "        (%14) [[ -n $names ]] && _ferrowind-cli_names tables ;;\n"
                          "        (%15) [[ -n $names ]] && _ferrowind-cli_names fields \"$table\" ;;\n"
                          "        (*) _files ;;\n"
                          "        esac\n"
                          "    fi\n"
                          "}\n"
                          "\n"
                          "_ferrowind-cli \"$@\"\n")
        .arg(w.files, w.others, ofKind(isFolder), commands, optionsByCommand,
             described(OptionsOf(nullptr), QStringLiteral("            ")), w.bundled, w.prompting, w.loginValues)
        .arg(w.loginFlags, w.loginLetters,
             quoted(HelpCommandName + QStringLiteral(":the help of ferrowind-cli or of one COMMAND")), HelpCommandName,
             operandPlaces(QStringLiteral("TABLE")), operandPlaces(QStringLiteral("FIELD")));
}

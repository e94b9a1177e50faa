#pragma once

#include "cli/Option.h"

struct Arguments;

// What a command is, declared once: its operands, its own options and its help.
struct CommandDeclaration {
    QString name;
    QString operands;           // as the help names them: "TABLE FIELD DIR", "TABLE FIELD PATH..."
    int minimumOperands;        // how many it takes
    int maximumOperands;        // -1: no limit
    QString operandError;       // when the count is not right
    QString summary;            // its line in the program's help
    QString description;        // its own help, before its options
    QList<Option> options = {}; // its own; the common ones (cli/CommonOptions.h) come on top
};

// A subcommand of ferrowind-cli.
class Command {
public:
    explicit Command(CommandDeclaration declaration) : m_declaration(std::move(declaration)) {}
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const CommandDeclaration& declaration() const { return m_declaration; }
    const QString& name() const { return m_declaration.name; }

    // Why the operands cannot do, or the empty text. The count by default.
    virtual QString checkOperands(const Arguments& arguments) const;
    // Runs the checked command line and returns the exit status.
    virtual int run(const Arguments& arguments) const = 0;

private:
    CommandDeclaration m_declaration;
};

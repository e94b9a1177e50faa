// Writes the bash and zsh completions of ferrowind-cli into the files named, for the build to install.
#include "cli/Completion.h"

#include <QFile>
#include <cstdio>

namespace {

bool write(const char* path, const QString& text)
{
    QFile file(QFile::decodeName(path));
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: ferrowind-cli-completion BASH_FILE ZSH_FILE\n", stderr);
        return 2;
    }
    return write(argv[1], BashCompletion()) && write(argv[2], ZshCompletion()) ? 0 : 1;
}

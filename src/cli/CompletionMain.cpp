// Writes the bash completion of ferrowind-cli into the file named, for the build to install.
#include "cli/Completion.h"

#include <QFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: ferrowind-cli-completion FILE\n", stderr);
        return 2;
    }
    QFile file(QFile::decodeName(argv[1]));
    const QByteArray text = BashCompletion().toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() ? 0 : 1;
}

#include "app/CommandLine.h"
#include "app/WindowFlow.h"
#include "widgets/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // --version and --help need no display, so they are answered before Qt starts.
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    // Lets the desktop match the windows with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.ferrowind.Ferrowind"));
    QtDialogs realDialogs;
    setDialogs(&realDialogs);
    WindowFlow flow;
    flow.start();
    return app.exec();
}

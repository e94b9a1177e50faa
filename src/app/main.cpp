#include "app/WindowFlow.h"
#include "widgets/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtDialogs realDialogs;
    setDialogs(&realDialogs);
    WindowFlow flow;
    flow.start();
    return app.exec();
}

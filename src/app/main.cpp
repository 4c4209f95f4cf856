#include "shell/LumaroMenuApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    zarvo::LumaroMenuApp app(zarvo::LumaroMenuApp::Options::fromEnvironment());
    return app.run();
}

#include "composition/WebEngineSetup.h"
#include "composition/ZarvoComponents.h"
#include "shell/LumaroMenuApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web engine must be prepared before the application object exists.
    zarvo::WebEngineSetup::initialize();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    auto options = zarvo::LumaroMenuApp::Options::fromEnvironment();
    options.components = std::make_shared<zarvo::ZarvoComponents>();
    zarvo::LumaroMenuApp app(options);
    return app.run();
}

#include "DisplayModes.h"
#include "DworpSetup_MainForm.h"
#include "GamePaths.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("DworpSetup");
    QApplication::setApplicationDisplayName("DworpSetup");
    TMainForm form(GamePaths::SettingsFile(), Displays::PrimaryDisplayModes);
    form.show();
    return app.exec();
}

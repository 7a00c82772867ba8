#include <QApplication>

#include <gtest/gtest.h>

// The dialogs need one application object for the whole run; without a
// display they draw on Qt's offscreen platform.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // An error box would wait for a click that never comes.
    qputenv("DWORP_NO_DIALOGS", "1");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

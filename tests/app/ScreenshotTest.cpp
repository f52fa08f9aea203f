// Renders the main window with the demo data base open into the build folder, for people to look
// at; the test checks only that the picture was written and shows the window.

#include "AppTestSupport.h"
#include "ScreenshotFolder.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

namespace {

class Screenshot : public AppTest {};

TEST_F(Screenshot, MainWindowWithTheDemoDataBase) {
    InstallDemoFolder();
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start();
    ASSERT_TRUE(Db().IsOpen());
    main.resize(1100, 720);
    main.show();
    QCoreApplication::processEvents();

    const QString folderName = ScreenshotFolder();
    ASSERT_TRUE(QDir().mkpath(folderName));
    const QString file = folderName + QStringLiteral("/main.png");
    const QImage picture = main.grab().toImage();
    ASSERT_TRUE(picture.save(file));
    const QImage saved(file);
    EXPECT_EQ(saved.size(), main.size());
}

} // namespace

#pragma once
// Shared by the editor's widget tests: a data base of its own for each test, the number format
// fixed to "." and ",", and pictures written to the build's screenshot folder.
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QWidget>

#include <memory>

#include "DataBase.h"
#include "EntryIds.h"
#include "GuiTestSupport.h"
#include "ScreenshotFolder.h"
#include "Settingsstorage.h"

// Given the height, the frame shows every control it shows whole: inside the frame and at least
// as tall as the control needs at the fonts in use.
inline void ExpectShownWhole(QWidget& frame, int height) {
    frame.resize(frame.width() > 0 ? frame.width() : 320, height);
    if (frame.layout() != nullptr) frame.layout()->activate();
    for (QWidget* child : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisibleTo(&frame)) continue;
        SCOPED_TRACE(child->objectName().toStdString());
        EXPECT_TRUE(frame.rect().contains(child->geometry()));
        EXPECT_GE(child->height(), child->minimumSizeHint().height());
    }
}

class EditingGuiTest : public GuiTest {
protected:
    EditingGuiTest() {
        Settings::CSettingsStorage* settings = GetSettings();
        savedFormats_ = settings->FormatSettings;
        settings->FormatSettings.DecimalSeparator = u'.';
        settings->FormatSettings.ThousandSeparator = u',';
    }
    ~EditingGuiTest() override { GetSettings()->FormatSettings = savedFormats_; }

    uint64_t AddUser(const char16_t* name) {
        auto user = std::make_unique<tavix::TUser>();
        user->name = name;
        return db.AddEntry(user, tavix::NewEntryId());
    }

    // Renders the widget to <screenshots>/<name>.png and checks the file holds it.
    static void SaveScreenshot(QWidget& widget, const QString& name) {
        ExpectScreenshot(widget, name + QStringLiteral(".png"));
    }

    TDataBase db;

private:
    Settings::TFormatSettings savedFormats_;
};

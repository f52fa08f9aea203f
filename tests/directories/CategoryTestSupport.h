#pragma once
// What the category window tests share: a settings store over a fresh INI file, the category
// icons the build laid out, one data base holder with entries made in code, and clicks on rows.

#include "GuiTestSupport.h"
#include "InfraTestSupport.h"

#include "DataBase.h"
#include "DirectoryForms.h"
#include "EntryIds.h"
#include "ImageList.h"
#include "ScreenshotFolder.h"
#include "UnitFrameCategories.h"

#include <QDir>
#include <QTest>

#include <memory>
#include <string>

class CategoryTest : public GuiTest {
protected:
    CategoryTest() {
        CreateSettings(folder / "verodavo.ini");
        LoadCategoryIcons(icons24, QStringLiteral(VERODAVO_ICON_FOLDER), kCategoryIconCount);
        LoadCategoryIcons(icons32, QStringLiteral(VERODAVO_ICON_FOLDER), kCategoryIconCount);
        GetSettings()->CategoriesIcons24 = &icons24;
        GetSettings()->CategoriesIcons32 = &icons32;
        db = CreateDataBaseHolder();
    }
    ~CategoryTest() override {
        ReleaseDataBaseHolder();
        FreeSettings();
    }

    // An entry of a category kind; with `lockedByAdmin` it is the administrator's and read-only.
    std::uint64_t Add(const std::u16string& name, std::uint64_t parent, const std::u16string& comment = {},
                      bool lockedByAdmin = false) {
        auto category = std::make_unique<tavix::TCategory>();
        category->name = name;
        category->comment = comment;
        category->parentId = parent;
        category->SetAccess(lockedByAdmin ? 1 : 0, 0, 0);
        return db->AddEntry(category, tavix::NewEntryId());
    }

    const tavix::TCategory* Stored(std::uint64_t id) const {
        return dynamic_cast<const tavix::TCategory*>(db->FindEntry(id, tavix::kTableGeneral));
    }
    // Stored entries keep their texts in the store's text table.
    std::u16string NameOf(std::uint64_t id) const {
        if (Stored(id) == nullptr) return {};
        tavix::TCategory copy = *Stored(id);
        copy.GetStrings(*db);
        return copy.name;
    }
    std::uint64_t ParentOf(std::uint64_t id) const {
        return Stored(id) != nullptr ? Stored(id)->parentId : 0;
    }

    // From here on an ordinary user works, and the administrator's read-only entries bind him.
    void LogInAsUser() {
        db->currentUser = kUser;
        db->ClearSortOrderCache();
    }

    // Names of the shown rows, depth first, a child indented by a blank per level.
    static QStringList RowNames(const TFrameCategories& frame) {
        QStringList names;
        for (QTreeWidgetItemIterator it(frame.CategoriesTree); *it != nullptr; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent())
                ++depth;
            names << QString(depth, QLatin1Char(' ')) + (*it)->text(0);
        }
        return names;
    }

    static void ClickRow(TFrameCategories& frame, std::uint64_t id, Qt::KeyboardModifiers modifiers = {}) {
        TCategoryItem* item = frame.ItemOf(id);
        ASSERT_NE(item, nullptr) << id;
        frame.CategoriesTree->scrollToItem(item);
        const QPoint at = frame.CategoriesTree->visualItemRect(item).center();
        QTest::mouseClick(frame.CategoriesTree->viewport(), Qt::LeftButton, modifiers, at);
    }

    static void DoubleClickRow(TFrameCategories& frame, std::uint64_t id) {
        TCategoryItem* item = frame.ItemOf(id);
        ASSERT_NE(item, nullptr) << id;
        const QPoint at = frame.CategoriesTree->visualItemRect(item).center();
        QTest::mouseClick(frame.CategoriesTree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(frame.CategoriesTree->viewport(), Qt::LeftButton, {}, at);
    }

    static QString Screenshot(QWidget& widget, const QString& name) {
        const QString folderName = ScreenshotFolder();
        QDir().mkpath(folderName);
        const QString file = folderName + QLatin1Char('/') + name + QStringLiteral(".png");
        return widget.grab().toImage().save(file) ? file : QString();
    }

    static constexpr std::uint64_t kUser = 5000;
    TemporaryFolder folder;
    ImageList icons24{QSize(24, 24)};
    ImageList icons32{QSize(32, 32)};
    TDataBase* db = nullptr;
};

/*
 * Checks how menu captions get their keyboard letters, written with an ampersand before the letter
 * as Qt reads them. WithMnemonics marks a list of captions together, and MarkMnemonicsOnShow marks
 * the items of a menu each time it opens.
 */
#include "MenuMnemonics.h"

#include "GuiTestSupport.h"

#include <QAction>
#include <QMenu>

namespace {

std::vector<QString> Texts(std::initializer_list<const char*> captions) {
    std::vector<QString> texts;
    for (const char* caption : captions)
        texts.push_back(QString::fromUtf8(caption));
    return texts;
}

TEST(MenuMnemonics, EachCaptionGetsALetterOfItsOwn) {
    struct Case {
        const char* name;
        std::vector<QString> captions;
        std::vector<QString> marked;
    };
    // Captions are served in order, but a mark already present is reserved first. In the second
    // case Save takes S, so "Save as" moves on to the a of its next word; Password has no other
    // word and takes its second letter.
    const Case cases[] = {
        {"first letters", Texts({"New", "Open", "Save"}), Texts({"&New", "&Open", "&Save"})},
        {"a taken first letter goes to the next word", Texts({"Save", "Save as"}),
         Texts({"&Save", "Save &as"})},
        {"then any letter", Texts({"Print", "Password"}), Texts({"&Print", "P&assword"})},
        {"a caption's own mark is kept and reserved", Texts({"Undo", "E&xit", "Export"}),
         Texts({"&Undo", "E&xit", "&Export"})},
        {"a literal ampersand is no mark", Texts({"A&&B", "Apply"}), Texts({"&A&&B", "A&pply"})},
        {"not Latin", Texts({"Файл", "Фильтр"}), Texts({"&Файл", "Ф&ильтр"})},
        {"no free letter", Texts({"A", "A"}), Texts({"&A", "A"})},
        {"case does not matter", Texts({"add", "Add sub"}), Texts({"&add", "Add &sub"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithMnemonics(c.captions), c.marked);
    }
}

class MenuMnemonicsShown : public GuiTest {};

// The captions set while the menu opens (an Undo that names its step) are marked as well.
TEST_F(MenuMnemonicsShown, ItemsAreMarkedEachTimeTheMenuOpens) {
    QMenu menu;
    QAction* undo = menu.addAction(QString());
    menu.addSeparator();
    QAction* exit = menu.addAction(QStringLiteral("Exit"));
    QObject::connect(&menu, &QMenu::aboutToShow, &menu,
                     [undo] { undo->setText(QStringLiteral("Undo edit")); });
    // The handler above is connected first. Qt calls the slots of a signal in the order of
    // connection, and a caption must be set before it can be marked.
    MarkMnemonicsOnShow(menu);
    menu.popup(QPoint(0, 0));
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo edit"));
    EXPECT_EQ(exit->text(), QStringLiteral("&Exit"));
    menu.close();
    // On the second opening the handler sets the bare caption again, so the mark must be put back.
    menu.popup(QPoint(0, 0));
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo edit"));
    menu.close();
}

} // namespace

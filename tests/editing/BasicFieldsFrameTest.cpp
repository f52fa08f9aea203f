// The basic fields frame on a real data base: reading and writing transactions of every kind,
// the arithmetic while typing, the price toggle, and the description suggestions.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStyle>
#include <QTest>

#include <gmock/gmock.h>

#include "AmountEdit.h"
#include "EditorTestSupport.h"
#include "SuggestionThreads.h"
#include "TransactionBasicSettingsFrame.h"

namespace {

// Runs the frame against the data base of EditorTest. What the frame reports arrives at the
// receiver, which notes the message numbers; a test calls TakeMessages once to discard what its
// preparation caused and again to see what the step under test sent. Searches run on other
// threads, so tests that need suggestions wait for them explicitly.
class BasicFieldsFrameTest : public EditorTest {
protected:
    // Fixes the decimal point and the grouping comma, so that expected texts such as "8.50" do not
    // depend on the machine's settings.
    BasicFieldsFrameTest() { UseNumberMarks(u'.', u','); }
    // This body runs before the base class is destroyed, so the search threads have finished while
    // the things EditorTest holds still exist.
    ~BasicFieldsFrameTest() override { SuggestionThreads::WaitUntilIdle(); }

    // A frame set up as the editor sets it up, its messages recorded.
    std::unique_ptr<TTransactionBasicSettingsFrame> MakeFrame() {
        auto frame = std::make_unique<TTransactionBasicSettingsFrame>(nullptr, db);
        // The frame gets the receiver's handle. The receiver is a member of the fixture and the
        // frame a local of the test, so the receiver outlives it.
        frame->Initialize(receiver.Handle());
        return frame;
    }
    std::vector<unsigned> TakeMessages() {
        // Delivers what is still queued before the list is taken; the exchange leaves the list
        // empty, so the next call returns only later messages.
        QCoreApplication::processEvents();
        return std::exchange(messages, {});
    }
    static void Type(QLineEdit* field, const QString& text) {
        // With everything selected the first key replaces the old text. Real key strokes are
        // needed because setText does not count as editing by the user.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // The list opens only under a description that has the focus, in the active window.
    static void ShowWithDescriptionFocused(TTransactionBasicSettingsFrame& frame) {
        frame.show();
        frame.activateWindow();
        // A failed ASSERT returns from this helper only, which must therefore be void; the calling
        // test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        frame.Description()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(frame.Description()->hasFocus());
    }
    // Waits for the answer of the latest search, as the event loop delivers it.
    static bool WaitForMenu(TTransactionBasicSettingsFrame& frame) {
        // Gives up after 150 rounds of at least 20 ms, about three seconds. The order within a
        // round matters: the wait lets the frame start its search, then the threads finish, then
        // the answer is delivered.
        for (int i = 0; i < 150; ++i) {
            QTest::qWait(20);
            SuggestionThreads::WaitUntilIdle();
            QCoreApplication::processEvents();
            if (!frame.SuggestionMenu()->isEmpty()) return true;
        }
        return false;
    }

    // Declared before the receiver, whose callback writes to it: members are built in this order
    // and destroyed in reverse, so the list exists as long as the callback can run.
    std::vector<unsigned> messages;
    TMessageReceiver receiver{[this](unsigned message, std::int64_t, std::int64_t) {
        messages.push_back(message);
        return std::int64_t{0};
    }};
};

TEST_F(BasicFieldsFrameTest, ReadsAndWritesEveryKind) {
    auto frame = MakeFrame();
    struct Case {
        const char* name;
        tavix::TTransaction entry;
        int kind;
        QString account;
        QString amount;
    };
    // The total of 10 includes the tax of 1.5, so the amount field shows 8.50, and writing has to
    // add the tax again to arrive at 10.
    tavix::TTransaction taxed = Expense(kEditorToday, cash, 10, u"Lunch");
    taxed.tax = 1.5;
    // The accounts decide the kind: a source alone is an expense (0), a target alone an income
    // (1), both together a transfer (2).
    tavix::TTransaction income;
    income.targetAccount = bank;
    income.amountIn = 250;
    income.status = 2;
    tavix::TTransaction transfer;
    transfer.sourceAccount = cash;
    transfer.targetAccount = bank;
    transfer.amountOut = 80;
    transfer.amountIn = 80;
    const Case cases[] = {
        {"expense with tax opens with the price rows", taxed, 0, QStringLiteral("Withdraw from"),
         QStringLiteral("8.50")},
        {"income", income, 1, QStringLiteral("Target account"), QStringLiteral("250.00")},
        {"transfer", transfer, 2, QStringLiteral("Withdraw from"), QStringLiteral("80.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One frame serves all rows, so a value left over from the previous transaction, such as
        // the tax of the first, would show up in the next comparison.
        frame->ReadTransaction(c.entry);
        EXPECT_EQ(frame->Type(), c.kind);
        EXPECT_EQ(frame->AccountLabel()->text(), c.account);
        EXPECT_EQ(frame->AmountField()->text(), c.amount);
        // The frame is never shown in this test, so isVisible would be false throughout;
        // isVisibleTo tells whether the list would appear together with the frame.
        EXPECT_EQ(frame->TargetAccountList()->isVisibleTo(frame.get()), c.kind == 2);
        tavix::TTransaction written;
        frame->WriteTransaction(written);
        EXPECT_EQ(written.sourceAccount, c.entry.sourceAccount);
        EXPECT_EQ(written.targetAccount, c.entry.targetAccount);
        EXPECT_DOUBLE_EQ(written.amountOut, c.entry.amountOut);
        EXPECT_DOUBLE_EQ(written.amountIn, c.entry.amountIn);
        EXPECT_DOUBLE_EQ(written.tax, c.entry.tax);
        EXPECT_EQ(written.status, c.entry.status);
        EXPECT_EQ(written.description, c.entry.description);
    }
    // The frame still holds the transfer, the last row, and the price rows opened by the taxed
    // expense have stayed open. Quantity and price now serve as rate and amount.
    EXPECT_TRUE(frame->PriceVisible());
    EXPECT_EQ(frame->QuantityLabel()->text(), QStringLiteral("Exchange rate"));
    EXPECT_EQ(frame->PriceLabel()->text(), QStringLiteral("Amount"));
    EXPECT_FALSE(frame->QuantityField()->isEnabled()) << "one currency: the rate stays 1";
    EXPECT_EQ(frame->QuantityField()->text(), QStringLiteral("1"));
}

TEST_F(BasicFieldsFrameTest, TypingRecomputesTheLeastRecentlyEditedField) {
    // The expense read below has no tax that would open the price rows, so the setting asks for
    // them before the frame is made.
    GetSettings()->WriteInteger("Transaction", "PriceVisible", 1);
    auto frame = MakeFrame();
    frame->ReadTransaction(Expense(kEditorToday, cash, 0, u""));
    EXPECT_EQ(frame->EditOrder(), (std::vector<int>{2, 0, 1}));
    // Amount is price times quantity. With quantity 1 the price 4 gives 4.00, and quantity 3 then
    // gives 12.00, as the amount is the field not typed into. Once 15 is typed as the amount, the
    // price is the oldest entry and becomes 15 / 3 = 5.00.
    Type(frame->PriceField(), QStringLiteral("4"));
    EXPECT_EQ(frame->AmountField()->text(), QStringLiteral("4.00"));
    Type(frame->QuantityField(), QStringLiteral("3"));
    EXPECT_EQ(frame->AmountField()->text(), QStringLiteral("12.00"));
    Type(frame->AmountField(), QStringLiteral("15"));
    EXPECT_EQ(frame->PriceField()->text(), QStringLiteral("5.00"));
    const std::vector<unsigned> posted = TakeMessages();
    EXPECT_NE(std::find(posted.begin(), posted.end(), FrameMessage::AmountChanged), posted.end());

    // The currency frame hands an amount back: no amount-changed message for it.
    frame->TaxField()->setText(QStringLiteral("5"));
    // Discards what setting the tax may have sent, so that the check below sees only the effect of
    // SetAmount.
    TakeMessages();
    // SetAmount takes the total; with the price rows open the field shows it less the tax, 50 - 5
    // = 45.00.
    frame->SetAmount(50);
    EXPECT_EQ(frame->AmountField()->text(), QStringLiteral("45.00"));
    const std::vector<unsigned> afterSet = TakeMessages();
    EXPECT_EQ(std::find(afterSet.begin(), afterSet.end(), FrameMessage::AmountChanged), afterSet.end());
}

TEST_F(BasicFieldsFrameTest, PriceToggleSwitchesBetweenNetAmountAndTotal) {
    auto frame = MakeFrame();
    // A total of 10 with 2 of tax in it: the field shows 8.00 while the price rows are open and
    // 10.00 once they are closed.
    tavix::TTransaction taxed = Expense(kEditorToday, cash, 10, u"");
    taxed.tax = 2;
    frame->ReadTransaction(taxed);
    EXPECT_EQ(frame->AmountField()->text(), QStringLiteral("8.00"));
    TakeMessages();
    frame->TogglePrice();
    EXPECT_FALSE(frame->PriceVisible());
    EXPECT_EQ(frame->AmountField()->text(), QStringLiteral("10.00"));
    // The default of -1 tells a stored 0 from a setting that was never written.
    EXPECT_EQ(GetSettings()->ReadInteger("Transaction", "PriceVisible", -1), 0);
    const std::vector<unsigned> posted = TakeMessages();
    EXPECT_NE(std::find(posted.begin(), posted.end(), FrameMessage::AmountChanged), posted.end());
    frame->TogglePrice();
    EXPECT_EQ(frame->AmountField()->text(), QStringLiteral("8.00"));
}

TEST_F(BasicFieldsFrameTest, HiddenAccountKeepsItsIdButNotItsName) {
    const std::uint64_t secret = AddAccount(u"Bob's secret", 0, {.hidden = 1, .owner = bob});
    db->currentUser = bob == 0 ? 1 : 0; // the administrator sees it; another user must not
    auto other = std::make_unique<tavix::TUser>();
    other->name = u"Ann";
    const std::uint64_t ann = db->AddEntry(other, tavix::NewEntryId());
    // Ann is neither the administrator nor the owner of the account, so it is hidden from her.
    db->currentUser = ann;
    auto frame = MakeFrame();
    frame->ReadTransaction(Expense(kEditorToday, secret, 5, u""));
    // Only the text is blank; the frame still knows the id, so opening another user's entry does
    // not detach it from its account.
    EXPECT_EQ(frame->GetAccount(), secret);
    EXPECT_EQ(frame->AccountList()->currentText(), QString());
    db->currentUser = 0;
}

// The opened account list draws each account's icon, its name and its balance in grey at the right;
// an account hidden from the user shows neither icon nor balance. The status list has one icon per
// status.
TEST_F(BasicFieldsFrameTest, AccountListsDrawIconsAndBalancesAndStatusesHaveIcons) {
    auto savings = std::make_unique<tavix::TAccount>();
    savings->name = u"Savings";
    savings->icon = 2;
    savings->initialBalance = 250;
    const std::uint64_t saved = db->AddEntry(savings, tavix::NewEntryId());
    auto secret = std::make_unique<tavix::TAccount>();
    secret->name = u"Bob's secret";
    // Both accounts have the same icon and a balance other than zero, so an empty row in the list
    // can only come from the account being hidden.
    secret->icon = 2;
    secret->initialBalance = 99;
    secret->SetAccess(0, 1, bob);
    const std::uint64_t hidden = db->AddEntry(secret, tavix::NewEntryId());
    auto other = std::make_unique<tavix::TUser>();
    other->name = u"Ann";
    const std::uint64_t ann = db->AddEntry(other, tavix::NewEntryId());
    db->currentUser = ann;
    auto frame = MakeFrame();
    frame->ReadTransaction(Expense(kEditorToday, hidden, 5, u""));
    frame->show();
    QComboBox* list = frame->AccountList();
    EXPECT_EQ(frame->GetAccount(), hidden);
    // The hidden account's row has no text to search for, so its number is taken while it is the
    // current one.
    const int hiddenRow = list->currentIndex();
    // The row's text continues with the balance after the name, so only its beginning can be
    // matched.
    list->setCurrentIndex(list->findText(QStringLiteral("Savings"), Qt::MatchStartsWith));
    EXPECT_EQ(frame->GetAccount(), saved);
    const int savedRow = list->currentIndex();
    ASSERT_GE(hiddenRow, 0);
    ASSERT_GE(savedRow, 0);

    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    const QImage drawn = view->viewport()->grab().toImage();
    const QImage icon = icons.Pixmap(2).toImage();
    const struct {
        const char* name;
        int row;
        bool withIcon;
        bool withBalance;
    } cases[] = {
        {"an account the user sees", savedRow, true, true},
        {"an account hidden from the user", hiddenRow, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect item = view->visualRect(list->model()->index(c.row, 0));
        // Repeats the geometry with which the list paints: the icon is centred in the row, one
        // pixel lower, and starts 3 pixels from the left. In a row 20 high an icon of 16 begins
        // (20 - 16) / 2 + 1 = 3 below the top. If the painting changes, these offsets must follow.
        const int iconTop = item.top() + (item.height() - icon.height()) / 2 + 1;
        const QRgb middle = drawn.pixel(item.left() + 3 + icon.width() / 2, iconTop + icon.height() / 2);
        EXPECT_EQ(middle == icon.pixel(icon.width() / 2, icon.height() / 2), c.withIcon);
        // The balance is the only text in the right third; it is grey, never the name's black.
        int darkest = 255;
        // Searches the right third for its darkest pixel; in a row 300 wide that starts 200 from
        // the left. The outermost lines are left out, so that a border does not count as text.
        for (int x = item.left() + item.width() * 2 / 3; x < item.right(); ++x) {
            for (int y = item.top() + 1; y < item.bottom(); ++y)
                darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
        }
        // The limits leave room for smoothed letters and a tinted row: grey text has its darkest
        // pixel between 64 and 176, while an empty row stays above 224.
        if (c.withBalance) {
            EXPECT_GT(darkest, 0x40) << "grey, not black";
            EXPECT_LT(darkest, 0xB0) << "some text is there";
        } else {
            EXPECT_GT(darkest, 0xE0) << "nothing drawn on the stripe";
        }
    }
    list->hidePopup();
    // The items' own data is checked apart from the pixels, since the opened list could be painted
    // correctly without it.
    EXPECT_FALSE(list->itemIcon(savedRow).isNull()) << "the closed list shows the icon too";
    EXPECT_TRUE(list->itemIcon(hiddenRow).isNull());
    EXPECT_EQ(list->itemText(hiddenRow), QString());

    QComboBox* status = frame->StatusList();
    ASSERT_EQ(status->count(), 3);
    QSet<QByteArray> distinct;
    for (int row = 0; row < status->count(); ++row) {
        ASSERT_FALSE(status->itemIcon(row).isNull()) << row;
        const QImage picture = status->itemIcon(row).pixmap(16, 16).toImage();
        // The byte array copies the pixels, so the set does not refer to the picture, which is
        // gone after this round.
        distinct.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                                   static_cast<int>(picture.sizeInBytes())));
    }
    EXPECT_EQ(distinct.size(), 3) << "each status its own picture";
    db->currentUser = 0;
}

// The suggestion menu opens while the user types; the next letter closes it, lands in the
// description and starts the search for the longer text.
TEST_F(BasicFieldsFrameTest, ALetterTypedWhileTheMenuIsOpenGoesOnIntoTheDescription) {
    // Both texts begin with "mar", but only "Market lunch" still matches once "k" follows, so the
    // second search must give a different list.
    EXPECT_NE(db->AddTransaction(Expense(kEditorToday - 3, cash, 12.5, u"Market lunch")), 0u);
    EXPECT_NE(db->AddTransaction(Expense(kEditorToday - 2, cash, 4, u"Mars bar")), 0u);
    auto frame = MakeFrame();
    frame->ReadTransaction(Expense(kEditorToday, cash, 0, u""));
    ShowWithDescriptionFocused(*frame);
    SuggestionThreads::WaitUntilIdle();
    QTest::keyClicks(frame->Description(), QStringLiteral("mar"));
    ASSERT_TRUE(WaitForMenu(*frame));
    QMenu* menu = frame->SuggestionMenu();
    ASSERT_TRUE(menu->isVisible());
    // The menu object is used again for each answer. The loop below therefore waits for a higher
    // request number as well as for a visible menu.
    const int before = frame->RequestNumber();

    // The key goes to the menu, because an open popup receives the keyboard input instead of the
    // field behind it.
    QTest::keyClick(menu, Qt::Key_K);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(frame->Description()->text(), QStringLiteral("mark"));
    for (int i = 0; i < 150 && !(frame->RequestNumber() > before && menu->isVisible()); ++i) {
        QTest::qWait(20);
        SuggestionThreads::WaitUntilIdle();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(menu->isVisible()) << "the longer text is searched and shown";
    QStringList lines;
    for (QAction* action : menu->actions())
        lines << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_TRUE(lines.contains(QStringLiteral("Market lunch")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Mars bar")));

    // Keys the menu itself acts on stay with it.
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(frame->Description()->text(), QStringLiteral("mark"));
    menu->close();
}

TEST_F(BasicFieldsFrameTest, TypedDescriptionOffersPastTransactionsAndNames) {
    const std::uint64_t lunch = db->AddTransaction(Expense(kEditorToday - 3, cash, 12.5, u"Market lunch"));
    auto frame = MakeFrame();
    frame->ReadTransaction(Expense(kEditorToday, cash, 0, u""));
    ShowWithDescriptionFocused(*frame);
    // The exact comparison after the first choice relies on this: from here on neither typing the
    // description nor an outdated answer may send a message.
    TakeMessages();
    QTest::keyClicks(frame->Description(), QStringLiteral("mar"));
    ASSERT_TRUE(WaitForMenu(*frame));
    QStringList lines;
    for (QAction* action : frame->SuggestionMenu()->actions())
        lines << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The past transaction comes first, then a separator, a caption with the kind of name, and the
    // matching name. The indexes 0 and 3 triggered below depend on this order.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Market lunch"), QStringLiteral("-"),
                                  QStringLiteral("Payee"), QStringLiteral("Market")}));
    EXPECT_EQ(frame->RequestNumber(), 1) << "the three letters made one request";

    // An answer to an older request leaves the menu alone.
    frame->ShowSuggestions(frame->RequestNumber() - 1, {});
    EXPECT_EQ(frame->SuggestionMenu()->actions().size(), 4);

    frame->SuggestionMenu()->actions()[0]->trigger();
    EXPECT_EQ(frame->ChosenSuggestionId(), lunch);
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{FrameMessage::QuickExpenseChosen});
    frame->SuggestionMenu()->actions()[3]->trigger();
    EXPECT_EQ(frame->ChosenSuggestionId(), market);
    EXPECT_TRUE(frame->Description()->text().isEmpty()) << "choosing a name empties the description";
    // Only the last message is compared here, as choosing a name changes the description too.
    const std::vector<unsigned> posted = TakeMessages();
    EXPECT_EQ(posted.back(), FrameMessage::QuickReferenceChosen);
    frame->SuggestionMenu()->close();
}

TEST_F(BasicFieldsFrameTest, LongResultsStopAfterTwentyOneLines) {
    for (int i = 0; i < 30; ++i) {
        // Two letters keep the thirty texts different: 0 gives "Shop aa", 25 "Shop za", 26 "Shop
        // ab" and 29 "Shop db".
        std::u16string text = u"Shop ";
        text += static_cast<char16_t>(u'a' + i % 26);
        text += static_cast<char16_t>(u'a' + i / 26);
        EXPECT_NE(db->AddTransaction(Expense(kEditorToday, cash, 1, text.c_str())), 0u);
    }
    auto frame = MakeFrame();
    frame->ReadTransaction(Expense(kEditorToday, cash, 0, u""));
    ShowWithDescriptionFocused(*frame);
    SuggestionThreads::WaitUntilIdle(); // a request made before the load has finished gets no answer
    // The frame acts on the release of the key, so no press is sent; with an empty description it
    // asks for everything.
    QTest::keyRelease(frame->Description(), Qt::Key_Down); // the whole list
    ASSERT_TRUE(WaitForMenu(*frame));
    QList<QAction*> actions = frame->SuggestionMenu()->actions();
    // Twenty-one results and the "..." line that asks for the rest.
    ASSERT_EQ(actions.size(), 22);
    EXPECT_EQ(actions.last()->text(), QStringLiteral("..."));
    actions.last()->trigger();
    // WaitForMenu would return at once here, since the menu still holds the shortened list; the
    // loop waits for the full number instead.
    for (int i = 0; i < 150 && frame->SuggestionMenu()->actions().size() != 30; ++i) {
        QTest::qWait(20);
        SuggestionThreads::WaitUntilIdle();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(frame->SuggestionMenu()->actions().size(), 30) << "the \"...\" request shows every line";
    frame->SuggestionMenu()->close();
}

// Each suggestion line shows its icon from the category icon list: a past description its
// category's icon, a name the named entry's icon, a caption the first icon. Texts are shown as
// typed: an "&" is no mnemonic, so the letter after it still goes on into the description.
TEST_F(BasicFieldsFrameTest, SuggestionLinesShowTheirIconsAndTheirTextsLiterally) {
    // Stores "Salt&Pepper" under two categories and "Salt\tmill" under none. The typed zero is
    // needed because the elements of the list must share one type.
    for (const std::uint64_t category : {food, groceries, std::uint64_t{0}}) {
        tavix::TTransaction past =
            Expense(kEditorToday - 2, cash, 3, category == 0 ? u"Salt\tmill" : u"Salt&Pepper");
        past.category = category;
        EXPECT_NE(db->AddTransaction(past), 0u);
    }
    AddCategory(tavix::kRootPayees, u"Salty & Sons", 2);
    // The icon numbers expected below run from 0 to 2, so the list must hold exactly these three
    // pictures.
    ASSERT_EQ(icons.Count(), 3);

    auto frame = MakeFrame();
    frame->ReadTransaction(Expense(kEditorToday, cash, 0, u""));
    ShowWithDescriptionFocused(*frame);
    SuggestionThreads::WaitUntilIdle();
    TakeMessages();
    QTest::keyClicks(frame->Description(), QStringLiteral("salt"));
    ASSERT_TRUE(WaitForMenu(*frame));
    QMenu* menu = frame->SuggestionMenu();
    ASSERT_TRUE(menu->isVisible());

    // Which picture of the list an item shows, found by comparing what is drawn; -1 for none.
    const auto shownIcon = [this](const QAction& action) {
        // -1 means no icon, while -2 at the end means an icon that is not in the list, so the two
        // failures can be told apart in the output.
        if (action.icon().isNull()) return -1;
        // Both pictures are brought to the same format first, because images of different formats
        // do not compare equal.
        const QImage shown =
            action.icon().pixmap(icons.Size()).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int index = 0; index < icons.Count(); ++index)
            if (icons.Pixmap(index).toImage().convertToFormat(QImage::Format_ARGB32) == shown) return index;
        return -2;
    };
    // Each line becomes its text and icon number. A doubled "&" is how a menu shows a single one,
    // and a tab moves what follows to the right-hand column; that is why the tab inside
    // "Salt\tmill" has to become a blank.
    std::vector<std::string> lines;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            lines.push_back(
                QStringLiteral("%1 @%2").arg(action->text()).arg(shownIcon(*action)).toStdString());
    // The text met under two categories names each at the right; the one without names none.
    EXPECT_THAT(lines, ::testing::UnorderedElementsAre("Salt&&Pepper\tFood @1", "Salt&&Pepper\tGroceries @2",
                                                       "Salt mill @0", "Payee @0", "Salty && Sons @2"));
    EXPECT_EQ(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), icons.Height())
        << "the icons are drawn at the size of their list";

    // With a single "&" in the menu text, P would be the shortcut of "Salt&Pepper" and choose that
    // line instead of reaching the description.
    QTest::keyClick(menu, Qt::Key_P);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(frame->Description()->text(), QStringLiteral("saltp"));
    EXPECT_TRUE(TakeMessages().empty()) << "no suggestion was chosen by the letter";
}

} // namespace

// The rate of a transfer between currencies is never negative: "-" typed into it is refused, not
// taken to the calculator. The same field holds the quantity of an expense, where it still
// subtracts.
TEST_F(BasicFieldsFrameTest, TheRateOfATransferRefusesAMinus) {
    const auto addCurrency = [this](const char16_t* name) {
        auto currency = std::make_unique<tavix::TCurrency>();
        currency->name = name;
        currency->shown = 1;
        currency->decimals = 2;
        return db->AddEntry(currency, tavix::NewEntryId());
    };
    const std::uint64_t euro = addCurrency(u"Euro");
    const std::uint64_t dollar = addCurrency(u"US dollar");
    // The rate fits the amounts of the transfer: 80 * 1.25 = 100.
    ASSERT_TRUE(db->SetExRate(euro, dollar, 1.25));
    tavix::TTransaction transfer;
    transfer.sourceAccount = AddAccount(u"Euro account", euro);
    transfer.targetAccount = AddAccount(u"Dollar account", dollar);
    transfer.amountOut = 80;
    transfer.amountIn = 100;
    auto frame = MakeFrame();
    frame->ReadTransaction(transfer);
    ASSERT_EQ(frame->QuantityLabel()->text(), QStringLiteral("Exchange rate"));
    // With two different currencies the rate can be edited, unlike in a transfer within one
    // currency, where it is locked at 1.
    ASSERT_TRUE(frame->QuantityField()->isEnabled());
    TTestResponder dialogs(FailTheTest());
    // At 0 a minus would be a sign, at 2 it would open the calculator; both have to be refused.
    for (const int caret : {0, 2}) {
        frame->QuantityField()->setText(QStringLiteral("1.25"));
        frame->QuantityField()->setCursorPosition(caret);
        QTest::keyClick(frame->QuantityField(), Qt::Key_Minus);
        EXPECT_EQ(frame->QuantityField()->text(), QStringLiteral("1.25")) << caret;
    }
    dialogs.VerifyAllAnswered();

    // The same frame now shows an expense, so the refusal set for the rate must be lifted again.
    frame->ReadTransaction(Expense(kEditorToday, cash, 12, u""));
    frame->QuantityField()->setText(QStringLiteral("3"));
    frame->QuantityField()->setCursorPosition(1);
    // The expectation has to stand before the key is sent: the calculator is modal, so keyClick
    // does not return until this handler has closed it.
    dialogs.ExpectModal(QStringLiteral("TFormCalculator"), [](QDialog& form) { form.reject(); });
    QTest::keyClick(frame->QuantityField(), Qt::Key_Minus);
    dialogs.VerifyAllAnswered();
}

// The account list shows the cleared balance, the one the account tree and the Overview show: an
// entry not yet cleared by the bank does not count in it.
TEST_F(BasicFieldsFrameTest, AccountListShowsTheClearedBalance) {
    auto savings = std::make_unique<tavix::TAccount>();
    savings->name = u"Savings";
    savings->initialBalance = 250;
    const std::uint64_t saved = db->AddEntry(savings, tavix::NewEntryId());
    // Two entries of 40 that differ only in status. The cleared one alone leaves 250 - 40 = 210;
    // counting both would give 170.
    for (const auto status : {tavix::kTransactionCleared, tavix::kTransactionUncleared}) {
        auto spent = std::make_unique<tavix::TTransaction>(Expense(kEditorToday - 1, saved, 40, u"Shop"));
        spent->status = status;
        ASSERT_NE(db->AddEntry(spent, tavix::NewEntryId()), 0u);
    }
    auto frame = MakeFrame();
    // This expense of 5 is only read into the frame and never stored, so it does not lower the
    // balance shown.
    frame->ReadTransaction(Expense(kEditorToday, saved, 5, u""));
    const QString shown = frame->AccountList()->currentText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Savings"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("210"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("170"))) << shown.toStdString();
}

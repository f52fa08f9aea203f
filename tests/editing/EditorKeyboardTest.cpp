// The transaction editor used from the keyboard alone, with its real frames: Enter stores, Escape
// cancels, Tab walks every field in reading order; what cannot be stored is refused with a
// message; the window keeps its size from one opening to the next and widens for the panel group.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include "AmountEdit.h"
#include "BuiltInCurrencies.h"
#include "CollapsiblePanel.h"
#include "EditorTestSupport.h"
#include "ScreenshotFolder.h"
#include "SuggestionThreads.h"
#include "TransactionBasicSettingsFrame.h"
#include "TransactionFrames.h"
#include "UnitTransaction.h"

namespace {

using Script = std::function<void(TFormTransaction&, TTransactionBasicSettingsFrame&)>;

class EditorKeyboardTest : public EditorTest {
protected:
    EditorKeyboardTest() {
        UseNumberMarks(u'.', u',');
        InstallTransactionFrames();
    }
    ~EditorKeyboardTest() override {
        SetTransactionFormFramesMaker(nullptr);
        SuggestionThreads::WaitUntilIdle();
    }

    // Runs the script on the shown, active editor. A script that leaves the editor open has it
    // cancelled, so a fault fails the test instead of hanging it.
    static TTestResponder::FormScript Drive(Script script) {
        return [script](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            QCoreApplication::processEvents();
            script(form, static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields()));
            QCoreApplication::processEvents();
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (form.isVisible()) form.reject();
        };
    }

    std::uint64_t RunNew(Script script, double amount = -12.5, QWidget* owner = nullptr) {
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), Drive(std::move(script)));
        TFormTransaction form(owner);
        return form.ExecuteNew(false, true, amount, 0, DateTimeOf(kEditorToday), cash);
    }

    // The object names of the widgets that Tab (or Shift+Tab) visits from the description until it
    // comes back there.
    static std::vector<std::string> TabWalk(TFormTransaction& form, TTransactionBasicSettingsFrame& basic,
                                            bool backwards) {
        basic.Description()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        std::vector<std::string> visited;
        for (int step = 0; step < 60; ++step) {
            QWidget* focused = QApplication::focusWidget();
            if (focused == nullptr) break;
            QTest::keyClick(focused, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            focused = QApplication::focusWidget();
            if (focused == nullptr || focused == basic.Description()) break;
            visited.push_back(focused->objectName().toStdString());
        }
        EXPECT_EQ(form.focusWidget(), basic.Description()) << "the walk comes round to the description";
        return visited;
    }

    static void SaveShot(QWidget& window, const QString& name) {
        const QString folderName = ScreenshotFolder();
        ASSERT_TRUE(QDir().mkpath(folderName));
        ASSERT_TRUE(
            window.grab().toImage().save(folderName + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

TEST_F(EditorKeyboardTest, EnterStoresFromEverySingleLineFieldAndEscapeCancels) {
    struct Case {
        const char* name;
        std::function<QWidget*(TFormTransaction&, TTransactionBasicSettingsFrame&)> field;
        Qt::Key key;
        bool stored;
    };
    const Case cases[] = {
        {"description", [](auto&, auto& basic) { return basic.Description(); }, Qt::Key_Return, true},
        {"date", [](auto&, auto& basic) { return basic.DateField(); }, Qt::Key_Enter, true},
        {"account", [](auto&, auto& basic) { return basic.AccountList(); }, Qt::Key_Return, true},
        {"amount", [](auto&, auto& basic) { return basic.AmountField(); }, Qt::Key_Return, true},
        {"tax", [](auto&, auto& basic) { return basic.TaxField(); }, Qt::Key_Return, true},
        {"status", [](auto&, auto& basic) { return basic.StatusList(); }, Qt::Key_Enter, true},
        {"custom text", [](auto& form, auto&) { return form.Custom1Edit(); }, Qt::Key_Return, true},
        {"escape in the amount", [](auto&, auto& basic) { return basic.AmountField(); }, Qt::Key_Escape,
         false},
        {"escape in the comment", [](auto&, auto& basic) { return basic.Comment(); }, Qt::Key_Escape, false},
    };
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool menuOpened = false;
        const std::uint64_t id = RunNew([&](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
            // Every button has had the focus once: none of them may keep the default for itself.
            TabWalk(form, basic, false);
            form.Panel(TFormTransaction::TagExtraFields)->SetCollapsed(false);
            QWidget* field = c.field(form, basic);
            field->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
            ASSERT_TRUE(field->hasFocus());
            QTest::keyClick(field, c.key);
            QCoreApplication::processEvents();
            menuOpened = QApplication::activePopupWidget() != nullptr;
        });
        EXPECT_FALSE(menuOpened) << "no menu opens on Enter";
        EXPECT_EQ(id != 0, c.stored);
        if (id != 0) {
            EXPECT_DOUBLE_EQ(StoredTransaction(id).amountOut, 12.5);
        }
    }
}

// Escape, or a click on Cancel, while a date is half typed cancels the editor at once: the typed
// figures, a date or not, are dropped without the message that leaving the field with them would
// bring.
TEST_F(EditorKeyboardTest, EscapeOrCancelLeavesWhileADateIsHalfTyped) {
    GetSettings()->FormatSettings.ShortDatePattern = u"dd.MM.yyyy";
    for (const bool click : {false, true})
        for (const char* typed : {"31.2", "14.3.", "12.50"}) {
            SCOPED_TRACE(std::string(click ? "Cancel clicked after " : "Escape after ") + typed);
            bool closed = false;
            const std::uint64_t id =
                RunNew([&](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
                    basic.DateField()->setFocus(Qt::OtherFocusReason);
                    QCoreApplication::processEvents();
                    QTest::keyClicks(basic.DateField(), QString::fromLatin1(typed));
                    if (click)
                        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtCancel")),
                                          Qt::LeftButton);
                    else
                        QTest::keyClick(basic.DateField(), Qt::Key_Escape);
                    QCoreApplication::processEvents();
                    closed = !form.isVisible();
                });
            EXPECT_TRUE(closed) << "one Escape or click closes the editor";
            EXPECT_EQ(id, 0u);
        }
}

TEST_F(EditorKeyboardTest, EnterStoresACopyFromItsAmount) {
    const std::uint64_t source = db->AddTransaction(Expense(kEditorToday - 4, cash, 7.25, u"Weekend trip"));
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                        Drive([](TFormTransaction&, TTransactionBasicSettingsFrame& basic) {
                            ASSERT_TRUE(basic.AmountField()->hasFocus()) << "a copy opens on its amount";
                            QTest::keyClick(basic.AmountField(), Qt::Key_Return);
                        }));
    TFormTransaction form;
    const std::uint64_t id =
        form.ExecuteCopy({.scheduled = false, .sourceId = source, .date = DateTimeOf(kEditorToday)});
    ASSERT_NE(id, 0u);
    EXPECT_NE(id, source);
    EXPECT_EQ(StoredTransaction(id).description, u"Weekend trip");
}

TEST_F(EditorKeyboardTest, ATypistEntersDescriptionDateAndAmountInOneRun) {
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 0);
    GetSettings()->FormatSettings.ShortDatePattern = u"dd.MM.yyyy";
    const std::uint64_t id = RunNew([](TFormTransaction& form, TTransactionBasicSettingsFrame&) {
        // Every key goes to whatever has the keyboard at that moment, as a typist's keys do.
        const auto type = [](const QString& keys) {
            QTest::keyClicks(QApplication::focusWidget(), keys);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        };
        type(QStringLiteral("Bus ticket"));
        type(QStringLiteral("14.3."));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // past the account
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1,234.56"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_NE(id, 0u);
    const tavix::TTransaction stored = StoredTransaction(id);
    EXPECT_EQ(stored.description, u"Bus ticket");
    EXPECT_EQ(stored.date.count, kEditorToday - 1);
    EXPECT_DOUBLE_EQ(stored.amountOut, 1234.56);
}

TEST_F(EditorKeyboardTest, TabWalksEveryFieldInReadingOrderBothWays) {
    struct Case {
        const char* name;
        bool panels;
        std::vector<std::string> forwards;
    };
    // The open Categorize panel shows its add-tag button; the remove button waits for a tag.
    const Case cases[] = {
        {"basic fields only",
         false,
         {"EdDate", "CBAccount", "EdAmount", "EdTax", "CBStatus", "EdComment", "BtAccess", "BtOk",
          "BtCancel"}},
        {"with the panel group",
         true,
         {"EdDate",
          "CBAccount",
          "EdAmount",
          "EdTax",
          "CBStatus",
          "EdComment",
          "CategoryPanelHeader",
          "BtCategory",
          "BtFamily",
          "BtPayee",
          "BtProject",
          "BtAddTag",
          "ExtraFieldsPanelHeader",
          "FilesPanelHeader",
          "SchedulePanelHeader",
          "CurrencyPanelHeader",
          "LoanPanelHeader",
          "BtAccess",
          "BtOk",
          "BtCancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetSettings()->WriteInteger("Transaction", "RightPanelVisible", c.panels ? 1 : 0);
        RunNew([&c](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
            EXPECT_EQ(TabWalk(form, basic, false), c.forwards);
            std::vector<std::string> backwards = c.forwards;
            std::reverse(backwards.begin(), backwards.end());
            EXPECT_EQ(TabWalk(form, basic, true), backwards);
        });
    }
}

// The tool bar's choices are no Tab stops: each has a shortcut, named in its hint.
TEST_F(EditorKeyboardTest, TheToolBarsChoicesHaveShortcutsNamedInTheirHints) {
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 0);
    const std::uint64_t id = RunNew([](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
        struct Case {
            const char* button;
            Qt::Key key;
            const char* hint;
        };
        const Case cases[] = {
            {"BtIncome", Qt::Key_I, "Income (Alt+I)"},
            {"BtTransfer", Qt::Key_T, "Transfer (Alt+T)"},
            {"BtExpense", Qt::Key_E, "Expense (Alt+E)"},
            {"BtExSettings", Qt::Key_A, "Advanced settings (Alt+A)"},
            {"BtFillForm", Qt::Key_H, "History (Alt+H)"},
        };
        basic.Description()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(basic.Description(), QStringLiteral("Gift"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            QAction* action = form.findChild<QAction*>(QString::fromLatin1(c.button));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->toolTip(), QString::fromLatin1(c.hint));
        }
        QTest::keyClick(form.windowHandle(), Qt::Key_I, Qt::AltModifier);
        EXPECT_EQ(basic.Type(), 1);
        QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(form.RightPanelVisible());
        QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::AltModifier);
        EXPECT_FALSE(form.RightPanelVisible());
        EXPECT_TRUE(basic.Description()->hasFocus()) << "the typing goes on where it was";
        QTest::keyClick(basic.Description(), Qt::Key_Return);
    });
    ASSERT_NE(id, 0u);
    EXPECT_DOUBLE_EQ(StoredTransaction(id).amountIn, 12.5) << "stored as income";
}

TEST_F(EditorKeyboardTest, CtrlTabTypesATabInTheComment) {
    RunNew([](TFormTransaction&, TTransactionBasicSettingsFrame& basic) {
        basic.Comment()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(basic.Comment(), QStringLiteral("a"));
        QTest::keyClick(basic.Comment(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClicks(basic.Comment(), QStringLiteral("b"));
        EXPECT_EQ(basic.Comment()->toPlainText(), QStringLiteral("a\tb"));
        EXPECT_TRUE(basic.Comment()->hasFocus());
        QTest::keyClick(basic.Comment(), Qt::Key_Tab);
        EXPECT_EQ(basic.Comment()->toPlainText(), QStringLiteral("a\tb")) << "a plain Tab moves on";
        EXPECT_FALSE(basic.Comment()->hasFocus());
    });
}

TEST_F(EditorKeyboardTest, AnUnreadableAmountIsMarkedAndRefused) {
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                        Drive([&dialogs](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
                            TAmountEdit* amount = basic.AmountField();
                            amount->setFocus(Qt::OtherFocusReason);
                            amount->selectAll();
                            QTest::keyClicks(amount, QStringLiteral("abc"));
                            EXPECT_TRUE(amount->property("unreadable").toBool());
                            dialogs.ExpectMessage(QStringLiteral("not a number"), MessageButton::Ok);
                            QTest::keyClick(amount, Qt::Key_Return);
                            EXPECT_TRUE(form.isVisible()) << "OK refused the entry";
                            EXPECT_TRUE(amount->hasFocus());
                            amount->selectAll();
                            QTest::keyClicks(amount, QStringLiteral("3.5"));
                            EXPECT_FALSE(amount->property("unreadable").toBool());
                            QTest::keyClick(amount, Qt::Key_Return);
                        }));
    TFormTransaction form;
    const std::uint64_t id = form.ExecuteNew(false, true, 0, 0, DateTimeOf(kEditorToday), cash);
    ASSERT_NE(id, 0u);
    EXPECT_DOUBLE_EQ(StoredTransaction(id).amountOut, 3.5);
}

// The amount in another currency and its rate are read like the amount: under a decimal comma a
// rate typed with a point is no number, and OK must not convert at the rate 1 it would read as.
// The panel opens on the marked field; corrected, the entry stores the converted amount.
TEST_F(EditorKeyboardTest, AnUnreadableFigureInTheCurrencyPanelIsRefused) {
    struct Case {
        const char* name;
        const char* field; // the one typed wrong
        QString rate, amount, correction;
    };
    const Case cases[] = {
        {"a rate with a point", "EdExRate", QStringLiteral("1.5"), QStringLiteral("150"),
         QStringLiteral("1,5")},
        {"an amount with a point", "EdAmount", QStringLiteral("1,5"), QStringLiteral("150.0"),
         QStringLiteral("150,0")},
    };
    UseNumberMarks(u',', u'.');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                            Drive([&](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
                                QWindow* window = form.windowHandle();
                                const auto type = [window](QWidget* field, const QString& keys) {
                                    field->setFocus(Qt::TabFocusReason);
                                    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
                                    for (const QChar key : keys)
                                        QTest::keyClick(window, key.toLatin1());
                                };
                                QTest::keyClicks(basic.Description(), QStringLiteral("Hotel"));
                                type(basic.AmountField(), QStringLiteral("100"));
                                TCollapsiblePanel* panel = form.Panel(TFormTransaction::TagCurrency);
                                auto* currencies = panel->findChild<QComboBox*>(QStringLiteral("CBCurrency"));
                                const int dollar =
                                    currencies->findText(QStringLiteral("United States Dollar"));
                                ASSERT_GE(dollar, 0);
                                currencies->setCurrentIndex(dollar);
                                Q_EMIT currencies->activated(dollar);
                                QCoreApplication::processEvents();
                                auto* rate = panel->findChild<TAmountEdit*>(QStringLiteral("EdExRate"));
                                auto* amount = panel->findChild<TAmountEdit*>(QStringLiteral("EdAmount"));
                                type(rate, c.rate);
                                type(amount, c.amount);
                                auto* wrong = panel->findChild<TAmountEdit*>(QString::fromLatin1(c.field));
                                EXPECT_TRUE(wrong->property("unreadable").toBool());

                                panel->SetCollapsed(true);
                                dialogs.ExpectMessage(QStringLiteral("not a number"), MessageButton::Ok);
                                QTest::keyClick(window, Qt::Key_Return);
                                ASSERT_TRUE(form.isVisible()) << "OK refused the entry";
                                EXPECT_FALSE(panel->IsCollapsed()) << "the marked field is shown";
                                EXPECT_TRUE(wrong->hasFocus());

                                type(wrong, c.correction);
                                EXPECT_FALSE(wrong->property("unreadable").toBool());
                                QTest::keyClick(window, Qt::Key_Return);
                            }));
        TFormTransaction form;
        const std::uint64_t id = form.ExecuteNew(false, true, 0, 0, DateTimeOf(kEditorToday), cash);
        dialogs.VerifyAllAnswered();
        ASSERT_NE(id, 0u);
        EXPECT_DOUBLE_EQ(StoredTransaction(id).amountOut, 100) << "150 at the rate 1,5";
    }
}

// A minus typed into an expense makes it money in, into an income money out: the editor says so
// while it is typed, and the balance moves the way the note says, in either decimal mark.
TEST_F(EditorKeyboardTest, AMinusInAnExpenseOrIncomeIsToldAndCountedAsTheNoteSays) {
    struct Case {
        const char* name;
        char16_t decimal;
        char16_t grouping;
        int kind; // 0 expense, 1 income
        QString typed;
        QString note;  // empty: no note shown
        double stored; // the expense's withdraw amount or the income's target amount
        double balanceChange;
    };
    const Case cases[] = {
        {"expense under a decimal point", u'.', u',', 0, QStringLiteral("-12.5"), QStringLiteral("Money in"),
         -12.5, 12.5},
        {"expense under a decimal comma", u',', u'.', 0, QStringLiteral("-12,5"), QStringLiteral("Money in"),
         -12.5, 12.5},
        {"income under a decimal comma", u',', u'.', 1, QStringLiteral("-12,5"), QStringLiteral("Money out"),
         -12.5, -12.5},
        {"expense without a sign", u',', u'.', 0, QStringLiteral("12,5"), QString(), 12.5, -12.5},
    };
    const auto cashBalance = [this] {
        std::vector<tavix::TAccount> accounts;
        EXPECT_TRUE(db->QueryAccounts(accounts, 0, true, tavix::ADate{kEditorToday}));
        for (const tavix::TAccount& account : accounts)
            if (account.header.id == cash) return account.balance;
        ADD_FAILURE() << "no cash account";
        return 0.0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseNumberMarks(c.decimal, c.grouping);
        const double before = cashBalance();
        const std::uint64_t id = RunNew([&c](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
            if (c.kind == 1) form.TypeButton(1)->trigger();
            QCoreApplication::processEvents();
            TAmountEdit* amount = basic.AmountField();
            amount->setFocus(Qt::TabFocusReason);
            amount->selectAll();
            QTest::keyClicks(amount, c.typed);
            EXPECT_EQ(basic.SignNote()->isVisible(), !c.note.isEmpty());
            EXPECT_TRUE(basic.SignNote()->text().startsWith(c.note))
                << basic.SignNote()->text().toStdString();
            QTest::keyClick(amount, Qt::Key_Return);
            EXPECT_FALSE(form.isVisible());
        });
        ASSERT_NE(id, 0u);
        const tavix::TTransaction stored = StoredTransaction(id);
        EXPECT_DOUBLE_EQ(c.kind == 0 ? stored.amountOut : stored.amountIn, c.stored);
        EXPECT_DOUBLE_EQ(cashBalance() - before, c.balanceChange);
        // Opened again (as an imported return would be), the entry says the same.
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                            Drive([&c](TFormTransaction&, TTransactionBasicSettingsFrame& basic) {
                                EXPECT_EQ(basic.SignNote()->isVisible(), !c.note.isEmpty());
                            }));
        TFormTransaction again;
        EXPECT_EQ(again.ExecuteEdit(false, id), 0u) << "cancelled";
        db->Undo();
    }
}

TEST_F(EditorKeyboardTest, AnEntryWithoutAnAmountIsRefused) {
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                        Drive([&dialogs](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
                            dialogs.ExpectMessage(QStringLiteral("Enter the amount"), MessageButton::Ok);
                            QTest::keyClick(basic.Description(), Qt::Key_Return);
                            EXPECT_TRUE(form.isVisible());
                            EXPECT_TRUE(basic.AmountField()->hasFocus()) << "the caret waits in the amount";
                        }));
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteNew(false, true, 0, 0, DateTimeOf(kEditorToday), cash), 0u);
    EXPECT_EQ(db->UndoStepCount(), stepsBefore);
}

// Typed at a typist's speed, each key lands in the field that had the focus when it was typed.
// The description's search answers after the user has moved on: its list must not open over the
// account list and pass the letters meant for it into the description.
TEST_F(EditorKeyboardTest, FastTypingLandsInTheFieldItWasTypedIn) {
    EXPECT_NE(db->AddTransaction(Expense(kEditorToday - 3, cash, 30, u"Fuel")), 0u);
    const std::uint64_t checking = AddAccount(u"Checking");
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 0);
    bool listOpened = false;
    const std::uint64_t id = RunNew(
        [&](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
            SuggestionThreads::WaitUntilIdle(); // the history is loaded: a search gets its answer
            basic.Description()->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
            QWindow* window = form.windowHandle();
            // Through the window, as the keyboard sends them: an open list would get them first.
            const auto type = [window](const char* keys) {
                for (const char* key = keys; *key != 0; ++key) {
                    QTest::keyClick(window, *key);
                    QCoreApplication::processEvents();
                }
            };
            const auto tab = [window] {
                QTest::keyClick(window, Qt::Key_Tab);
                QCoreApplication::processEvents();
            };
            type("Fuel");
            tab();
            tab();
            // Long enough for the search the description started to answer.
            for (int i = 0; i < 25; ++i) {
                QTest::qWait(20);
                SuggestionThreads::WaitUntilIdle();
                QCoreApplication::processEvents();
            }
            listOpened = QApplication::activePopupWidget() != nullptr;
            type("Ch");
            tab();
            type("9");
            EXPECT_EQ(basic.Description()->text(), QStringLiteral("Fuel"));
            EXPECT_EQ(basic.GetAccount(), checking);
            QTest::keyClick(window, Qt::Key_Return);
        },
        0);
    EXPECT_FALSE(listOpened) << "the suggestions opened over the account list";
    ASSERT_NE(id, 0u);
    const tavix::TTransaction stored = StoredTransaction(id);
    EXPECT_EQ(stored.description, u"Fuel");
    EXPECT_EQ(stored.sourceAccount, checking);
    EXPECT_DOUBLE_EQ(stored.amountOut, 9);
}

// A new entry without an amount names its account's currency in the panel from the start.
// The typist types the start of a past description, sees it offered, takes it with Enter and
// stores with a second Enter.
TEST_F(EditorKeyboardTest, EnterTakesTheOfferedDescriptionAndASecondEnterStores) {
    EXPECT_NE(db->AddTransaction(Expense(kEditorToday - 3, cash, 151.62, u"Weekly groceries")), 0u);
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 0);
    bool listOpened = false;
    const std::uint64_t id = RunNew(
        [&](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
            SuggestionThreads::WaitUntilIdle();
            basic.Description()->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
            QWindow* window = form.windowHandle();
            for (const char key : {'W', 'e', 'e'}) {
                QTest::keyClick(window, key);
                QCoreApplication::processEvents();
            }
            listOpened = QTest::qWaitFor(
                [] {
                    SuggestionThreads::WaitUntilIdle();
                    return QApplication::activePopupWidget() != nullptr;
                },
                3000);
            ASSERT_TRUE(listOpened) << "the past description is offered";
            QTest::keyClick(window, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(basic.Description()->text(), QStringLiteral("Weekly groceries"));
            QTest::keyClick(window, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_FALSE(form.isVisible()) << "the second Enter stores";
        },
        0);
    ASSERT_NE(id, 0u);
    const tavix::TTransaction stored = StoredTransaction(id);
    EXPECT_EQ(stored.description, u"Weekly groceries");
    EXPECT_DOUBLE_EQ(stored.amountOut, 151.62);
}

// Enter typed right after the description, before its list could open: the text is taken as what
// it names in full (a payee, a category below another, a past description, whatever its case),
// and a second Enter stores; a text that names nothing in full is stored as typed, never swapped
// for the top line of a list the typist has not seen.
TEST_F(EditorKeyboardTest, EnterBeforeTheListOpensTakesWhatTheTextNames) {
    const std::uint64_t fuelCategory = AddCategory(tavix::kRootExpense, u"Car", 1);
    tavix::TTransaction fuel = Expense(kEditorToday - 3, cash, 30, u"Fuel");
    fuel.category = fuelCategory;
    EXPECT_NE(db->AddTransaction(fuel), 0u);
    EXPECT_NE(db->AddTransaction(Expense(kEditorToday - 5, cash, 80, u"Shopping mall")), 0u);
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 0);
    struct Case {
        const char* typed;
        bool firstEnterStores;
        std::u16string description;
        std::uint64_t category, payee;
    };
    const Case cases[] = {
        {"Shop", false, u"", 0, shop},
        {" groceries", false, u"", groceries, 0},
        {"fuel", false, u"Fuel", fuelCategory, 0},
        {"Sho", true, u"Sho", 0, 0},
        {"Bus ticket", true, u"Bus ticket", 0, 0},
    };
    for (const bool split : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (split ? " in a split" : ""));
            bool storedAtFirst = false;
            TTestResponder dialogs(FailTheTest());
            dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                                Drive([&](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
                                    SuggestionThreads::WaitUntilIdle(); // the history is loaded
                                    // A part of a split starts without an amount.
                                    if (split) {
                                        basic.AmountField()->setFocus(Qt::TabFocusReason);
                                        QCoreApplication::processEvents();
                                        QTest::keyClicks(basic.AmountField(), QStringLiteral("10"));
                                    }
                                    basic.Description()->setFocus(Qt::OtherFocusReason);
                                    QWindow* window = form.windowHandle();
                                    for (const char* key = c.typed; *key != 0; ++key)
                                        QTest::keyClick(window, *key);
                                    QTest::keyClick(window, Qt::Key_Return);
                                    QCoreApplication::processEvents();
                                    storedAtFirst = !form.isVisible();
                                    if (!storedAtFirst) QTest::keyClick(window, Qt::Key_Return);
                                }));
            TFormTransaction form;
            const std::uint64_t id =
                split ? form.ExecuteNewSplit(0, DateTimeOf(kEditorToday), cash)
                      : form.ExecuteNew(false, true, -12.5, 0, DateTimeOf(kEditorToday), cash);
            if (split) dialogs.VerifyAllAnswered();
            EXPECT_EQ(storedAtFirst, c.firstEnterStores);
            ASSERT_NE(id, 0u);
            tavix::TTransaction stored;
            if (split) {
                std::vector<tavix::TBaseEntry*> listed;
                db->ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, listed);
                for (const tavix::TBaseEntry* entry : listed)
                    if (static_cast<const tavix::TTransaction*>(entry)->splitId == id)
                        stored = StoredTransaction(entry->header.id);
            } else {
                stored = StoredTransaction(id);
            }
            EXPECT_EQ(QString::fromStdU16String(stored.description),
                      QString::fromStdU16String(c.description));
            EXPECT_EQ(stored.category, c.category);
            EXPECT_EQ(stored.payee, c.payee);
            EXPECT_DOUBLE_EQ(stored.amountOut, split ? 10 : 12.5) << "the amount typed stays";
            db->Undo(); // the next case meets the same history
        }
}

// With the list open and no line marked, Enter takes the line the typed text names in full,
// although a longer past description stands above it.
TEST_F(EditorKeyboardTest, EnterInTheOpenListTakesTheLineTheTextNames) {
    EXPECT_NE(db->AddTransaction(Expense(kEditorToday - 5, cash, 80, u"Shopping mall")), 0u);
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 0);
    QStringList lines;
    const std::uint64_t id = RunNew([&](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
        SuggestionThreads::WaitUntilIdle();
        basic.Description()->setFocus(Qt::OtherFocusReason);
        QWindow* window = form.windowHandle();
        QTest::keyClicks(basic.Description(), QStringLiteral("shop"));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                SuggestionThreads::WaitUntilIdle();
                return QApplication::activePopupWidget() != nullptr;
            },
            3000));
        for (const QAction* action : basic.SuggestionMenu()->actions())
            if (action->isEnabled()) lines << action->text();
        QTest::keyClick(window, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(window, Qt::Key_Return);
    });
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Shopping mall"))) << lines.join(u'|').toStdString();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(StoredTransaction(id).payee, shop);
    EXPECT_DOUBLE_EQ(StoredTransaction(id).amountOut, 12.5);
}

TEST_F(EditorKeyboardTest, TheCurrencyPanelNamesTheAccountsCurrencyOnANewEntry) {
    const std::uint64_t dollars = AddAccount(u"Dollars", tavix::kUsDollarId);
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 1);
    QString caption;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"),
                        Drive([&caption](TFormTransaction& form, TTransactionBasicSettingsFrame&) {
                            caption = form.Panel(TFormTransaction::TagCurrency)->Caption();
                        }));
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteNew(false, true, 0, 0, DateTimeOf(kEditorToday), dollars), 0u);
    EXPECT_EQ(caption, QStringLiteral("Transaction currency: United States Dollar"));
}

// A window manager answers a resize some time after the editor asked for it. Hiding and showing
// the panel group then still gives the window and the group their widths back, and the group's
// width is what is kept.
TEST_F(EditorKeyboardTest, HidingAndShowingThePanelGroupKeepsEveryWidth) {
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 1);
    GetSettings()->WriteInteger("Transaction", "RightPanelWidth", 377);
    int groupWidth = 0;
    RunNew([&groupWidth](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
        QAction* advanced = form.findChild<QAction*>(QStringLiteral("BtExSettings"));
        QWidget* group = form.findChild<QWidget*>(QStringLiteral("AdvancedSettingsPanel"));
        ASSERT_NE(advanced, nullptr);
        ASSERT_NE(group, nullptr);
        // A first round without a window manager's delay gives the widths to keep.
        advanced->trigger();
        advanced->trigger();
        QCoreApplication::processEvents();
        const int width = form.width();
        const int basicWidth = basic.width();
        groupWidth = group->width();
        advanced->trigger();
        QCoreApplication::processEvents();
        ASSERT_FALSE(form.RightPanelVisible());
        // The window manager has not answered when the group shows again...
        form.setMaximumWidth(form.width());
        advanced->trigger();
        QCoreApplication::processEvents();
        // ...and gives the window the width asked for afterwards, at first fitted to the screen
        // as the window manager moves it.
        form.setMaximumWidth(QWIDGETSIZE_MAX);
        form.resize(width, form.height());
        QCoreApplication::processEvents();
        form.resize(form.minimumWidth(), form.height());
        QCoreApplication::processEvents();
        form.resize(width, form.height());
        QCoreApplication::processEvents();
        EXPECT_EQ(form.width(), width);
        EXPECT_EQ(group->width(), groupWidth);
        EXPECT_EQ(basic.width(), basicWidth);
    });
    EXPECT_EQ(GetSettings()->ReadInteger("Transaction", "RightPanelWidth", 0), groupWidth);
}

// The stored size is the client size: it comes back as it went, so ten openings leave it alone,
// and a size too large for the screen is cut to the screen's free area.
TEST_F(EditorKeyboardTest, TenOpeningsKeepTheSizeAndTheScreenBoundsIt) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QSize stored;
        QSize shown;
    };
    const int width = std::min(available.width() - 20, 700);
    const Case cases[] = {
        {"fits", {width, available.height() - 20}, {width, available.height() - 20}},
        {"taller than the screen", {width, available.height() + 25}, {width, available.height()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetSettings()->WriteInteger("Transaction", "WindowWidth", c.stored.width());
        GetSettings()->WriteInteger("Transaction", "WindowHeight", c.stored.height());
        // The editor opens over the main window, whose frame tells the window manager's.
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        for (int opening = 0; opening < 10; ++opening) {
            SCOPED_TRACE(opening);
            QSize shown;
            QRect outer;
            RunNew(
                [&](TFormTransaction& form, TTransactionBasicSettingsFrame&) {
                    shown = form.size();
                    outer = form.frameGeometry();
                },
                -12.5, &owner);
            EXPECT_LE(shown.height(), c.shown.height());
            EXPECT_GE(shown.height(), c.shown.height() - (outer.height() - shown.height()));
            EXPECT_EQ(shown.width(), c.shown.width());
            EXPECT_TRUE(available.contains(outer))
                << "the frame stays on the screen: " << outer.x() << "," << outer.y() << " " << outer.width()
                << "x" << outer.height();
            EXPECT_EQ(GetSettings()->ReadInteger("Transaction", "WindowWidth", 0), shown.width());
            EXPECT_EQ(GetSettings()->ReadInteger("Transaction", "WindowHeight", 0), shown.height());
        }
    }
}

// Opening the panel group widens the window by the group, so the basic fields keep their width
// and nothing runs past the window's edge; closing it gives the width back.
TEST_F(EditorKeyboardTest, TheWindowWidensForThePanelGroupAndClipsNoField) {
    GetSettings()->WriteInteger("Transaction", "RightPanelVisible", 0);
    RunNew([](TFormTransaction& form, TTransactionBasicSettingsFrame& basic) {
        auto* bar = form.findChild<QToolBar*>(QStringLiteral("TransactionType"));
        ASSERT_NE(bar, nullptr);
        QAction* advanced = form.findChild<QAction*>(QStringLiteral("BtExSettings"));
        ASSERT_NE(advanced, nullptr);
        QWidget* button = bar->widgetForAction(advanced);
        ASSERT_NE(button, nullptr);
        const int closedWidth = form.width();
        const int basicWidth = basic.width();
        SaveShot(form, QStringLiteral("transaction_editor_closed"));

        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(form.RightPanelVisible());
        SaveShot(form, QStringLiteral("transaction_editor_advanced"));
        // As wide as the group asks, unless the screen has no room for that.
        QWidget* group = form.findChild<QWidget*>(QStringLiteral("AdvancedSettingsPanel"));
        ASSERT_NE(group, nullptr);
        const int room =
            form.screen()->availableGeometry().width() - (form.frameGeometry().width() - form.width());
        EXPECT_EQ(form.width(), std::min(closedWidth + group->width() + 8, room));
        if (form.width() < room) {
            EXPECT_GE(basic.width(), basicWidth) << "the basic fields keep their width";
        }
        for (QWidget* field :
             {static_cast<QWidget*>(basic.DateField()), static_cast<QWidget*>(basic.AccountList()),
              static_cast<QWidget*>(basic.AmountField())}) {
            SCOPED_TRACE(field->objectName().toStdString());
            EXPECT_GE(field->width(), field->minimumSizeHint().width()) << "not clipped";
        }
        const QRect inForm(group->mapTo(&form, QPoint(0, 0)), group->size());
        EXPECT_LE(inForm.right(), form.rect().right());
        for (QWidget* header : group->findChildren<QAbstractButton*>()) {
            if (!header->isVisible()) continue;
            const QRect shown(header->mapTo(&form, QPoint(0, 0)), header->size());
            EXPECT_LE(shown.right(), form.rect().right()) << header->objectName().toStdString();
        }

        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.RightPanelVisible());
        EXPECT_EQ(form.width(), closedWidth);
    });
}

} // namespace

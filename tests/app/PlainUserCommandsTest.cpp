// The shell's commands run by a plain user of a shared data base, logged in through the prompt at
// open: reconciliation, export, his password, the users' list, and the log-in itself.

#include "AppTestSupport.h"

#include "Budget.h"
#include "Event.h"
#include "Loan.h"
#include "MainCommands.h"
#include "ScheduledTransaction.h"

#include "PlainUserBase.h"
#include "QifReader.h"
#include "ScreenshotFolder.h"
#include "TreeRows.h"
#include "UnitAccountsFrame.h"
#include "UnitBudgetViewFrame.h"
#include "UnitExport.h"
#include "UnitFrameFilters.h"
#include "UnitLoansViewFrame.h"
#include "UnitPasswordCheck.h"
#include "UnitReconcile.h"
#include "UnitReportsView.h"
#include "UnitTextInput.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"
#include "UnitUsers.h"
#include "UserAccounts.h"
#include "VirtualTree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

using tavix::ADate;
using tavix::testing::TClosedCase;
using tavix::testing::TPlainUserBase;

class PlainUserCommands : public AppTest {
protected:
    // The shared data base, every transaction on 10 March; the administrator's password
    // "admin's", Bob's "bob's" with a hint. `more` adds entries as the administrator.
    std::filesystem::path MakeSharedFile(const std::function<void(TDataBase&)>& more = {}) {
        const auto path = MakeDataBase(folder / "Shared.lgd", u"admin's");
        TDataBase db;
        EXPECT_EQ(db.Open(path), DataBaseResult::Done);
        EXPECT_TRUE(db.SetCurrentUser(0));
        base = tavix::testing::AddPlainUserBase(db, db.dataBaseHeader.defaultCurrencyId,
                                                ADate::FromYmd(kTestYear, 2, 10)); // months count from 0
        EXPECT_TRUE(SetUserPassword(db, base.plainUser, u"bob's"));
        auto bob = std::make_unique<tavix::TUser>(
            static_cast<const tavix::TUser&>(*db.FindEntry(base.plainUser, tavix::kTableGeneral)));
        bob->GetStrings(db);
        bob->passwordHint = u"the dog";
        EXPECT_TRUE(db.StoreEntry(bob));
        if (more) more(db);
        EXPECT_EQ(db.Save(true), DataBaseResult::Done);
        EXPECT_EQ(db.Close(true), DataBaseResult::Done);
        return path;
    }

    // Answers the prompt at open: the user chosen by name and his password typed.
    static void AnswerLogIn(TTestResponder& dialogs, const QString& user, const QString& password) {
        dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [user, password](QDialog& form) {
            auto& prompt = static_cast<TFormPasswordCheck&>(form);
            prompt.CbUser->setCurrentIndex(prompt.CbUser->findText(user));
            QTest::keyClicks(prompt.EdPassword, password);
            QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        });
    }

    TFormMain& StartAs(TTestResponder& dialogs, const QString& user, const QString& password) {
        const auto path = MakeSharedFile();
        AnswerLogIn(dialogs, user, password);
        TFormMain& main = Start({PathToQString(path)});
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        return main;
    }

    // Picks the category of that name in the quick filter bar, whose button then shows it down.
    static void ChooseCategory(TFrameFilters& bar, const QString& name) {
        QMenu& categories = *bar.Menus[TFrameFilters::kCategory];
        Q_EMIT categories.aboutToShow();
        QAction* item = nullptr;
        for (QAction* one : categories.actions())
            if (one->text() == name) item = one;
        ASSERT_NE(item, nullptr) << name.toStdString();
        bar.DimensionMenuItemClick(TFrameFilters::kCategory, *item);
        Settle();
        const QToolButton& button = *bar.Buttons[TFrameFilters::kCategory];
        ASSERT_EQ(button.text(), name);
        ASSERT_TRUE(button.isChecked());
    }

    // The bar's category button is back to `caption`, up, with nothing chosen.
    static void ExpectNoCategoryChosen(TFrameFilters& bar, const QString& caption) {
        const QToolButton& button = *bar.Buttons[TFrameFilters::kCategory];
        EXPECT_EQ(button.text(), caption);
        EXPECT_FALSE(button.isChecked());
        std::vector<std::uint64_t> chosen;
        bar.GetCategories(chosen);
        EXPECT_TRUE(chosen.empty());
    }

    // Bob logged in, the window shown with the Transactions panel on the account he shares.
    void ShowTheSharedAccountAsBob(TFormMain& main) {
        ASSERT_EQ(Db().currentUser, base.plainUser);
        ASSERT_NO_FATAL_FAILURE(ShowActive(main));
        ASSERT_EQ(main.ActivePanel(), 1);
        main.findChild<TAccountsFrame*>()->SelectAccount(base.openAccount);
        Settle();
    }

    // The other copy closes a category to Bob and is saved.
    static void HideCategoryElsewhere(const std::filesystem::path& path, std::uint64_t id) {
        SaveElsewhere(path, [id](TDataBase& other) {
            other.BeginUndoStep(tavix::kUndoEdit);
            auto category = std::make_unique<tavix::TCategory>(
                *static_cast<const tavix::TCategory*>(other.FindEntry(id, tavix::kTableGeneral)));
            category->GetStrings(other);
            category->SetAccess(0, 1, 0);
            ASSERT_TRUE(other.StoreEntry(category));
        });
    }

    // Answers the export dialog: QIF in the first encoding, written to `path`. Where `shown` is
    // given, the dialog first counts that many transactions shown in the register.
    static void AnswerExportAsQif(TTestResponder& dialogs, const std::filesystem::path& path,
                                  std::optional<std::size_t> shown = std::nullopt) {
        dialogs.ExpectModal(QStringLiteral("FormExport"), [&dialogs, path, shown](QDialog& dialog) {
            auto& form = static_cast<TFormExport&>(dialog);
            if (shown) {
                EXPECT_EQ(form.LbCount->text().toStdString(),
                          "Transactions shown in the register: " + std::to_string(*shown));
            }
            form.CbFormat->setCurrentIndex(0);
            form.CbEncoding->setCurrentIndex(0);
            dialogs.ExpectSaveFile(PathToQString(path))
                .ExpectMessage(QStringLiteral("transactions written to"), MessageButton::Ok);
            QTest::mouseClick(form.BtOk, Qt::LeftButton);
        });
    }

    // The amounts of every record of the QIF file.
    static std::multiset<double> QifAmounts(const std::filesystem::path& path) {
        ExportUtils::QifContent content;
        EXPECT_EQ(ExportUtils::ParseQifFile(path, {}, content), ExportUtils::StatementResult::Ok);
        std::multiset<double> amounts;
        for (const auto& record : content.records)
            amounts.insert(record.Amount);
        return amounts;
    }

    std::uint8_t StatusOf(std::uint64_t id) {
        return static_cast<const tavix::TTransaction&>(*Db().FindEntry(id, tavix::kTableTransactions)).status;
    }

    // The window's Export given as the user gives it, written as QIF: the amounts of the file's
    // lines. With one account shown, each row the dialog counts is one line of the file.
    std::multiset<double> ExportedAmounts(TTestResponder& dialogs, TFormMain& main) {
        const auto path = folder / "out.qif";
        std::filesystem::remove(path);
        QString counted;
        dialogs.ExpectModal(QStringLiteral("FormExport"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormExport&>(dialog);
            counted = form.LbCount->text();
            form.CbFormat->setCurrentIndex(0);
            form.CbEncoding->setCurrentIndex(0);
            dialogs.ExpectSaveFile(PathToQString(path))
                .ExpectMessage(QStringLiteral("transactions written to"), MessageButton::Ok);
            QTest::mouseClick(form.BtOk, Qt::LeftButton);
        });
        main.Action("BtExport")->trigger();
        dialogs.VerifyAllAnswered();
        Settle();
        ExportUtils::QifContent content;
        EXPECT_EQ(ExportUtils::ParseQifFile(path, {}, content), ExportUtils::StatementResult::Ok);
        std::multiset<double> written;
        for (const auto& record : content.records)
            written.insert(record.Amount);
        EXPECT_EQ(counted.toStdString(),
                  "Transactions shown in the register: " + std::to_string(written.size()));
        return written;
    }

    // A click on the entry row of `id`, as the user picks it.
    static void ClickRow(TVirtualDrawTree& tree, std::uint64_t id) {
        TVTNode* row = FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, id);
        ASSERT_NE(row, nullptr) << id;
        tree.scrollTo(tree.IndexOf(row));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.IndexOf(row)).center());
        Settle();
    }

    void EditItemsFollowTheLoansPanelsFocusedList(const QString& user, const QString& password);
    void DeleteFollowsWhatTheTransactionsPanelMayDelete(const QString& user, const QString& password);
    void QuickFilterBarLetsGoOfACategoryASyncHid(int panel, tavix::CategoryRoot kind,
                                                 const std::function<TFrameFilters&(TFormMain&)>& barOf);

    TPlainUserBase base;
};

TEST_F(PlainUserCommands, ThePromptAtOpenLogsInTheChosenUserWithHisOwnPassword) {
    TTestResponder dialogs(FailTheTest());
    const auto path = MakeSharedFile();
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        ASSERT_FALSE(prompt.CbUser->isHidden());
        ASSERT_EQ(prompt.CbUser->count(), 2);
        EXPECT_EQ(prompt.CbUser->itemText(0), QStringLiteral("Administrator"));
        EXPECT_EQ(prompt.CbUser->itemText(1), QStringLiteral("Bob"));
        prompt.CbUser->setCurrentIndex(1);
        EXPECT_EQ(prompt.LbHint->text(), QStringLiteral("the dog")) << "the chosen user's hint";
        // The administrator's password is not Bob's.
        dialogs.ExpectMessage(QStringLiteral("Invalid password!"), MessageButton::Ok);
        QTest::keyClicks(prompt.EdPassword, QStringLiteral("admin's"));
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        EXPECT_TRUE(prompt.isVisible());
        QTest::keyClicks(prompt.EdPassword, QStringLiteral("bob's"));
        ExpectScreenshot(form, QStringLiteral("log-in.png"));
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
    });
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().currentUser, base.plainUser);
    EXPECT_TRUE(Caption().contains(QStringLiteral("Bob")));
    // The users' list and the names of the extra fields, which every user reads, are the
    // administrator's alone: nor does the command open its window when called past its menu item.
    EXPECT_FALSE(main.Action("BtUsers")->isEnabled());
    EXPECT_FALSE(main.Action("BtMenuUsers")->isEnabled());
    EXPECT_FALSE(main.Action("BtExtraFields")->isEnabled());
    const std::u16string fieldName = Db().GetCustomFieldName(0);
    main.BtExtraFieldsClick();
    EXPECT_EQ(Db().GetCustomFieldName(0), fieldName);
    std::vector<tavix::TTransaction> seen;
    Db().GetTransactions(seen, false);
    for (const tavix::TTransaction& t : seen)
        EXPECT_NE(t.header.id, base.closed[0].transaction) << "his own flag hides it from him";

    // Opened again, the administrator logs in with his password; Cancel leaves the file closed.
    AnswerLogIn(dialogs, QStringLiteral("Administrator"), QStringLiteral("admin's"));
    main.OpenDataBase(path, false);
    EXPECT_EQ(Db().currentUser, 0u);
    EXPECT_TRUE(main.Action("BtMenuUsers")->isEnabled());
    EXPECT_TRUE(main.Action("BtExtraFields")->isEnabled());
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
        QTest::mouseClick(static_cast<TFormPasswordCheck&>(form).BtCancel, Qt::LeftButton);
    });
    main.OpenDataBase(path, false);
    EXPECT_FALSE(Db().IsOpen());
}

TEST_F(PlainUserCommands, WithoutUsersThePromptAsksTheDataBasesPasswordAlone) {
    TTestResponder dialogs(FailTheTest());
    const auto path = MakeDataBase(folder / "Alone.lgd", u"secret");
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        EXPECT_TRUE(prompt.CbUser->isHidden());
        EXPECT_TRUE(prompt.LbUser->isHidden());
        QTest::keyClicks(prompt.EdPassword, QStringLiteral("secret"));
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
    });
    Start({PathToQString(path)});
    ASSERT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().currentUser, 0u);
}

// Bob reconciles the shared account: what is hidden from him counts nowhere, what is read-only for
// him counts but stays cleared, and accounts closed to him are not offered.
TEST_F(PlainUserCommands, ReconciliationCountsWhatHeSeesAndMarksWhatHeMayChange) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartAs(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    ASSERT_EQ(Db().currentUser, base.plainUser);
    // A comma for decimals, as a German user types them.
    Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
    formats.DecimalSeparator = u',';
    formats.ThousandSeparator = u'.';

    double seen = base.openAmount + base.hisAmount;
    int count = 2, readOnly = 0;
    for (const TClosedCase& closed : base.closed)
        if (closed.account == base.openAccount && !closed.hidden) {
            seen += closed.amount;
            ++count;
            ++readOnly;
        }
    const QString seenText = ToQString(Db().FormatAccountAmount(seen, base.openAccount, true));
    const QString seenTyped = QString::number(static_cast<long long>(seen));
    dialogs.ExpectModal(QStringLiteral("FormReconcile"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormReconcile&>(dialog);
        QStringList offered;
        for (int i = 0; i < form.CbAccount->count(); ++i)
            offered << form.CbAccount->itemText(i);
        EXPECT_TRUE(offered.contains(QStringLiteral("Shared")));
        EXPECT_TRUE(offered.contains(QStringLiteral("Bob's own")));
        for (const char* closed : {"Locked account", "Secret account", "In locked group", "In secret group"})
            EXPECT_FALSE(offered.contains(QString::fromLatin1(closed))) << closed;

        form.CbAccount->setCurrentIndex(form.CbAccount->findText(QStringLiteral("Shared")));
        EXPECT_EQ(form.LbClearedBalance->text(), seenText);
        EXPECT_TRUE(form.LbCount->text().endsWith(QStringLiteral(": %1").arg(count)));
        // Each change of account or date shows its own figures at once.
        form.CbAccount->setCurrentIndex(form.CbAccount->findText(QStringLiteral("Bob's own")));
        EXPECT_NE(form.LbClearedBalance->text(), seenText);
        EXPECT_TRUE(form.LbCount->text().endsWith(QStringLiteral(": 0")));
        form.CbAccount->setCurrentIndex(form.CbAccount->findText(QStringLiteral("Shared")));
        EXPECT_EQ(form.LbClearedBalance->text(), seenText);
        form.EdDate->setDate(QDate(kTestYear, 3, 9));
        EXPECT_TRUE(form.LbCount->text().endsWith(QStringLiteral(": 0"))) << "before the entries' day";
        form.EdDate->setDate(QDate(kTestYear, 3, 10));
        EXPECT_TRUE(form.LbCount->text().endsWith(QStringLiteral(": %1").arg(count))) << "on their day";

        // One cent off is a difference worth asking about.
        QTest::keyClicks(form.EdStatementBalance, seenTyped + QStringLiteral(",01"));
        dialogs.ExpectMessage(QStringLiteral("differs from the cleared balance"), MessageButton::No);
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        form.EdStatementBalance->clear();
        QTest::keyClicks(form.EdStatementBalance, seenTyped);
        ExpectScreenshot(dialog, QStringLiteral("reconciliation-plain-user.png"));
        dialogs.ExpectMessage(QStringLiteral("%1 that you may not change were left").arg(readOnly),
                              MessageButton::Ok);
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
    });
    main.Action("BtMenuReconciliation")->trigger();

    for (const std::uint64_t id : base.ChangeableTransactions())
        EXPECT_EQ(StatusOf(id), tavix::kTransactionReconciled);
    for (const TClosedCase& closed : base.closed) {
        SCOPED_TRACE(std::string(closed.name) + (closed.hidden ? ", hidden" : ", read-only"));
        EXPECT_EQ(StatusOf(closed.transaction), tavix::kTransactionCleared);
    }
}

// A transfer between the shared account and one hidden from Bob stands in his register, so it is
// exported; but only its side in the account he may see: the hidden account's statement is not his.
TEST_F(PlainUserCommands, ExportWritesNoLineOfAnAccountHiddenFromHim) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartAs(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    ASSERT_EQ(Db().currentUser, base.plainUser);
    const std::uint64_t bob = base.plainUser;
    Db().currentUser = 0;
    Db().BeginUndoStep(tavix::kUndoAdd);
    const auto transfer = [&](std::uint64_t from, std::uint64_t to, double amount, const char16_t* text) {
        tavix::TTransaction t;
        t.date = ADate::FromYmd(kTestYear, 2, 10);
        t.sourceAccount = from;
        t.targetAccount = to;
        t.amountOut = t.amountIn = amount;
        t.description = text;
        return Db().AddTransaction(t);
    };
    transfer(base.openAccount, base.hiddenAccount, 3000, u"To the secret account");
    transfer(base.inHiddenGroup, base.openAccount, 5000, u"From the secret group");
    transfer(base.openAccount, base.readOnlyAccount, 7000, u"To the locked account");
    Db().currentUser = bob;

    // What his register shows over every account.
    std::vector<tavix::TTransaction> shown;
    ASSERT_TRUE(Db().GetTransactions(shown, false));
    std::vector<std::uint64_t> ids;
    for (const tavix::TTransaction& t : shown)
        if (!Db().IsEntryHidden(t) &&
            !(Db().IsAccountHidden(t.sourceAccount) && Db().IsAccountHidden(t.targetAccount)))
            ids.push_back(t.header.id);

    const std::map<std::u16string, double> sharedLines{{u"To the secret account", -3000},
                                                       {u"From the secret group", 5000},
                                                       {u"To the locked account", -7000}};
    const struct {
        const char* name;
        std::set<std::uint64_t> accounts;
        std::set<std::u16string> written;
    } cases[] = {
        {"every account", {}, {u"Shared", u"Locked account", u"In locked group"}},
        {"the shared account alone", {base.openAccount}, {u"Shared"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "out.qif";
        std::filesystem::remove(path);
        AnswerExportAsQif(dialogs, path);
        TFormExport form(&main);
        EXPECT_TRUE(form.Execute(Db(), ids, c.accounts));
        dialogs.VerifyAllAnswered();

        ExportUtils::QifContent content;
        ASSERT_EQ(ExportUtils::ParseQifFile(path, {}, content), ExportUtils::StatementResult::Ok);
        std::set<std::u16string> written;
        std::map<std::u16string, double> shared;
        for (const auto& record : content.records) {
            written.insert(record.StatementAccount);
            if (record.StatementAccount == u"Shared" && sharedLines.contains(record.Name))
                shared[record.Name] = record.Amount;
        }
        EXPECT_EQ(written, c.written);
        const std::map<std::u16string, double> none;
        EXPECT_EQ(shared, c.written.contains(u"Shared") ? sharedLines : none);
    }
}

TEST_F(PlainUserCommands, HisPasswordIsChangedOnlyWithTheOldOne) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartAs(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    ASSERT_EQ(Db().currentUser, base.plainUser);
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        EXPECT_TRUE(prompt.EdRepeat->isHidden()) << "the old password comes first";
        EXPECT_EQ(prompt.LbPassword->text(), QStringLiteral("Current password"));
        dialogs.ExpectMessage(QStringLiteral("Invalid password!"), MessageButton::Ok);
        QTest::keyClicks(prompt.EdPassword, QStringLiteral("taken over"));
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        QTest::mouseClick(prompt.BtCancel, Qt::LeftButton);
    });
    main.Action("BtSetPassword")->trigger();
    EXPECT_TRUE(Db().CheckPassword(base.plainUser, u"bob's"));

    dialogs
        .ExpectModal(QStringLiteral("FormPasswordCheck"),
                     [](QDialog& form) {
                         auto& prompt = static_cast<TFormPasswordCheck&>(form);
                         QTest::keyClicks(prompt.EdPassword, QStringLiteral("bob's"));
                         QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
                     })
        .ExpectModal(QStringLiteral("FormPasswordCheck"),
                     [](QDialog& form) {
                         auto& prompt = static_cast<TFormPasswordCheck&>(form);
                         EXPECT_FALSE(prompt.EdRepeat->isHidden());
                         QTest::keyClicks(prompt.EdPassword, QStringLiteral("new one"));
                         QTest::keyClicks(prompt.EdRepeat, QStringLiteral("new one"));
                         QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
                     })
        .ExpectMessage(QStringLiteral("Your password is set."), MessageButton::Ok);
    main.Action("BtSetPassword")->trigger();
    EXPECT_TRUE(Db().CheckPassword(base.plainUser, u"new one"));

    // Two empty fields remove it only once he says so.
    for (const MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
        dialogs
            .ExpectModal(QStringLiteral("FormPasswordCheck"),
                         [](QDialog& form) {
                             auto& prompt = static_cast<TFormPasswordCheck&>(form);
                             QTest::keyClicks(prompt.EdPassword, QStringLiteral("new one"));
                             QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
                         })
            .ExpectModal(QStringLiteral("FormPasswordCheck"),
                         [](QDialog& form) {
                             QTest::mouseClick(static_cast<TFormPasswordCheck&>(form).BtOk, Qt::LeftButton);
                         })
            .ExpectMessage(QStringLiteral("Remove your password?"), answer);
        if (answer == MessageButton::Yes)
            dialogs.ExpectMessage(QStringLiteral("You have no password now."), MessageButton::Ok);
        main.Action("BtSetPassword")->trigger();
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(Db().CheckPassword(base.plainUser, u""), answer == MessageButton::Yes);
    }
}

TEST_F(PlainUserCommands, RefusedNamesInTheUsersListSayWhy) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartAs(dialogs, QStringLiteral("Administrator"), QStringLiteral("admin's"));
    ASSERT_EQ(Db().currentUser, 0u);
    const auto answerText = [&](const QString& text) {
        dialogs.ExpectModal(QStringLiteral("FormTextInput"), [text](QDialog& form) {
            auto& input = static_cast<TFormTextInput&>(form);
            input.EdText->selectAll();
            QTest::keyClicks(input.EdText, text);
            if (text.isEmpty()) input.EdText->clear();
            QTest::mouseClick(input.BtOk, Qt::LeftButton);
        });
    };
    struct Case {
        const char* name;
        const char* button; // BtAdd or BtRename (of Bob)
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {"a new user with another's name", "BtAdd", QStringLiteral("BOB"),
         QStringLiteral("already called \"BOB\"")},
        {"a new user without a name", "BtAdd", QStringLiteral("  "), QStringLiteral("A user needs a name.")},
        {"Bob renamed to nothing", "BtRename", QString(), QStringLiteral("A user needs a name.")},
    };
    dialogs.ExpectModal(QStringLiteral("FormUsers"), [&](QDialog& form) {
        auto& users = static_cast<TFormUsers&>(form);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            users.SelectUser(base.plainUser);
            answerText(c.typed);
            dialogs.ExpectMessage(c.message, MessageButton::Ok);
            QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            EXPECT_EQ(users.LvUsers->count(), 2);
        }
        QTest::mouseClick(users.BtClose, Qt::LeftButton);
    });
    main.Action("BtUsers")->trigger();
    std::vector<tavix::TUser> users;
    Db().GetUsers(users, false);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, u"Bob");
}

// The register the export takes its rows from may have been filled before a merge of the other
// copy's save, or an undo of one, hid some of them from Bob: handed every transaction the
// administrator's register held, the export counts and writes only those Bob may see now, read-only
// ones included, and no name of what closes the others to him.
TEST_F(PlainUserCommands, ExportPassesOverRowsHiddenFromHimSinceTheRegisterWasFilled) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartAs(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    ASSERT_EQ(Db().currentUser, base.plainUser);
    std::vector<std::uint64_t> ids = base.HiddenTransactions();
    std::multiset<double> seen{base.openAmount, base.hisAmount};
    for (const std::uint64_t id : base.ChangeableTransactions())
        ids.push_back(id);
    for (const TClosedCase& closed : base.closed)
        if (!closed.hidden) {
            ids.push_back(closed.transaction);
            seen.insert(closed.amount);
        }

    const auto path = folder / "out.qif";
    AnswerExportAsQif(dialogs, path, seen.size());
    TFormExport form(&main);
    EXPECT_TRUE(form.Execute(Db(), ids, {}));
    dialogs.VerifyAllAnswered();

    EXPECT_EQ(QifAmounts(path), seen);
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes.find("Secret"), std::string::npos) << bytes;
}

// The window's Export writes the Transactions panel's register also while another panel is shown,
// and a synchronisation refreshes only the panel shown: what it hid from Bob meanwhile (here the
// administrator's category of the shared income, hidden on the other copy) still stands in that
// register, but is neither counted nor written.
TEST_F(PlainUserCommands, ExportFromAnotherPanelLeavesOutWhatASyncHidSince) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartAs(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    ASSERT_EQ(main.ActivePanel(), 1);
    main.findChild<TAccountsFrame*>()->SelectAccount(base.openAccount);
    Settle();
    main.ActivatePanel(5);
    Settle();
    Db().currentUser = 0;
    Db().BeginUndoStep(tavix::kUndoImport);
    auto food = std::make_unique<tavix::TCategory>(
        *static_cast<const tavix::TCategory*>(Db().FindEntry(base.openCategory, tavix::kTableGeneral)));
    food->GetStrings(Db());
    food->SetAccess(0, 1, 0);
    ASSERT_TRUE(Db().StoreEntry(food));
    Db().currentUser = base.plainUser;
    main.RefreshActivePanel();

    std::vector<tavix::TTransaction> shared;
    tavix::TTransactionQuery query;
    query.accounts = {base.openAccount};
    query.firstDay = ADate::FromYmd(kTestYear, 2, 1);
    query.lastDay = ADate::FromYmd(kTestYear, 2, 31);
    Db().QueryTransactions(shared, Db().defaultCurrency, query);
    std::multiset<double> seen;
    for (const tavix::TTransaction& t : shared)
        seen.insert(t.amountIn - t.amountOut);
    ASSERT_FALSE(seen.empty());
    ASSERT_FALSE(seen.contains(base.openAmount));

    const auto path = folder / "out.qif";
    AnswerExportAsQif(dialogs, path, seen.size());
    main.Action("BtExport")->trigger();
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(QifAmounts(path), seen);
}

// Export writes the Transactions panel's register as the panel would show it now, though another
// panel is shown: only the panel shown is refreshed after a change, and the register, filled
// before, left out a repayment booked on the Loans page and one that an Undo there brought back.
// The register's choice of account holds: the repayment out of Bob's own account is not written.
TEST_F(PlainUserCommands, ExportFromTheLoansPageWritesTheRepaymentsBookedThereSince) {
    TTestResponder dialogs(FailTheTest());
    std::uint64_t sharedLoan = 0, ownLoan = 0;
    const auto path = MakeSharedFile([&](TDataBase& db) {
        const auto addLoan = [&db](const char16_t* name, std::uint64_t account) {
            auto loan = std::make_unique<tavix::TLoan>();
            loan->name = name;
            loan->borrowed = 1;
            loan->amount = loan->totalToPay = 500;
            loan->date = ADate::FromYmd(kTestYear, 1, 10);
            loan->accountId = account;
            loan->currencyId = db.dataBaseHeader.defaultCurrencyId;
            return db.AddEntry(loan, tavix::NewEntryId());
        };
        sharedLoan = addLoan(u"Car loan", base.openAccount);
        ownLoan = addLoan(u"Sofa loan", base.hisAccount);
    });
    AnswerLogIn(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_NO_FATAL_FAILURE(ShowTheSharedAccountAsBob(main));
    const std::multiset<double> before = ExportedAmounts(dialogs, main);
    ASSERT_FALSE(before.empty());

    main.ActivatePanel(4);
    Settle();
    auto* page = main.findChild<TFrameLoansView*>();
    ASSERT_NE(page, nullptr);
    std::uint64_t repayment = 0;
    for (const std::uint64_t loan : {sharedLoan, ownLoan}) {
        ASSERT_NO_FATAL_FAILURE(ClickRow(*page->LoansTree, loan));
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& form) {
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        });
        QTest::mouseClick(page->BtAddRepayment, Qt::LeftButton);
        Settle();
        dialogs.VerifyAllAnswered();
    }
    std::uint64_t ownRepayment = 0;
    std::vector<tavix::TTransaction> stored;
    Db().GetTransactions(stored, false);
    for (const tavix::TTransaction& t : stored) {
        if (t.loanId == sharedLoan) repayment = t.header.id;
        if (t.loanId == ownLoan) ownRepayment = t.header.id;
    }
    ASSERT_NE(repayment, 0u);
    ASSERT_NE(ownRepayment, 0u);
    std::multiset<double> repaid = before;
    repaid.insert(-500);
    EXPECT_EQ(ExportedAmounts(dialogs, main), repaid);

    // Deleted on the Loans page, it is not written; brought back by an Undo there, it is again.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_NO_FATAL_FAILURE(ClickRow(*page->LoansTree, sharedLoan));
    ASSERT_NO_FATAL_FAILURE(ClickRow(page->TransactionsFrame1->Tree(), repayment));
    main.Action("BtDeleteEntry")->trigger();
    Settle();
    ASSERT_EQ(Db().FindEntry(repayment, tavix::kTableTransactions), nullptr);
    EXPECT_EQ(ExportedAmounts(dialogs, main), before);
    main.BtUndo->trigger();
    Settle();
    ASSERT_NE(Db().FindEntry(repayment, tavix::kTableTransactions), nullptr);
    EXPECT_EQ(ExportedAmounts(dialogs, main), repaid);
    EXPECT_EQ(main.ActivePanel(), 4);
}

// Bob deletes a transaction on the Transactions panel, looks at the Overview and takes the delete
// back there: the register, filled without it, wrote the file without it.
TEST_F(PlainUserCommands, ExportFromTheOverviewWritesWhatAnUndoThereBroughtBack) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartAs(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    ASSERT_NO_FATAL_FAILURE(ShowTheSharedAccountAsBob(main));
    const std::multiset<double> before = ExportedAmounts(dialogs, main);
    ASSERT_TRUE(before.contains(base.openAmount));

    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_NO_FATAL_FAILURE(ClickRow(main.findChild<TTransactionsViewFrame*>()->TransactionsFrame1->Tree(),
                                     base.openTransaction));
    main.Action("BtDeleteEntry")->trigger();
    Settle();
    ASSERT_EQ(Db().FindEntry(base.openTransaction, tavix::kTableTransactions), nullptr);
    main.ActivatePanel(0);
    Settle();
    main.BtUndo->trigger();
    Settle();
    ASSERT_NE(Db().FindEntry(base.openTransaction, tavix::kTableTransactions), nullptr);
    EXPECT_EQ(ExportedAmounts(dialogs, main), before);
}

// The category Bob narrows his register to is hidden from him on the other copy: once the save
// took that in, his quick-filter bar lets go of it, as his next log-in would. The button kept its
// name, pressed, over a register that showed nothing under it.
TEST_F(PlainUserCommands, TheQuickFilterBarLetsGoOfACategoryASyncHidFromHim) {
    TTestResponder dialogs(FailTheTest());
    const auto path = MakeSharedFile();
    AnswerLogIn(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_NO_FATAL_FAILURE(ShowTheSharedAccountAsBob(main));
    auto& view = *main.findChild<TTransactionsViewFrame*>();
    main.Action("BtSearch")->trigger();
    Settle();
    TFrameFilters& bar = *view.FrameFilters1;
    ASSERT_TRUE(bar.isVisible());
    ASSERT_NO_FATAL_FAILURE(ChooseCategory(bar, QStringLiteral("Food")));
    TVTNodeTree& rows = view.TransactionsFrame1->Tree().Nodes();
    const auto shown = [&rows](std::uint64_t id) {
        return FindRowBelow(rows.Root(), VTUtils::kRowEntry, id) != nullptr;
    };
    ASSERT_TRUE(shown(base.openTransaction));
    ASSERT_FALSE(shown(base.hisTransaction));

    ASSERT_NO_FATAL_FAILURE(HideCategoryElsewhere(path, base.openCategory));
    main.Action("BtSave")->trigger();
    Settle();
    ASSERT_TRUE(Db().IsCategoryHidden(base.openCategory));
    ExpectNoCategoryChosen(bar, QStringLiteral("Categories"));
    EXPECT_TRUE(shown(base.hisTransaction)) << "the register is no longer narrowed to it";
}

// The same on the Budget and Loans pages: a category of the page's own kind, chosen in the page's
// bar and then hidden from Bob by the other copy, leaves the bar once the save took that in.
void PlainUserCommands::QuickFilterBarLetsGoOfACategoryASyncHid(
    int panel, tavix::CategoryRoot kind, const std::function<TFrameFilters&(TFormMain&)>& barOf) {
    TTestResponder dialogs(FailTheTest());
    std::uint64_t plan = 0;
    const auto path = MakeSharedFile([&plan, kind](TDataBase& db) {
        auto category = std::make_unique<tavix::TCategory>();
        category->parentId = static_cast<std::uint64_t>(kind);
        category->name = u"Shared plan";
        plan = db.AddEntry(category, tavix::NewEntryId());
        EXPECT_NE(plan, 0u);
    });
    AnswerLogIn(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_EQ(Db().currentUser, base.plainUser);
    ASSERT_NO_FATAL_FAILURE(ShowActive(main));
    main.ActivatePanel(panel);
    Settle();
    main.Action("BtSearch")->trigger();
    Settle();
    TFrameFilters& bar = barOf(main);
    ASSERT_TRUE(bar.isVisible());
    const QString unchosen = bar.Buttons[TFrameFilters::kCategory]->text();
    ASSERT_NO_FATAL_FAILURE(ChooseCategory(bar, QStringLiteral("Shared plan")));

    ASSERT_NO_FATAL_FAILURE(HideCategoryElsewhere(path, plan));
    main.Action("BtSave")->trigger();
    Settle();
    ASSERT_TRUE(Db().IsCategoryHidden(plan));
    ExpectNoCategoryChosen(bar, unchosen);
}

TEST_F(PlainUserCommands, TheBudgetPagesQuickFilterBarLetsGoOfACategoryASyncHidFromHim) {
    QuickFilterBarLetsGoOfACategoryASyncHid(3, tavix::kRootBudgets, [](TFormMain& main) -> TFrameFilters& {
        return *main.findChild<TFrameBudgetView*>()->FrameFilters1;
    });
}

TEST_F(PlainUserCommands, TheLoansPagesQuickFilterBarLetsGoOfACategoryASyncHidFromHim) {
    QuickFilterBarLetsGoOfACategoryASyncHid(4, tavix::kRootLoans, [](TFormMain& main) -> TFrameFilters& {
        return *main.findChild<TFrameLoansView*>()->FrameFilters1;
    });
}

// Every text the shown widgets of the window hold: captions, edit and list texts, and every cell
// of every list.
QStringList ShownTexts(QWidget& window) {
    QStringList texts;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts << edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (view == nullptr || view->model() == nullptr) continue;
        const QAbstractItemModel& model = *view->model();
        const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                for (int column = 0; column < model.columnCount(parent); ++column)
                    texts << model.data(model.index(row, column, parent)).toString();
                walk(model.index(row, 0, parent));
            }
        };
        walk({});
    }
    return texts;
}

// Bob logs in after the administrator in the same window, the file opened again: no panel shows
// him a name of what is hidden from him, though every panel showed it to the administrator.
// The window's Edit and Delete belong to the list that holds the keyboard on the Loans panel: on a
// repayment they are the repayment's, whatever the loans picked above allow, and back on the loans
// they are the loans' again. They followed the loans alone, so with two loans picked Edit stayed
// off on a repayment the user may change, and so did Delete under a loan he may only read.
void PlainUserCommands::EditItemsFollowTheLoansPanelsFocusedList(const QString& user,
                                                                 const QString& password) {
    TTestResponder dialogs(FailTheTest());
    std::uint64_t loans[2] = {};
    std::uint64_t repayment = 0;
    std::uint64_t lockedLoan = 0, lockedRepayment = 0;
    const auto path = MakeSharedFile([&](TDataBase& db) {
        for (std::uint64_t& id : loans) {
            auto loan = std::make_unique<tavix::TLoan>();
            loan->name = &id == &loans[0] ? u"Car loan" : u"Sofa loan";
            loan->borrowed = 1;
            loan->amount = loan->totalToPay = 500;
            loan->date = ADate::FromYmd(kTestYear, 1, 10);
            loan->accountId = base.openAccount;
            loan->currencyId = db.dataBaseHeader.defaultCurrencyId;
            id = db.AddEntry(loan, tavix::NewEntryId());
            EXPECT_NE(id, 0u);
        }
        tavix::TTransaction paid;
        paid.loanId = loans[1];
        paid.date = ADate::FromYmd(kTestYear, 2, 10);
        paid.sourceAccount = base.openAccount;
        paid.amountOut = 50;
        paid.description = u"Sofa repayment";
        repayment = db.AddTransaction(paid);
        EXPECT_NE(repayment, 0u);
        // The administrator's loan that Bob may only read, repaid from the account he may use.
        auto locked = std::make_unique<tavix::TLoan>();
        locked->name = u"Locked loan";
        locked->borrowed = 1;
        locked->amount = locked->totalToPay = 300;
        locked->date = ADate::FromYmd(kTestYear, 1, 12);
        locked->currencyId = db.dataBaseHeader.defaultCurrencyId;
        locked->SetAccess(1, 0, 0);
        lockedLoan = db.AddEntry(locked, tavix::NewEntryId());
        paid.loanId = lockedLoan;
        paid.description = u"Locked repayment";
        lockedRepayment = db.AddTransaction(paid);
        EXPECT_NE(lockedRepayment, 0u);
    });
    AnswerLogIn(dialogs, user, password);
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_NO_FATAL_FAILURE(ShowActive(main));
    main.ActivatePanel(4);
    Settle();
    auto* page = main.findChild<TFrameLoansView*>();
    ASSERT_NE(page, nullptr);
    QAction* editItem = main.Action("BtEditEntry");
    QAction* deleteItem = main.Action("BtDeleteEntry");
    const auto click = [](TVirtualDrawTree& tree, TVTNode* row, Qt::KeyboardModifiers keys = {}) {
        ASSERT_NE(row, nullptr);
        tree.scrollTo(tree.IndexOf(row));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, keys, tree.visualRect(tree.IndexOf(row)).center());
        Settle();
    };
    TVirtualDrawTree& loansTree = *page->LoansTree;
    TVirtualDrawTree& repayments = page->TransactionsFrame1->Tree();
    const auto loanRow = [&](std::uint64_t id) {
        return FindRowBelow(loansTree.Nodes().Root(), VTUtils::kRowEntry, id);
    };
    const auto repaymentRow = [&](std::uint64_t id) {
        return FindRowBelow(repayments.Nodes().Root(), VTUtils::kRowEntry, id);
    };

    // Both loans picked, the sofa loan's repayment below: no single loan to edit.
    click(loansTree, loanRow(loans[0]));
    click(loansTree, loanRow(loans[1]), Qt::ControlModifier);
    ASSERT_EQ(loansTree.Nodes().SelectedCount(), 2);
    EXPECT_FALSE(editItem->isEnabled());
    EXPECT_TRUE(deleteItem->isEnabled());

    // A click on the repayment: Edit opens it.
    click(repayments, repaymentRow(repayment));
    EXPECT_TRUE(repayments.hasFocus());
    EXPECT_TRUE(editItem->isEnabled());
    EXPECT_TRUE(deleteItem->isEnabled());
    bool opened = false;
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&opened](QDialog& form) {
        opened = true;
        form.reject();
    });
    editItem->trigger();
    Settle();
    dialogs.VerifyAllAnswered();
    EXPECT_TRUE(opened);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    // The keyboard back on the loans: Edit is theirs again, and off.
    loansTree.setFocus();
    Settle();
    EXPECT_FALSE(editItem->isEnabled());
    EXPECT_TRUE(deleteItem->isEnabled());

    // Delete on the repayment takes the repayment, never the loans picked above it.
    click(repayments, repaymentRow(repayment));
    EXPECT_TRUE(editItem->isEnabled());
    deleteItem->trigger();
    Settle();
    EXPECT_EQ(Db().FindEntry(repayment, tavix::kTableTransactions), nullptr);
    for (const std::uint64_t id : loans)
        EXPECT_NE(Db().FindEntry(id, tavix::kTableGeneral), nullptr);

    // A loan Bob may only read has its Delete off for him; on its repayment, which he may change,
    // Delete is the repayment's and takes it.
    click(loansTree, loanRow(lockedLoan));
    EXPECT_EQ(deleteItem->isEnabled(), Db().currentUser == 0);
    click(repayments, repaymentRow(lockedRepayment));
    EXPECT_TRUE(deleteItem->isEnabled());
    deleteItem->trigger();
    Settle();
    EXPECT_EQ(Db().FindEntry(lockedRepayment, tavix::kTableTransactions), nullptr);
    EXPECT_NE(Db().FindEntry(lockedLoan, tavix::kTableGeneral), nullptr);
}

TEST_F(PlainUserCommands, EditItemsFollowTheLoansPanelsFocusedListForTheAdministrator) {
    EditItemsFollowTheLoansPanelsFocusedList(QStringLiteral("Administrator"), QStringLiteral("admin's"));
}

TEST_F(PlainUserCommands, EditItemsFollowTheLoansPanelsFocusedListForBob) {
    EditItemsFollowTheLoansPanelsFocusedList(QStringLiteral("Bob"), QStringLiteral("bob's"));
}

// The window's Delete follows the Transactions panel's register: it passes over silently what the
// user may not change, so over a transaction Bob may only read it is off for him, and on again once
// one of his is picked with it, which it then takes alone. The administrator may delete either.
void PlainUserCommands::DeleteFollowsWhatTheTransactionsPanelMayDelete(const QString& user,
                                                                       const QString& password) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartAs(dialogs, user, password);
    ASSERT_TRUE(Db().IsOpen());
    ASSERT_NO_FATAL_FAILURE(ShowActive(main));
    main.ActivatePanel(1);
    Settle();
    auto* panel = main.findChild<TTransactionsViewFrame*>();
    ASSERT_NE(panel, nullptr);
    // The shared account, as he picks it in the panel's account tree.
    auto* accounts = main.findChild<TAccountsFrame*>();
    ASSERT_NE(accounts, nullptr);
    accounts->SelectAccount(base.openAccount);
    Settle();
    TVirtualDrawTree& tree = panel->TransactionsFrame1->Tree();
    QAction* deleteItem = main.Action("BtDeleteEntry");
    const bool administrator = Db().currentUser == 0;
    const auto click = [&tree](std::uint64_t id, Qt::KeyboardModifiers keys = {}) {
        TVTNode* row = FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, id);
        ASSERT_NE(row, nullptr) << id;
        tree.scrollTo(tree.IndexOf(row));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, keys, tree.visualRect(tree.IndexOf(row)).center());
        Settle();
    };
    const auto readOnly =
        std::find_if(base.closed.begin(), base.closed.end(), [this](const TClosedCase& closed) {
            return !closed.hidden && closed.account == base.openAccount;
        });
    ASSERT_NE(readOnly, base.closed.end());

    click(readOnly->transaction);
    EXPECT_EQ(deleteItem->isEnabled(), administrator);
    click(base.openTransaction, Qt::ControlModifier);
    ASSERT_EQ(tree.Nodes().SelectedCount(), 2u);
    EXPECT_TRUE(deleteItem->isEnabled());
    deleteItem->trigger();
    Settle();
    EXPECT_EQ(Db().FindEntry(base.openTransaction, tavix::kTableTransactions), nullptr);
    EXPECT_EQ(Db().FindEntry(readOnly->transaction, tavix::kTableTransactions) == nullptr, administrator);
}

TEST_F(PlainUserCommands, DeleteFollowsWhatTheTransactionsPanelMayDeleteForTheAdministrator) {
    DeleteFollowsWhatTheTransactionsPanelMayDelete(QStringLiteral("Administrator"),
                                                   QStringLiteral("admin's"));
}

TEST_F(PlainUserCommands, DeleteFollowsWhatTheTransactionsPanelMayDeleteForBob) {
    DeleteFollowsWhatTheTransactionsPanelMayDelete(QStringLiteral("Bob"), QStringLiteral("bob's"));
}

TEST_F(PlainUserCommands, NoPanelShowsBobWhatTheAdministratorSawBeforeHim) {
    TTestResponder dialogs(FailTheTest());
    const ADate today = tavix::MakeDate(TestToday());
    const auto path = MakeSharedFile([&](TDataBase& db) {
        tavix::TBudget budget;
        budget.name = u"Secret budget";
        budget.amount = 100;
        budget.category = base.hiddenCategory;
        budget.currencyId = db.dataBaseHeader.defaultCurrencyId;
        auto budgetEntry = std::make_unique<tavix::TBudget>(budget);
        EXPECT_NE(db.AddEntry(budgetEntry, tavix::NewEntryId()), 0u);
        tavix::TLoan loan;
        loan.name = u"Secret loan";
        loan.amount = loan.totalToPay = 500;
        loan.date = today;
        loan.category = base.hiddenCategory;
        loan.currencyId = db.dataBaseHeader.defaultCurrencyId;
        auto loanEntry = std::make_unique<tavix::TLoan>(loan);
        EXPECT_NE(db.AddEntry(loanEntry, tavix::NewEntryId()), 0u);
        tavix::TScheduledTransaction rent;
        rent.sourceAccount = base.hiddenAccount;
        rent.amountOut = 20;
        rent.description = u"Secret rent";
        rent.recurrence.kind = tavix::TRecurrence::kEveryNDays;
        rent.recurrence.number = 7;
        rent.recurrence.startDate = ADate{today.count + 3};
        EXPECT_NE(db.AddScheduledTransaction(rent), 0u);
        tavix::TEvent meeting;
        meeting.title = u"Secret meeting";
        meeting.date = meeting.secondDate = today;
        meeting.category = base.hiddenCategory;
        EXPECT_NE(db.AddEvent(meeting), 0u);
    });
    const auto visitPanels = [&](TFormMain& main) {
        QStringList seen;
        for (const PanelInfo& panel : Panels()) {
            main.ActivatePanel(panel.number);
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
            for (const QString& text : ShownTexts(main))
                if (text.contains(QStringLiteral("Secret")))
                    seen << QStringLiteral("%1: %2").arg(QString::fromLatin1(panel.frameName), text);
        }
        return seen;
    };
    AnswerLogIn(dialogs, QStringLiteral("Administrator"), QStringLiteral("admin's"));
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_EQ(Db().currentUser, 0u);
    const QStringList administrators = visitPanels(main);
    for (const char* panel : {"TodayViewFrame1", "FrameBudgetView1", "FrameLoansView1", "SchedulerViewFrame1",
                              "EventsViewFrame1"})
        EXPECT_FALSE(administrators.filter(QString::fromLatin1(panel)).isEmpty()) << panel;
    // The administrator narrows the report to a category hidden from Bob, and leaves the bar shown.
    main.ActivatePanel(5);
    auto* reports = main.findChild<TFrameReportsView*>();
    ASSERT_NE(reports, nullptr);
    PostWindowMessage(reports->Handle(), FrameMessage::QuickFilterShown, 0, 1);
    QCoreApplication::processEvents();
    TFrameFilters& bar = *reports->FrameFilters1;
    QMenu& categories = *bar.Menus[TFrameFilters::kCategory];
    Q_EMIT categories.aboutToShow();
    QAction* secret = nullptr;
    for (QAction* item : categories.actions())
        if (item->text() == QStringLiteral("Secret category")) secret = item;
    ASSERT_NE(secret, nullptr);
    bar.DimensionMenuItemClick(TFrameFilters::kCategory, *secret);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(bar.Buttons[TFrameFilters::kCategory]->text().toStdString(), "Secret category");

    AnswerLogIn(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    main.OpenDataBase(path, false);
    ASSERT_EQ(Db().currentUser, base.plainUser);
    EXPECT_EQ(visitPanels(main).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(bar.Buttons[TFrameFilters::kCategory]->text().toStdString(), "Categories");
    // Nor is his report narrowed to it.
    std::vector<std::uint64_t> chosen;
    bar.GetCategories(chosen);
    EXPECT_TRUE(chosen.empty());
}

// The administrator removes Bob on the other copy while Bob works on this one and books privately.
// Once his program meets that, by Sync now or by saving over the other's save of the one file, it
// tells him and asks who logs in, Bob no longer offered: he used to go on as nobody, with the
// rights he had. What he booked stays. Nobody logging in saves the data base, his booking in it,
// and closes it; the administrator logging in goes on with it. Dora, whom the administrator added
// there, may log in as well; undoing the synchronisation that brought her takes her away again, and
// the prompt comes back.
TEST_F(PlainUserCommands, AUserRemovedOnTheOtherCopyIsToldAndAskedToLogInAgain) {
    const struct {
        const char* name;
        bool bySync;
        const char* logsIn; // null: nobody
        bool undone;        // the synchronisation, once she logged in
    } cases[] = {
        {"Sync now, nobody logs in", true, nullptr, false},
        {"Sync now, the administrator logs in", true, "Administrator", false},
        {"saved over the other's save", false, "Administrator", false},
        {"Sync now, Dora logs in and undoes it", true, "Dora", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stick = folder / "Stick" / "Shared.lgd";
        TTestResponder dialogs(FailTheTest());
        // Carol keeps the prompt a choice of users once Bob is gone.
        const auto path = MakeSharedFile([](TDataBase& db) { EXPECT_NE(AddUserAccount(db, u"Carol"), 0u); });
        AnswerLogIn(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
        TFormMain& main = Start({PathToQString(path)});
        ASSERT_EQ(Db().currentUser, base.plainUser);
        if (c.bySync) {
            const std::string id = std::to_string(Db().dataBaseHeader.dataBaseId);
            std::filesystem::create_directories(stick.parent_path());
            SetIni("Synchronization", id + "_enabled", "1");
            SetIni("Synchronization", id, stick.string());
            main.Action("BtSyncNow")->trigger();
            ASSERT_TRUE(std::filesystem::exists(stick));
        }
        Db().BeginUndoStep(tavix::kUndoAdd);
        tavix::TTransaction income;
        income.targetAccount = base.openAccount;
        income.amountIn = 5;
        income.date = tavix::MakeDate(TestToday());
        income.SetAccess(0, 1, 0);
        const std::uint64_t booked = Db().AddTransaction(income);
        ASSERT_NE(booked, 0u);
        ASSERT_NO_FATAL_FAILURE(SaveElsewhere(c.bySync ? stick : path, [this](TDataBase& other) {
            ASSERT_TRUE(RemoveUserAccount(other, base.plainUser));
            ASSERT_TRUE(SetUserPassword(other, AddUserAccount(other, u"Dora"), u"dora's"));
        }));

        dialogs.ExpectMessage(QStringLiteral("Your user was removed on the other copy"), MessageButton::Ok);
        dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&c](QDialog& form) {
            auto& prompt = static_cast<TFormPasswordCheck&>(form);
            EXPECT_EQ(prompt.CbUser->findText(QStringLiteral("Bob")), -1);
            EXPECT_NE(prompt.CbUser->findText(QStringLiteral("Carol")), -1);
            if (c.logsIn == nullptr) {
                QTest::mouseClick(prompt.BtCancel, Qt::LeftButton);
                return;
            }
            const QString user = QString::fromUtf8(c.logsIn);
            prompt.CbUser->setCurrentIndex(prompt.CbUser->findText(user));
            QTest::keyClicks(prompt.EdPassword, user == QStringLiteral("Dora") ? QStringLiteral("dora's")
                                                                               : QStringLiteral("admin's"));
            QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        });
        main.Action(c.bySync ? "BtSyncNow" : "BtSave")->trigger();
        dialogs.VerifyAllAnswered();
        if (c.undone) {
            EXPECT_TRUE(Caption().endsWith(QStringLiteral(" - Dora")));
            dialogs.ExpectMessage(QStringLiteral("Your user was removed"), MessageButton::Ok);
            AnswerLogIn(dialogs, QStringLiteral("Administrator"), QStringLiteral("admin's"));
            main.Action("BtUndo")->trigger();
            dialogs.VerifyAllAnswered();
            EXPECT_EQ(Db().currentUser, 0u);
            EXPECT_NE(Db().FindEntry(base.plainUser, tavix::kTableGeneral), nullptr) << "back with the undo";
            window.reset();
            std::error_code error;
            std::filesystem::remove(Db().SyncBaseFile(stick), error);
            ASSERT_EQ(Db().Close(true), DataBaseResult::Done);
            std::filesystem::remove_all(stick.parent_path(), error);
            std::filesystem::remove(path, error);
            continue;
        }

        if (c.logsIn != nullptr) {
            ASSERT_TRUE(Db().IsOpen());
            EXPECT_EQ(Db().currentUser, 0u);
            EXPECT_TRUE(Caption().endsWith(QStringLiteral(" - Administrator")));
            EXPECT_NE(Db().FindEntry(booked, tavix::kTableTransactions), nullptr);
            ASSERT_EQ(Db().Close(false), DataBaseResult::Done);
        } else {
            EXPECT_FALSE(Db().IsOpen());
            EXPECT_FALSE(main.Action("BtSave")->isEnabled());
        }
        TDataBase saved;
        ASSERT_EQ(saved.Open(path), DataBaseResult::Done);
        ASSERT_TRUE(saved.SetCurrentUser(0));
        EXPECT_EQ(saved.FindEntry(base.plainUser, tavix::kTableGeneral), nullptr);
        const tavix::TBaseEntry* kept = saved.FindEntry(booked, tavix::kTableTransactions);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->header.owner, 0u) << "his removal hands what he owned over";

        window.reset();
        std::error_code error;
        if (c.bySync) std::filesystem::remove(saved.SyncBaseFile(stick), error);
        std::filesystem::remove_all(stick.parent_path(), error);
        std::filesystem::remove(path, error);
    }
}

// Bob, the last user, is removed on the other copy: no user is left to choose, and the prompt asks
// for the administrator's password before anyone goes on with the administrator's rights.
TEST_F(PlainUserCommands, WithTheLastUserRemovedOnlyTheAdministratorsPasswordLetsHimGoOn) {
    TTestResponder dialogs(FailTheTest());
    const auto path = MakeSharedFile();
    AnswerLogIn(dialogs, QStringLiteral("Bob"), QStringLiteral("bob's"));
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_EQ(Db().currentUser, base.plainUser);
    ASSERT_NO_FATAL_FAILURE(SaveElsewhere(
        path, [this](TDataBase& other) { ASSERT_TRUE(RemoveUserAccount(other, base.plainUser)); }));

    dialogs.ExpectMessage(QStringLiteral("Your user was removed on the other copy"), MessageButton::Ok);
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        EXPECT_TRUE(prompt.CbUser->isHidden()) << "no user is left to choose";
        dialogs.ExpectMessage(QStringLiteral("Invalid password!"), MessageButton::Ok);
        QTest::keyClicks(prompt.EdPassword, QStringLiteral("bob's"));
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        EXPECT_TRUE(prompt.isVisible());
        QTest::mouseClick(prompt.BtCancel, Qt::LeftButton);
    });
    main.Action("BtSave")->trigger();
    dialogs.VerifyAllAnswered();
    EXPECT_FALSE(Db().IsOpen());

    // Nor does the next start let anyone in without it.
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        EXPECT_TRUE(prompt.CbUser->isHidden());
        QTest::mouseClick(prompt.BtCancel, Qt::LeftButton);
    });
    main.OpenDataBase(path, false);
    dialogs.VerifyAllAnswered();
    EXPECT_FALSE(Db().IsOpen());
}

} // namespace

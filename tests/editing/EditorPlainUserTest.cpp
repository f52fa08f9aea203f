// The transaction editor as a plain user of a shared data base: the accounts he may not see are not
// offered, an entry that would fall into an account or under a reference he may only read cannot be
// stored, and one he may only read opens locked.

#include "EditorTestSupport.h"

#include "AccountItemDrawing.h"
#include "AmountEdit.h"
#include "BuiltInCurrencies.h"
#include "PlainUserBase.h"
#include "RuntimeMenus.h"
#include "SuggestionThreads.h"
#include "TransactionBasicSettingsFrame.h"
#include "TransactionFrames.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitTransaction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using tavix::testing::TPlainUserBase;

class EditorPlainUser : public EditorTest {
protected:
    EditorPlainUser() {
        base = tavix::testing::AddPlainUserBase(*db, db->dataBaseHeader.defaultCurrencyId,
                                                tavix::ADate{kEditorToday});
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        InstallTransactionFrames();
    }
    ~EditorPlainUser() override {
        SetTransactionFormFramesMaker(nullptr);
        SuggestionThreads::WaitUntilIdle();
        db->currentUser = 0;
    }

    static QStringList Items(const QComboBox& list) {
        QStringList items;
        for (int i = 0; i < list.count(); ++i)
            items << list.itemData(i, kAccountNameRole).toString();
        return items;
    }

    TPlainUserBase base;
};

// A new entry from the shared account: whatever account he sends it to and whatever he files it
// under, OK is on exactly when he may change the entry so made, and a click on it stores exactly then.
TEST_F(EditorPlainUser, ANewEntryIsStoredOnlyWhereHeMayChangeIt) {
    const struct {
        const char* name;
        const char* target; // a transfer into this account; otherwise an expense
        std::uint64_t tavix::TTaggedEntry::*reference;
        std::uint64_t value;
        bool stored;
    } cases[] = {
        {"transfer into his own account", "Bob's own", nullptr, 0, true},
        {"transfer into a read-only account", "Locked account", nullptr, 0, false},
        {"transfer into an account of a read-only group", "In locked group", nullptr, 0, false},
        {"expense filed under an open category", nullptr, &tavix::TTaggedEntry::category, base.openCategory,
         true},
        {"expense filed under a read-only category", nullptr, &tavix::TTaggedEntry::category,
         base.readOnlyCategory, false},
        {"expense below a read-only parent", nullptr, &tavix::TTaggedEntry::category, base.belowReadOnly,
         false},
        {"expense for a read-only payee", nullptr, &tavix::TTaggedEntry::payee, base.readOnlyPayee, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = db->EntryCount(tavix::kTableTransactions);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            QCoreApplication::processEvents();
            if (c.target != nullptr) {
                form.TypeButton(2)->trigger();
                QCoreApplication::processEvents();
                auto* target = form.findChild<QComboBox*>(QStringLiteral("CBTargetAccount"));
                ASSERT_NE(target, nullptr);
                const QStringList offered = Items(*target);
                for (const char* hidden : {"Secret account", "In secret group"})
                    EXPECT_FALSE(offered.contains(QString::fromLatin1(hidden))) << hidden;
                const int row = offered.indexOf(QString::fromLatin1(c.target));
                ASSERT_GE(row, 0) << offered.join(QStringLiteral(", ")).toStdString();
                target->setCurrentIndex(row);
            } else {
                tavix::TTaggedEntry references;
                references.*c.reference = c.value;
                form.CategorySelector()->LoadFrom(references, {});
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(form.AccessBar().IsOkEnabled(), c.stored);
            auto* ok = form.findChild<QPushButton*>(QStringLiteral("BtOk"));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
            if (form.isVisible()) form.reject();
        });
        TFormTransaction form;
        const std::uint64_t id =
            form.ExecuteNew(false, true, -12, 0, DateTimeOf(kEditorToday), base.openAccount);
        EXPECT_EQ(id != 0, c.stored);
        EXPECT_EQ(db->EntryCount(tavix::kTableTransactions), before + (c.stored ? 1 : 0));
        if (id != 0) db->Undo();
    }
}

// The account list shows the cleared balance of what was booked since the balances were last
// worked out, as a repayment entered from the Loans page is.
TEST_F(EditorPlainUser, TheAccountListShowsBookingsMadeOnOtherPages) {
    std::vector<tavix::TAccount> accounts;
    db->QueryAccounts(accounts, 0, true, tavix::ADate::Today()); // as the account tree did
    const auto open = std::find_if(accounts.begin(), accounts.end(), [this](const tavix::TAccount& account) {
        return account.header.id == base.openAccount;
    });
    ASSERT_NE(open, accounts.end());
    const QString expected =
        QString::fromStdU16String(db->FormatAmount(open->clearedBalance - 1234.5, open->currencyId, true));
    db->BeginUndoStep(2);
    tavix::TTransaction repayment;
    repayment.date = tavix::ADate{kEditorToday};
    repayment.sourceAccount = base.openAccount;
    repayment.amountOut = 1234.5;
    repayment.status = tavix::kTransactionCleared;
    ASSERT_NE(db->AddTransaction(repayment), 0u);

    QString shown;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>(QStringLiteral("CBAccount"));
        ASSERT_NE(list, nullptr);
        shown = list->currentData(kAccountBalanceRole).toString();
        dialog.reject();
    });
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteNew(false, true, -1, 0, DateTimeOf(kEditorToday), base.openAccount), 0u);
    EXPECT_EQ(shown, expected);
}

// A category, payee or project read-only for him would lock the entry filed under it: the menus
// show it, but do not offer it, as the actions panel does. Tags lock nothing.
TEST_F(EditorPlainUser, ReferencesHeMayOnlyReadAreShownButNotOffered) {
    using P = TFrameCategorySelector;
    const struct {
        const char* name;
        P::Part part;
        const char* item;
        std::uint64_t id;
        bool offered;
    } cases[] = {
        {"open category", P::PartCategory, "CatMenu_Item", base.openCategory, true},
        {"read-only category", P::PartCategory, "CatMenu_Item", base.readOnlyCategory, false},
        {"read-only parent itself", P::PartCategory, "CatMenu_Root", base.readOnlyParent, false},
        {"below a read-only parent", P::PartCategory, "CatMenu_Item", base.belowReadOnly, false},
        {"open payee", P::PartPayee, "CatMenu_Item", base.openPayee, true},
        {"read-only payee", P::PartPayee, "CatMenu_Item", base.readOnlyPayee, false},
        {"read-only project", P::PartProject, "CatMenu_Item", base.readOnlyProject, false},
    };
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        form.TypeButton(2)->trigger(); // a transfer lists every category tree
        QCoreApplication::processEvents();
        TFrameCategorySelector& selector = *form.CategorySelector();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            selector.BuildMenu(c.part, true);
            QAction* item = FindMenuItemByName(*selector.Menu(c.part),
                                               QString::fromLatin1(c.item) + QString::number(c.id));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isEnabled(), c.offered);
            item->trigger();
            tavix::TTransaction written;
            selector.StoreTo(written, written.tags);
            const std::uint64_t chosen = c.part == P::PartCategory ? written.category
                                         : c.part == P::PartPayee  ? written.payee
                                                                   : written.project;
            EXPECT_EQ(chosen == c.id, c.offered);
            EXPECT_TRUE(form.AccessBar().IsOkEnabled());
            selector.LoadFrom(tavix::TTaggedEntry{}, {});
        }
        form.reject();
    });
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteNew(false, true, -1, 0, DateTimeOf(kEditorToday), base.openAccount), 0u);
}

// Every transaction he may only read, whatever closes it, opens locked; a change and a click on OK
// leave it as it was. His own entries still open for changes.
TEST_F(EditorPlainUser, EveryEntryHeMayOnlyReadOpensLockedAndStaysAsItWas) {
    std::vector<std::pair<std::string, std::uint64_t>> entries;
    for (const tavix::testing::TClosedCase& closed : base.closed)
        if (!closed.hidden) entries.emplace_back(closed.name, closed.transaction);
    for (const std::uint64_t id : base.ChangeableTransactions())
        entries.emplace_back("changeable", id);
    for (const auto& [name, id] : entries) {
        SCOPED_TRACE(name);
        const bool changeable = name == "changeable";
        const std::uint8_t favouriteBefore = StoredTransaction(id).favourite;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            QCoreApplication::processEvents();
            EXPECT_EQ(form.AccessBar().IsOkEnabled(), changeable);
            form.CustomCheck()->setChecked(favouriteBefore == 0);
            QCoreApplication::processEvents();
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
            if (form.isVisible()) form.reject();
        });
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteEdit(false, id) != 0, changeable);
        EXPECT_EQ(StoredTransaction(id).favourite != favouriteBefore, changeable);
        if (changeable) db->Undo();
    }
}

// A transfer between an account he sees and one hidden from him opens locked and shows neither the
// hidden side's amount nor the exchange rate, which with his own amount would give it away, nor the
// hidden account's currency; the keys start in what he sees. Between two accounts he sees
// both amounts and the rate show. A shown amount is the one stored for its side,
// also where both accounts count in one currency and the amounts differ (as after an account took
// another currency): the recalculation must not carry the hidden figure into his field.
TEST_F(EditorPlainUser, ATransferShowsNoAmountOfASideHiddenFromHim) {
    const std::uint64_t pounds = tavix::BuiltInCurrencyId(2);
    ASSERT_NE(pounds, db->dataBaseHeader.defaultCurrencyId);
    ASSERT_TRUE(db->SetCurrentUser(0));
    const std::uint64_t secretPounds = AddAccount(u"Secret pounds", pounds, {.hidden = 1});
    const std::uint64_t seenPounds = AddAccount(u"Seen pounds", pounds);
    const auto transfer = [&](std::uint64_t source, std::uint64_t target) {
        tavix::TTransaction t;
        t.date = tavix::ADate{kEditorToday};
        t.sourceAccount = source;
        t.targetAccount = target;
        t.amountOut = 77;
        t.amountIn = 40;
        t.description = u"Moved";
        return db->AddTransaction(t);
    };
    const struct {
        const char* name;
        std::uint64_t source, target, id;
        bool withdrawn, rate, received;
    } cases[] = {
        {"out of a hidden account", secretPounds, base.openAccount, transfer(secretPounds, base.openAccount),
         false, false, true},
        {"into a hidden account", base.openAccount, secretPounds, transfer(base.openAccount, secretPounds),
         true, false, false},
        {"into a hidden account of his currency", base.openAccount, base.hiddenAccount,
         transfer(base.openAccount, base.hiddenAccount), true, false, false},
        {"out of a hidden account of his currency", base.hiddenAccount, base.openAccount,
         transfer(base.hiddenAccount, base.openAccount), false, false, true},
        {"between accounts he sees", seenPounds, base.openAccount, transfer(seenPounds, base.openAccount),
         true, true, true},
    };
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            QCoreApplication::processEvents();
            auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
            const auto field = [&basic](const char* name) {
                return basic.findChild<QLineEdit*>(QString::fromLatin1(name));
            };
            const auto shown = [&field](const char* name) { return field(name)->displayText(); };
            EXPECT_EQ(shown("EdPrice").isEmpty(), !c.withdrawn) << shown("EdPrice").toStdString();
            EXPECT_EQ(shown("EdQuantity").isEmpty(), !c.rate) << shown("EdQuantity").toStdString();
            EXPECT_EQ(shown("EdAmount").isEmpty(), !c.received) << shown("EdAmount").toStdString();
            const auto stored = [this](double amount, std::uint64_t account) {
                return QString::fromStdU16String(db->FormatAccountAmount(amount, account, false));
            };
            if (c.withdrawn) {
                EXPECT_EQ(shown("EdPrice"), stored(77, c.source));
            }
            if (c.received) {
                EXPECT_EQ(shown("EdAmount"), stored(40, c.target));
            }
            EXPECT_EQ(form.AccessBar().IsOkEnabled(), c.rate) << "locked where a side is hidden";
            EXPECT_EQ(field("EdQuantity")->toolTip().isEmpty(), !c.rate);
            // The currency panel names the currency of his side's amount, the received one, or
            // none where that side is hidden; the pounds are only in accounts he does not see or
            // that send.
            const QString caption = form.Panel(TFormTransaction::TagCurrency)->Caption();
            EXPECT_FALSE(caption.contains(QStringLiteral("Pound"))) << caption.toStdString();
            EXPECT_EQ(caption == QStringLiteral("Transaction currency"), !c.received)
                << caption.toStdString();
            // Not in a blanked field: in the amount he sees, or where that takes no keys (between
            // accounts of one currency) in the description.
            const char* keys = c.received                      ? "EdAmount"
                               : field("EdPrice")->isEnabled() ? "EdPrice"
                                                               : "EdDescription";
            EXPECT_EQ(form.focusWidget(), field(keys)) << form.focusWidget()->objectName().toStdString();
            // Nor does the calculator show what the field does not, by its button or by a key.
            const struct {
                const char* name;
                bool seen;
            } fields[] = {{"EdPrice", c.withdrawn}, {"EdQuantity", c.rate}, {"EdAmount", c.received}};
            for (const auto& each : fields) {
                SCOPED_TRACE(each.name);
                auto* amount = static_cast<TAmountEdit*>(field(each.name));
                // Between accounts of one currency the withdrawn amount and the rate are off anyway.
                EXPECT_EQ(amount->CalculatorButton()->isEnabled(), each.seen && amount->isEnabled());
                if (!each.seen) {
                    // A calculator opened here would be an unexpected modal dialog.
                    QTest::keyClick(amount, Qt::Key_Plus);
                    EXPECT_TRUE(amount->displayText().isEmpty());
                }
            }
            form.reject();
        });
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteEdit(false, c.id), 0u);
        const tavix::TTransaction stored = StoredTransaction(c.id);
        EXPECT_EQ(stored.amountOut, 77);
        EXPECT_EQ(stored.amountIn, 40);
        if (c.rate) continue;

        // His copy leaves the hidden account out, for him to pick one of his own, and with it
        // what moved there: no field shows it.
        const QString hiddenFigure = c.withdrawn ? QStringLiteral("40") : QStringLiteral("77");
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            QCoreApplication::processEvents();
            auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
            for (const char* name : {"EdPrice", "EdQuantity", "EdAmount", "EdTax"}) {
                const QString shown = basic.findChild<QLineEdit*>(QString::fromLatin1(name))->displayText();
                EXPECT_FALSE(shown.contains(hiddenFigure)) << name << ": " << shown.toStdString();
            }
            form.reject();
        });
        TFormTransaction copyForm;
        EXPECT_EQ(
            copyForm.ExecuteCopy({.scheduled = false, .sourceId = c.id, .date = DateTimeOf(kEditorToday)}),
            0u);
    }
}

// A transfer between two accounts of one currency whose stored amounts differ (as after an account
// took another currency) opens with both amounts as stored, and OK after a change of the comment
// alone keeps both, for the administrator and for him. A fill from that transfer still makes the
// withdrawn amount fit the received one, as the accounts' one currency wants.
TEST_F(EditorPlainUser, AnEditedTransferKeepsBothStoredAmountsAndAFillFitsThem) {
    ASSERT_TRUE(db->SetCurrentUser(0));
    tavix::TTransaction t;
    t.date = tavix::ADate{kEditorToday};
    t.sourceAccount = base.openAccount;
    t.targetAccount = base.hisAccount;
    t.amountOut = 77.25;
    t.amountIn = 40.5;
    t.description = u"Moved";
    const std::uint64_t id = db->AddTransaction(t);
    ASSERT_NE(id, 0u);
    const auto stored = [this](double amount, std::uint64_t account) {
        return QString::fromStdU16String(db->FormatAccountAmount(amount, account, false));
    };
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain user" : "administrator");
        if (plain) {
            ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        } else {
            ASSERT_TRUE(db->SetCurrentUser(0));
        }
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            QCoreApplication::processEvents();
            auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
            const auto shown = [&basic](const char* name) {
                return basic.findChild<QLineEdit*>(QString::fromLatin1(name))->displayText();
            };
            EXPECT_EQ(shown("EdPrice"), stored(77.25, base.openAccount));
            EXPECT_EQ(shown("EdAmount"), stored(40.5, base.hisAccount));
            auto* comment = basic.findChild<QPlainTextEdit*>(QStringLiteral("EdComment"));
            comment->setFocus();
            QTest::keyClicks(comment, plain ? QStringLiteral("his") : QStringLiteral("mine"));
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
            if (form.isVisible()) form.reject();
        });
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteEdit(false, id), id);
        const tavix::TTransaction edited = StoredTransaction(id);
        EXPECT_EQ(edited.comment.Str(), plain ? u"hismine" : u"mine");
        EXPECT_DOUBLE_EQ(edited.amountOut, 77.25);
        EXPECT_DOUBLE_EQ(edited.amountIn, 40.5);
    }

    // A new entry filled from it: one currency moves one figure.
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        QCoreApplication::processEvents();
        auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
        form.TypeButton(2)->trigger();
        QCoreApplication::processEvents();
        auto* target = basic.findChild<QComboBox*>(QStringLiteral("CBTargetAccount"));
        target->setCurrentIndex(Items(*target).indexOf(QStringLiteral("Bob's own")));
        QCoreApplication::processEvents();
        form.BuildFillFromMenu();
        QAction* moved = nullptr;
        for (QAction* item : form.AutoFillMenu()->actions())
            if (item->text() == QStringLiteral("Moved")) moved = item;
        ASSERT_NE(moved, nullptr);
        moved->trigger();
        QCoreApplication::processEvents();
        const auto shown = [&basic](const char* name) {
            return basic.findChild<QLineEdit*>(QString::fromLatin1(name))->displayText();
        };
        EXPECT_EQ(shown("EdPrice"), stored(40.5, base.openAccount));
        EXPECT_EQ(shown("EdAmount"), stored(40.5, base.hisAccount));
        form.reject();
    });
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteNew(false, true, 0, 0, DateTimeOf(kEditorToday), base.openAccount), 0u);
}

// A schedule whose account was deleted since opens with no account shown, and OK asks for one
// rather than moving the schedule to the first account listed, also after a change of the comment
// alone; once an account is chosen, OK stores it.
TEST_F(EditorPlainUser, AScheduleOfADeletedAccountAsksForAnAccount) {
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain user" : "administrator");
        ASSERT_TRUE(db->SetCurrentUser(0));
        const std::uint64_t old = AddAccount(u"Closed account");
        tavix::TScheduledTransaction rent;
        rent.sourceAccount = old;
        rent.amountOut = 500;
        rent.description = u"Rent";
        rent.recurrence.kind = tavix::TRecurrence::kMonthly;
        rent.recurrence.startDate = tavix::ADate{kEditorToday};
        const std::uint64_t id = db->AddScheduledTransaction(rent);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(db->DeleteAccount(old));
        if (plain) {
            ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        }

        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTransaction&>(dialog);
            QCoreApplication::processEvents();
            auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
            auto* account = basic.findChild<QComboBox*>(QStringLiteral("CBAccount"));
            EXPECT_EQ(account->currentIndex(), -1) << account->currentText().toStdString();
            auto* comment = basic.findChild<QPlainTextEdit*>(QStringLiteral("EdComment"));
            comment->setFocus();
            QTest::keyClicks(comment, QStringLiteral("moved?"));
            auto* ok = form.findChild<QPushButton*>(QStringLiteral("BtOk"));
            dialogs.ExpectMessage(QStringLiteral("Choose the account of the transaction."),
                                  MessageButton::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            ASSERT_TRUE(form.isVisible());
            account->setCurrentIndex(Items(*account).indexOf(QStringLiteral("Shared")));
            QCoreApplication::processEvents();
            QTest::mouseClick(ok, Qt::LeftButton);
            if (form.isVisible()) form.reject();
        });
        TFormTransaction form;
        EXPECT_EQ(form.ExecuteEdit(true, id), id);
        const tavix::TScheduledTransaction* stored = StoredSchedule(id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->sourceAccount, base.openAccount);
        EXPECT_EQ(db->GetText(stored->commentId), u"moved?");
    }
}

// While a schedule's editor is open the program moves the schedule on: the day's due date is
// entered, or "Apply now" enters the next one early. OK after a change of the comment keeps the
// moved start, so what was entered meanwhile neither falls due again nor stays planned beside the
// entry.
TEST_F(EditorPlainUser, AScheduleMovedOnWhileItsEditorIsOpenKeepsItsNewStart) {
    const struct {
        const char* name;
        std::uint16_t day;
        bool applyNow;
    } cases[] = {{"the day's due date entered", 15, false}, {"Apply now", 25, true}};
    for (const bool plain : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(plain ? "plain user, " : "administrator, ") + c.name);
            ASSERT_TRUE(db->SetCurrentUser(0));
            const std::u16string description =
                std::u16string(u"Rent ") + (plain ? u"p" : u"a") + (c.applyNow ? u"n" : u"d");
            tavix::TScheduledTransaction rent;
            rent.sourceAccount = base.openAccount;
            rent.amountOut = 500;
            rent.description = description;
            rent.recurrence.kind = tavix::TRecurrence::kMonthly;
            rent.recurrence.number = c.day;
            rent.recurrence.startDate = tavix::ADate{kEditorToday};
            const std::uint64_t id = db->AddScheduledTransaction(rent);
            ASSERT_NE(id, 0u);
            db->BeginUndoStep(2);
            if (plain) {
                ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
            }
            const tavix::ADate moved{kEditorToday + c.day - 15 + 1};

            TTestResponder dialogs(FailTheTest());
            dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& dialog) {
                QCoreApplication::processEvents();
                if (c.applyNow)
                    EXPECT_NE(db->ApplyScheduledTransaction(id), 0u);
                else
                    db->RefreshSchedules();
                ASSERT_EQ(StoredSchedule(id)->recurrence.startDate, moved);
                auto* comment = dialog.findChild<QPlainTextEdit*>(QStringLiteral("EdComment"));
                comment->setFocus();
                QTest::keyClicks(comment, QStringLiteral("paid by card"));
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
                if (dialog.isVisible()) dialog.reject();
            });
            TFormTransaction form;
            EXPECT_EQ(form.ExecuteEdit(true, id), id);
            const tavix::TScheduledTransaction* stored = StoredSchedule(id);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(db->GetText(stored->commentId), u"paid by card");
            EXPECT_EQ(stored->recurrence.startDate, moved);

            // The occurrence is in the account once, entered or planned, up to the next month's.
            ASSERT_TRUE(db->SetCurrentUser(0));
            std::vector<tavix::TTransaction> all;
            db->ProcessScheduledTransactions(tavix::ADate{kEditorToday + 20}, all);
            std::vector<tavix::TTransaction> entered;
            ASSERT_TRUE(db->GetTransactions(entered, true));
            all.insert(all.end(), entered.begin(), entered.end());
            EXPECT_EQ(
                std::count_if(all.begin(), all.end(),
                              [&](const tavix::TTransaction& t) { return t.description == description; }),
                1);
        }
    }
}

// OK on an entry or a schedule left as it was stores nothing: no undo step, and the change time
// stays, so a merge cannot prefer this unchanged copy over a real change made on the other computer.
TEST_F(EditorPlainUser, OkOnAnUnchangedEntryStoresNothing) {
    ASSERT_TRUE(db->SetCurrentUser(0));
    tavix::TScheduledTransaction rent;
    rent.sourceAccount = base.openAccount;
    rent.amountOut = 512.5;
    rent.description = u"Rent";
    rent.tags = {holiday};
    rent.recurrence.kind = tavix::TRecurrence::kMonthly;
    rent.recurrence.number = 25; // the day of the month of its start, ten days ahead
    rent.recurrence.startDate = tavix::ADate{kEditorToday + 10};
    const std::uint64_t rentId = db->AddScheduledTransaction(rent);
    tavix::TTransaction tea = Expense(kEditorToday, base.openAccount, 3.75, u"Tea");
    tea.comment = u"green";
    tea.category = base.openCategory;
    tea.tags = {work};
    const std::uint64_t teaId = db->AddTransaction(tea);
    ASSERT_NE(rentId * teaId, 0u);
    db->BeginUndoStep(2);
    const struct {
        const char* name;
        std::uint64_t id;
        bool scheduled;
    } cases[] = {{"schedule", rentId, true},
                 {"expense", teaId, false},
                 {"his own income", base.hisTransaction, false},
                 {"the administrator's income", base.openTransaction, false}};
    for (const bool plain : {false, true}) {
        if (plain) {
            ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(plain ? "plain user, " : "administrator, ") + c.name);
            const tavix::EntryTable table = c.scheduled ? tavix::kTableGeneral : tavix::kTableTransactions;
            const std::uint64_t stamp = db->FindEntry(c.id, table)->header.stamp;
            const std::size_t steps = db->UndoStepCount();
            TTestResponder dialogs(FailTheTest());
            dialogs.ExpectModal(QStringLiteral("FormTransaction"), [](QDialog& dialog) {
                QCoreApplication::processEvents();
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
                if (dialog.isVisible()) dialog.reject();
            });
            TFormTransaction form;
            EXPECT_EQ(form.ExecuteEdit(c.scheduled, c.id), c.id);
            EXPECT_EQ(db->UndoStepCount(), steps);
            EXPECT_EQ(db->FindEntry(c.id, table)->header.stamp, stamp);
        }
    }
}

// What he types in the description is matched against what he may see only: a past description or
// a name closed to him by any barrier is never offered, one he may only read is.
TEST_F(EditorPlainUser, HeIsOfferedNothingHiddenFromHim) {
    ASSERT_TRUE(db->SetCurrentUser(0));
    db->BeginUndoStep(2);
    std::vector<QString> offered, withheld;
    for (const tavix::testing::TClosedCase& closed : base.closed) {
        tavix::TTransaction entry;
        entry.date = tavix::ADate{kEditorToday};
        entry.sourceAccount = closed.account != 0 ? closed.account : base.openAccount;
        entry.amountOut = 1;
        closed.CloseEntry(entry);
        const QString description = (closed.hidden ? QStringLiteral("Secret ") : QStringLiteral("Seen ")) +
                                    QString::fromLatin1(closed.name);
        entry.description = description.toStdU16String();
        ASSERT_NE(db->AddTransaction(entry), 0u) << closed.name;
        (closed.hidden ? withheld : offered).push_back(description);
    }
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));

    QStringList shown;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&shown](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
        SuggestionThreads::WaitUntilIdle();
        basic.Description()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClicks(basic.Description(), QStringLiteral("se"));
        const bool opened = QTest::qWaitFor(
            [&basic] {
                SuggestionThreads::WaitUntilIdle();
                return basic.SuggestionMenu()->isVisible();
            },
            3000);
        EXPECT_TRUE(opened) << "what he may see is offered";
        for (const QAction* item : basic.SuggestionMenu()->actions())
            shown << item->text();
        basic.SuggestionMenu()->close();
        form.reject();
    });
    TFormTransaction form;
    EXPECT_EQ(form.ExecuteNew(false, true, -1, 0, DateTimeOf(kEditorToday), base.openAccount), 0u);
    const QString list = shown.join(QStringLiteral(" | "));
    for (const QString& description : offered)
        EXPECT_TRUE(list.contains(description)) << description.toStdString() << " in " << list.toStdString();
    // Descriptions and the names of categories, family members, payees and projects closed to him.
    EXPECT_FALSE(list.contains(QStringLiteral("Secret"), Qt::CaseInsensitive)) << list.toStdString();
}

// Enter right after typing the full name of a payee hidden from him takes nothing: the text is
// stored as he typed it, as for any name he does not know.
TEST_F(EditorPlainUser, EnterAfterTheNameOfAHiddenPayeeTakesNothing) {
    bool storedAtFirst = false;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&storedAtFirst](QDialog& dialog) {
        auto& form = static_cast<TFormTransaction&>(dialog);
        auto& basic = static_cast<TTransactionBasicSettingsFrame&>(form.BasicFields());
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        SuggestionThreads::WaitUntilIdle();
        basic.Description()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(basic.Description(), QStringLiteral("secret payee"));
        QTest::keyClick(basic.Description(), Qt::Key_Return);
        QCoreApplication::processEvents();
        storedAtFirst = !form.isVisible();
        if (!storedAtFirst) form.reject();
    });
    TFormTransaction form;
    const std::uint64_t id = form.ExecuteNew(false, true, -1, 0, DateTimeOf(kEditorToday), base.openAccount);
    EXPECT_TRUE(storedAtFirst);
    ASSERT_NE(id, 0u);
    const tavix::TTransaction stored = StoredTransaction(id);
    EXPECT_EQ(stored.payee, 0u);
    EXPECT_EQ(QString::fromStdU16String(stored.description), QStringLiteral("secret payee"));
}

} // namespace

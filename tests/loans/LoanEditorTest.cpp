// The loan editor through its real widgets: the amount to pay of the terms, the fields that follow
// each other, loading a stored loan, its rights, and saving with the opening transaction.
#include "LoansTestSupport.h"
#include "TypedNumbers.h"

#include "AccountItemDrawing.h"
#include "AmountEdit.h"
#include "CollapsiblePanel.h"
#include "DataBaseSettingsOfShell.h"
#include "FrameAccessRestrictions.h"
#include "QtStrings.h"
#include "ScreenshotFolder.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitEditLoan.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

class LoanEditorTest : public LoansTest {
protected:
    // Runs the editor on the loan; the script drives the shown window and closes it.
    bool Run(std::uint64_t loanId, const std::function<void(TFormEditLoan&)>& script) {
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [&](QDialog& dialog) {
            QCoreApplication::processEvents();
            script(static_cast<TFormEditLoan&>(dialog));
            if (dialog.isVisible()) dialog.reject();
        });
        TFormEditLoan form;
        const bool stored = form.Execute(loanId);
        dialogs.VerifyAllAnswered();
        return stored;
    }

    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        if (text.isEmpty())
            edit->clear();
        else
            QTest::keyClicks(edit, text);
    }

    static void ChooseIndex(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    static void Ok(TFormEditLoan& form) {
        QTest::mouseClick(form.FrameAccessRestrictions1->OkButton(), Qt::LeftButton);
    }
};

TEST_F(LoanEditorTest, TheTermsGiveTheAmountToPay) {
    struct Case {
        const char* name;
        QString amount, rate;
        int type; // 0 once, 1 annual
        QString months;
        bool annuity;
        QString shown;
    };
    const Case cases[] = {
        {"once", "1000", "12", 0, "12", false, "1,120.00"},
        {"annual in equal parts", "1200", "12", 1, "12", false, "1,278.00"},
        {"annuity", "1000", "12", 1, "12", true, "1,066.19"},
        {"a rate too small to count", "1000", "0.1", 1, "12", true, "1,000.00"},
        {"a negative rate", "1000", "-12", 0, "12", false, "1,120.00"},
        {"no months, annual", "1000", "12", 1, "", false, "1,000.00"},
        {"no months, once", "1000", "12", 0, "", false, "1,000.00"},
    };
    Run(0, [&](TFormEditLoan& form) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ChooseIndex(form.CBPercentType, c.type);
            EXPECT_EQ(form.EdPeriod->isEnabled(), c.type == 1);
            EXPECT_EQ(form.CBFixedPayments->isEnabled(), c.type == 1);
            if (form.CBFixedPayments->isChecked() != c.annuity) form.CBFixedPayments->click();
            Type(form.EdPeriod->findChild<QLineEdit*>(), c.months);
            Type(form.EdPercent, TypedNumber(c.rate));
            Type(form.EdAmount, TypedNumber(c.amount));
            EXPECT_EQ(form.EdTotalAmount->text(), ToQString(Shown(c.shown.toStdU16String())));
        }
        // A typed figure stays through a change of currency and goes with the next change of terms.
        Type(form.EdTotalAmount, QStringLiteral("5000"));
        ChooseIndex(form.CBCurrency, form.CBCurrency->count() - 1);
        EXPECT_EQ(form.EdTotalAmount->text(), QStringLiteral("5000"));
        Type(form.EdAmount, QStringLiteral("2000"));
        EXPECT_EQ(form.EdTotalAmount->text(), ToQString(Shown(u"2,000.00")));
    });
}

TEST_F(LoanEditorTest, WithoutAFixedAmountTheLoanIsItsAmount) {
    const bool stored = Run(0, [&](TFormEditLoan& form) {
        Type(form.EdPercent, QStringLiteral("12"));
        ChooseIndex(form.CBPercentType, 1);
        Type(form.EdAmount, QStringLiteral("700"));
        form.CBFixed->click();
        EXPECT_TRUE(form.EdPercent->text().isEmpty());
        EXPECT_EQ(form.CBPercentType->currentIndex(), 0);
        for (QWidget* control : std::initializer_list<QWidget*>{form.EdTotalAmount, form.EdPercent,
                                                                form.CBPercentType, form.EdPeriod})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_EQ(form.EdTotalAmount->text(), ToQString(Shown(u"700.00")));
        Ok(form);
    });
    ASSERT_TRUE(stored);
    const std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_DOUBLE_EQ(loans[0].totalToPay, 700);
    EXPECT_DOUBLE_EQ(loans[0].interestRate, 0);
    EXPECT_EQ(loans[0].fixed, 0);
}

TEST_F(LoanEditorTest, TheAccountDecidesTheCurrency) {
    Run(0, [&](TFormEditLoan& form) {
        EXPECT_EQ(form.LbAccount->text(), QStringLiteral("Target account"));
        form.BtLend->trigger();
        EXPECT_EQ(form.LbAccount->text(), QStringLiteral("Withdraw from"));
        ChooseIndex(form.CBAccount, form.CBAccount->findText(QStringLiteral("Euros")));
        EXPECT_FALSE(form.CBCurrency->isEnabled());
        const int euroItem = form.CBCurrency->currentIndex();
        ChooseIndex(form.CBAccount, 0);
        EXPECT_TRUE(form.CBCurrency->isEnabled());
        EXPECT_EQ(form.CBCurrency->currentIndex(), euroItem);
        // Opening one panel of terms closes the other.
        EXPECT_FALSE(form.CategoriesPanel->IsCollapsed());
        EXPECT_TRUE(form.PercentPanel->IsCollapsed());
        QTest::mouseClick(form.PercentPanel->Header(), Qt::LeftButton);
        EXPECT_TRUE(form.CategoriesPanel->IsCollapsed());
        EXPECT_FALSE(form.PercentPanel->IsCollapsed());
    });
}

// The account list gives each account the balance the account tree and the Overview show: the
// cleared one, without an entry the bank has not cleared yet nor one hidden from the user.
TEST_F(LoanEditorTest, TheAccountListShowsTheClearedBalanceTheUserMaySee) {
    const auto income = [&](double amount, std::uint8_t status, std::uint8_t hidden) {
        auto t = std::make_unique<tavix::TTransaction>();
        t->date = tavix::ADate{kLoansToday - 2};
        t->targetAccount = euros;
        t->amountIn = amount;
        t->status = status;
        t->SetAccess(0, hidden, 0);
        ASSERT_NE(db->AddEntry(t, tavix::NewEntryId()), 0u);
    };
    income(100.25, tavix::kTransactionCleared, 0);
    income(7, tavix::kTransactionUncleared, 0);
    income(1000, tavix::kTransactionCleared, 1);
    const struct {
        const char* name;
        std::uint64_t user;
        double balance;
    } cases[] = {{"administrator", 0, 1100.25}, {"plain user", bob, 100.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->SetCurrentUser(c.user));
        Run(0, [&](TFormEditLoan& form) {
            const int item = form.CBAccount->findText(QStringLiteral("Euros"));
            ASSERT_GT(item, 0);
            EXPECT_EQ(form.CBAccount->itemData(item, kAccountBalanceRole).toString().toStdU16String(),
                      db->FormatAmount(c.balance, euro, true));
        });
    }

    // His loan paid 900 into the account: the next loan's list counts it, though no list of
    // accounts was shown in between.
    ASSERT_TRUE(Run(0, [&](TFormEditLoan& form) {
        form.BtBorrow->trigger();
        form.EdName->setText(QStringLiteral("Bank"));
        Type(form.EdAmount, QStringLiteral("900"));
        ChooseIndex(form.CBAccount, form.CBAccount->findText(QStringLiteral("Euros")));
        Ok(form);
    }));
    Run(0, [&](TFormEditLoan& form) {
        const int item = form.CBAccount->findText(QStringLiteral("Euros"));
        ASSERT_GT(item, 0);
        EXPECT_EQ(form.CBAccount->itemData(item, kAccountBalanceRole).toString().toStdU16String(),
                  db->FormatAmount(1000.25, euro, true));
    });
}

TEST_F(LoanEditorTest, ANewBorrowedLoanIsStoredWithItsOpeningTransactionInOneStep) {
    const bool stored = Run(0, [&](TFormEditLoan& form) {
        form.EdName->setText(QStringLiteral("Bank"));
        Type(form.EdAmount, QStringLiteral("900"));
        ChooseIndex(form.CBAccount, form.CBAccount->findText(QStringLiteral("Euros")));
        Ok(form);
    });
    ASSERT_TRUE(stored);
    std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    const tavix::TLoan& loan = loans[0];
    EXPECT_EQ(loan.borrowed, 1);
    EXPECT_EQ(loan.currencyId, euro);
    EXPECT_EQ(loan.accountId, euros);
    const tavix::TTransaction* opening = StoredTransaction(loan.payoutTransactionId);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->targetAccount, euros);
    EXPECT_EQ(opening->sourceAccount, 0u);
    EXPECT_DOUBLE_EQ(opening->amountIn, 900);
    EXPECT_EQ(db->GetString(opening->descriptionId), u"Loan: Bank");
    const std::uint64_t openingId = loan.payoutTransactionId;
    db->Undo();
    EXPECT_EQ(StoredLoan(loan.header.id), nullptr);
    EXPECT_EQ(StoredTransaction(openingId), nullptr);

    // Cancel writes nothing.
    const std::uint32_t step = db->CurrentUndoStep();
    EXPECT_FALSE(Run(0, [&](TFormEditLoan& form) { form.EdName->setText(QStringLiteral("Not stored")); }));
    EXPECT_EQ(db->CurrentUndoStep(), step);
    EXPECT_TRUE(Figures().empty());
}

// OK on a loan left as it was stores nothing: neither the loan nor its opening transaction takes
// a new change time, which a merge would prefer over a real change on the other computer.
TEST_F(LoanEditorTest, OkOnAnUnchangedLoanStoresNothing) {
    ASSERT_TRUE(Run(0, [&](TFormEditLoan& form) {
        form.EdName->setText(QStringLiteral("Bank"));
        Type(form.EdAmount, TypedNumber(QStringLiteral("900.5")));
        Type(form.EdPercent, TypedNumber(QStringLiteral("3.5")));
        ChooseIndex(form.CBAccount, form.CBAccount->findText(QStringLiteral("Euros")));
        Ok(form);
    }));
    const std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    const std::uint64_t id = loans[0].header.id;
    const std::uint64_t openingId = loans[0].payoutTransactionId;
    ASSERT_NE(StoredTransaction(openingId), nullptr);
    const std::uint64_t loanStamp = StoredLoan(id)->header.stamp;
    const std::uint64_t openingStamp = StoredTransaction(openingId)->header.stamp;
    const std::size_t steps = db->UndoStepCount();
    EXPECT_TRUE(Run(id, [&](TFormEditLoan& form) { Ok(form); }));
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_EQ(StoredLoan(id)->header.stamp, loanStamp);
    EXPECT_EQ(StoredTransaction(openingId)->header.stamp, openingStamp);
}

TEST_F(LoanEditorTest, AStoredLoanShowsWhatItStores) {
    tavix::TLoan loan;
    loan.name = u"Stored";
    loan.amount = 1000;
    loan.totalToPay = 1500; // the terms below would give 1,120.00
    loan.interestRate = 12;
    loan.interestOnce = 1;
    loan.borrowed = 0;
    loan.currencyId = 999999; // not among the currencies: the first is shown and stored
    loan.date = tavix::ADate{kLoansToday - 10};
    loan.repaymentDate = tavix::ADate{kLoansToday + 10};
    auto copy = std::make_unique<tavix::TLoan>(loan);
    const std::uint64_t id = db->AddEntry(copy, tavix::NewEntryId());
    const bool stored = Run(id, [&](TFormEditLoan& form) {
        EXPECT_EQ(form.EdName->text(), QStringLiteral("Stored"));
        EXPECT_EQ(form.EdTotalAmount->text(), ToQString(Shown(u"1,500.00")));
        EXPECT_EQ(form.EdPercent->text(), QStringLiteral("12"));
        EXPECT_TRUE(form.BtLend->isChecked());
        EXPECT_EQ(form.CBCurrency->currentIndex(), 0);
        EXPECT_TRUE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
        Ok(form);
    });
    ASSERT_TRUE(stored);
    EXPECT_NE(StoredLoan(id)->currencyId, 999999u);
    EXPECT_DOUBLE_EQ(StoredLoan(id)->totalToPay, 1500);
}

// Figures stored with more decimals than the fields show (from an import or the other computer)
// stay as stored when the user changes something else; a figure he types is stored as typed, and
// the ones he left alone stay.
TEST_F(LoanEditorTest, FiguresTheUserLeftAloneAreStoredAsTheyCame) {
    tavix::TLoan loan;
    loan.name = u"Imported";
    loan.amount = 1000.125;
    loan.totalToPay = 1200.555;
    loan.fixed = 1;
    loan.interestRate = 3.14159265358979;
    loan.interestOnce = 1;
    loan.currencyId = db->defaultCurrency;
    loan.date = tavix::ADate{kLoansToday - 10};
    loan.repaymentDate = tavix::ADate{kLoansToday + 300};
    auto copy = std::make_unique<tavix::TLoan>(loan);
    const std::uint64_t id = db->AddEntry(copy, tavix::NewEntryId());
    ASSERT_TRUE(Run(id, [&](TFormEditLoan& form) {
        Type(form.EdName, QStringLiteral("Renamed"));
        Ok(form);
    }));
    EXPECT_EQ(StoredLoan(id)->amount, 1000.125);
    EXPECT_EQ(StoredLoan(id)->totalToPay, 1200.555);
    EXPECT_EQ(StoredLoan(id)->interestRate, 3.14159265358979);
    ASSERT_TRUE(Run(id, [&](TFormEditLoan& form) {
        Type(form.EdAmount, TypedNumber(QStringLiteral("900.5")));
        Ok(form);
    }));
    EXPECT_DOUBLE_EQ(StoredLoan(id)->amount, 900.5);
    EXPECT_EQ(StoredLoan(id)->interestRate, 3.14159265358979);
}

// A loan keeps the currency the pickers no longer offer (no longer shown, or hidden from the
// user, who sees it unnamed), and one through an account in such a currency counts in the
// account's: before, the first offered currency or the last chosen one was stored in its place.
TEST_F(LoanEditorTest, ACurrencyThePickersNoLongerOfferStaysTheLoans) {
    struct Case {
        const char* name;
        bool hiddenFromUser; // otherwise no longer shown
        const char* listed;
        const char16_t* account;
    };
    const Case cases[] = {{"no longer shown", false, "Krone", u"Kroner"},
                          {"hidden from the user", true, "", u"Danish"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->SetCurrentUser(0));
        auto currency = std::make_unique<tavix::TCurrency>();
        currency->name = u"Krone";
        currency->shown = c.hiddenFromUser ? 1 : 0;
        currency->SetAccess(0, c.hiddenFromUser ? 1 : 0, 0);
        const std::uint64_t krone = db->AddEntry(currency, tavix::NewEntryId());
        const std::uint64_t kroner = AddAccount(c.account, krone);
        const std::uint64_t id = AddLoan({.name = u"Abroad", .currency = krone});
        ASSERT_TRUE(db->SetCurrentUser(c.hiddenFromUser ? bob : 0));

        EXPECT_TRUE(Run(id, [&](TFormEditLoan& form) {
            EXPECT_EQ(form.CBCurrency->currentText(), QString::fromUtf8(c.listed));
            form.EdName->setText(QStringLiteral("Still abroad"));
            Ok(form);
        }));
        EXPECT_EQ(StoredLoan(id)->currencyId, krone);

        EXPECT_TRUE(Run(0, [&](TFormEditLoan& form) {
            form.EdName->setText(QStringLiteral("Through the account"));
            Type(form.EdAmount, QStringLiteral("300"));
            ChooseIndex(form.CBAccount, form.CBAccount->findText(QString::fromStdU16String(c.account)));
            EXPECT_EQ(form.CBCurrency->currentText(), QString::fromUtf8(c.listed));
            Ok(form);
        }));
        const auto loans = Figures();
        const auto added = std::find_if(loans.begin(), loans.end(), [](const tavix::TLoan& loan) {
            return loan.name == u"Through the account";
        });
        ASSERT_NE(added, loans.end());
        EXPECT_EQ(added->accountId, kroner);
        EXPECT_EQ(added->currencyId, krone);
        ASSERT_TRUE(db->SetCurrentUser(0));
        ASSERT_TRUE(db->DeleteEntry(tavix::kTableGeneral, added->header.id, true));
    }
}

TEST_F(LoanEditorTest, WhatTheUserMayNotChangeOpensWithOkDisabled) {
    const std::uint64_t locked = AddCategory(tavix::kRootLoans, u"Locked", 0, 1);
    const std::uint64_t readOnly = AddLoan({.name = u"Read-only", .readOnly = 1});
    const std::uint64_t referring = AddLoan({.name = u"Referring", .category = locked, .owner = bob});
    ASSERT_TRUE(db->SetCurrentUser(bob));
    for (std::uint64_t id : {readOnly, referring}) {
        const bool stored = Run(id, [&](TFormEditLoan& form) {
            EXPECT_FALSE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
            Ok(form);
        });
        EXPECT_FALSE(stored);
    }
    // Choosing a category the user may not use disables OK; another one enables it again.
    Run(0, [&](TFormEditLoan& form) {
        tavix::TLoan references;
        references.category = locked;
        form.FrameCategorySelector1->LoadFrom(references, {});
        PostWindowMessage(form.Handle(), FrameMessage::Relayout);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
        references.category = family;
        form.FrameCategorySelector1->LoadFrom(references, {});
        PostWindowMessage(form.Handle(), FrameMessage::Relayout);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.FrameAccessRestrictions1->OkButton()->isEnabled());
        EXPECT_EQ(form.WorkingLoan().category, family);
    });
}

TEST_F(LoanEditorTest, TheWindowKeepsItsSizeAndItsRightPanel) {
    Run(0, [&](TFormEditLoan& form) {
        form.resize(700, 500);
        EXPECT_FALSE(form.SettingsPanel->isVisible());
        form.BtExSettings->trigger();
        EXPECT_TRUE(form.SettingsPanel->isVisible());
    });
    Settings::CSettingsStorage* settings = GetSettings();
    EXPECT_EQ(settings->ReadInteger("EditLoan", "RightPanelVisible", -1), 1);
    EXPECT_EQ(settings->ReadInteger("EditLoan", "WindowWidth", -1), 700);
    Run(0, [&](TFormEditLoan& form) {
        EXPECT_TRUE(form.SettingsPanel->isVisible());
        EXPECT_EQ(form.width(), 700);
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(settings->ReadInteger("EditLoan", "WindowMaximized", -1), 1);
    EXPECT_EQ(settings->ReadInteger("EditLoan", "WindowWidth", -1), 700);
    Run(0, [&](TFormEditLoan& form) { EXPECT_TRUE(form.isMaximized()); });
}

// A loan entered with the keyboard alone: the amount takes the first keys, Tab walks the fields
// in their order and leaves the comment, and Enter stores the loan.
TEST_F(LoanEditorTest, TheKeyboardAloneEntersALoan) {
    QString account;
    const bool stored = Run(0, [&](TFormEditLoan& form) {
        form.activateWindow();
        QCoreApplication::processEvents();
        const auto focused = [&] { return form.focusWidget(); };
        ASSERT_EQ(focused(), form.EdAmount);
        QTest::keyClicks(focused(), QStringLiteral("1000"));
        EXPECT_EQ(form.EdAmount->text(), QStringLiteral("1000"));
        // Back over the tool bar to "Lend", pressed with Space, and forward to the amount again.
        QTest::keyClick(focused(), Qt::Key_Backtab);
        QTest::keyClick(focused(), Qt::Key_Backtab);
        ASSERT_EQ(focused(), form.TransactionType->widgetForAction(form.BtLend));
        QTest::keyClick(focused(), Qt::Key_Space);
        EXPECT_TRUE(form.BtLend->isChecked());
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focused(), form.EdAmount);
        const std::vector<QWidget*> order = {form.CBCurrency,      form.CBAccount, form.EdDate,
                                             form.EdRepaymentDate, form.EdName,    form.EdComment};
        for (QWidget* next : order) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            ASSERT_EQ(focused(), next) << next->objectName().toStdString();
            if (next == form.EdName) QTest::keyClicks(next, QStringLiteral("Bike"));
            if (next == form.CBAccount) {
                QTest::keyClick(next, Qt::Key_Down);
                account = form.CBAccount->currentText();
                EXPECT_FALSE(form.CBCurrency->isEnabled());
            }
        }
        QTest::keyClick(focused(), Qt::Key_Tab);
        EXPECT_NE(focused(), form.EdComment);
        EXPECT_TRUE(form.EdComment->toPlainText().isEmpty());
        QTest::keyClick(form.EdName, Qt::Key_Return);
    });
    ASSERT_TRUE(stored);
    const std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_DOUBLE_EQ(loans[0].amount, 1000);
    EXPECT_EQ(loans[0].borrowed, 0);
    EXPECT_EQ(db->GetString(loans[0].nameTextId), u"Bike");
    EXPECT_EQ(ToQString(db->GetAccountName(loans[0].accountId)), account);
}

// Escape is Cancel from every field, as in the other editors: the window closes without a question
// (the responder fails the test on any message) and stores nothing of what was typed.
TEST_F(LoanEditorTest, EscapeFromAnyFieldCancelsWithoutStoring) {
    struct Case {
        const char* name;
        std::function<QWidget*(TFormEditLoan&)> field;
    };
    const Case cases[] = {
        {"amount", [](TFormEditLoan& form) { return form.EdAmount; }},
        {"date", [](TFormEditLoan& form) { return form.EdDate; }},
        {"account", [](TFormEditLoan& form) { return form.CBAccount; }},
        {"name", [](TFormEditLoan& form) { return form.EdName; }},
        {"comment", [](TFormEditLoan& form) { return form.EdComment; }},
    };
    const std::uint32_t step = db->CurrentUndoStep();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        const bool stored = Run(0, [&](TFormEditLoan& form) {
            form.activateWindow();
            QCoreApplication::processEvents();
            QTest::keyClicks(form.EdAmount, QStringLiteral("700"));
            QTest::keyClicks(form.EdName, QStringLiteral("Car"));
            QWidget* field = c.field(form);
            field->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
            QTest::keyClick(field, Qt::Key_Escape);
            QCoreApplication::processEvents();
            closed = !form.isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_FALSE(stored);
    }
    EXPECT_EQ(db->CurrentUndoStep(), step);
    EXPECT_TRUE(Figures().empty());
}

// The access button of the foot bar is a stop of Tab between the fields and OK, and Space opens its
// menu under it, so that the loan is made read-only without a mouse.
TEST_F(LoanEditorTest, TabReachesTheAccessButtonAndTheKeyboardSetsReadOnly) {
    const bool stored = Run(0, [&](TFormEditLoan& form) {
        form.activateWindow();
        QCoreApplication::processEvents();
        TFrameAccessRestrictions& bar = *form.FrameAccessRestrictions1;
        QTest::keyClicks(form.EdAmount, QStringLiteral("250"));
        std::vector<QWidget*> visited;
        for (int step = 0; step < 40 && form.focusWidget() != bar.OkButton(); ++step) {
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
            visited.push_back(form.focusWidget());
        }
        ASSERT_GE(visited.size(), 2u);
        ASSERT_EQ(visited.back(), bar.OkButton());
        ASSERT_EQ(visited[visited.size() - 2], bar.AccessButton()) << "the access button comes before OK";

        bar.AccessButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar.AccessButton(), Qt::Key_Space);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activePopupWidget(), bar.AccessMenu());
        EXPECT_LE(std::abs(bar.AccessMenu()->pos().y() -
                           bar.AccessButton()->mapToGlobal(QPoint(0, bar.AccessButton()->height())).y()),
                  2)
            << "the menu opens under the button, not at the pointer";
        QTest::keyClick(bar.AccessMenu(), Qt::Key_Down);
        QTest::keyClick(bar.AccessMenu(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar.ReadOnly());
        Ok(form);
    });
    ASSERT_TRUE(stored);
    const std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    EXPECT_EQ(loans[0].header.readOnly, 1);
}

// Showing the right panel in a narrow window widens the window, not cut the fields: the longest
// date of the year shows whole in both pickers.
TEST_F(LoanEditorTest, TheRightPanelLeavesTheFieldsTheirWidth) {
    GetSettings()->WriteInteger("EditLoan", "WindowWidth", 600);
    Run(0, [&](TFormEditLoan& form) {
        form.BtExSettings->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(form.SettingsPanel->isVisible());
        EXPECT_GE(form.SettingsPanel->width(), 280);
        for (QDateEdit* picker :
             {static_cast<QDateEdit*>(form.EdDate), static_cast<QDateEdit*>(form.EdRepaymentDate)}) {
            SCOPED_TRACE(picker->objectName().toStdString());
            const QFontMetrics metrics = picker->fontMetrics();
            int widest = 0;
            for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
                picker->setDate(day);
                widest = std::max(widest, metrics.horizontalAdvance(picker->text()));
            }
            const QLineEdit* edit = picker->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            // A line edit keeps two pixels either side of its text.
            EXPECT_LE(widest + 4, edit->contentsRect().width());
        }
    });
}

TEST_F(LoanEditorTest, ScreenshotWithTheTerms) {
    GetSettings()->WriteInteger("EditLoan", "RightPanelVisible", 1);
    Run(0, [&](TFormEditLoan& form) {
        form.resize(784, 560);
        form.EdName->setText(QStringLiteral("Car"));
        Type(form.EdAmount, QStringLiteral("9000"));
        Type(form.EdPercent, QStringLiteral("5"));
        ChooseIndex(form.CBPercentType, 1);
        QTest::mouseClick(form.PercentPanel->Header(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.SettingsPanel->isVisible());
        const QString folder = ScreenshotFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(form.grab().toImage().save(folder + QStringLiteral("/LoanEditor.png")));
    });
}

// Under a decimal comma with points between thousands, what is typed is what is stored and shown
// again; a point typed as the decimal mark is no number there, and OK says so instead of storing
// the loan with nothing in its place.
TEST_F(LoanEditorTest, UnderADecimalCommaTheFieldsReadAsTyped) {
    GetSettings()->FormatSettings.DecimalSeparator = u',';
    GetSettings()->FormatSettings.ThousandSeparator = u'.';
    db->SetSettings(DataBaseSettingsOfShell());
    ASSERT_TRUE(Run(0, [&](TFormEditLoan& form) {
        form.EdName->setText(QStringLiteral("Comma"));
        Type(form.EdAmount, QStringLiteral("1.234,56"));
        form.CBFixed->setChecked(true);
        // The rate works out the amount to pay; typed after it, the amount to pay stands.
        Type(form.EdPercent, QStringLiteral("4,5"));
        EXPECT_EQ(form.EdTotalAmount->text(), QStringLiteral("1.290,12"));
        Type(form.EdTotalAmount, QStringLiteral("2.000,5"));
        Ok(form);
    }));
    std::vector<tavix::TLoan> loans = Figures();
    ASSERT_EQ(loans.size(), 1u);
    const std::uint64_t id = loans[0].header.id;
    EXPECT_DOUBLE_EQ(StoredLoan(id)->amount, 1234.56);
    EXPECT_DOUBLE_EQ(StoredLoan(id)->totalToPay, 2000.5);
    EXPECT_DOUBLE_EQ(StoredLoan(id)->interestRate, 4.5);
    (void)Run(id, [&](TFormEditLoan& form) {
        EXPECT_EQ(form.EdAmount->text(), QStringLiteral("1.234,56"));
        EXPECT_EQ(form.EdTotalAmount->text(), QStringLiteral("2.000,50"));
        EXPECT_EQ(form.EdPercent->text(), QStringLiteral("4,5"));
    });

    const struct {
        const char* name;
        std::function<TAmountEdit*(TFormEditLoan&)> field;
    } fields[] = {
        {"amount", [](TFormEditLoan& form) { return form.EdAmount; }},
        {"amount to pay", [](TFormEditLoan& form) { return form.EdTotalAmount; }},
        {"rate", [](TFormEditLoan& form) { return form.EdPercent; }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        const std::uint64_t stamp = StoredLoan(id)->header.stamp;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [&](QDialog& dialog) {
            QCoreApplication::processEvents();
            auto& form = static_cast<TFormEditLoan&>(dialog);
            Type(f.field(form), QStringLiteral("4.5"));
            dialogs.ExpectMessage(QStringLiteral("is not a number"), MessageButton::Ok);
            Ok(form);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(form.focusWidget(), f.field(form));
            EXPECT_TRUE(f.field(form)->isVisible());
            dialog.reject();
        });
        TFormEditLoan form;
        EXPECT_FALSE(form.Execute(id));
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(StoredLoan(id)->header.stamp, stamp);
        EXPECT_DOUBLE_EQ(StoredLoan(id)->interestRate, 4.5);
    }
}

// Borrow or Lend says which way the money goes, and the loan's figures take their sign from it. A
// minus typed before the amount (or the amount to pay) turned the loan round unseen: a Borrow of
// "-12.5" put -12.50 into the account and read as repaid at once. OK refuses it and points at the
// field; the figure corrected, the loan goes in as meant.
TEST_F(LoanEditorTest, OkRefusesANegativeFigureTheUserGave) {
    struct Case {
        const char* name;
        bool borrow;
        QString amount, toPay; // an empty amount to pay: the terms follow the amount
        bool onAmount;         // the refused field: the amount, else the amount to pay
    };
    const Case cases[] = {
        {"borrowed, negative amount", true, "-12.5", "", true},
        {"lent, negative amount", false, "-12.5", "", true},
        {"borrowed, negative amount to pay", true, "12.5", "-20", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [&](QDialog& dialog) {
            QCoreApplication::processEvents();
            auto& form = static_cast<TFormEditLoan&>(dialog);
            (c.borrow ? form.BtBorrow : form.BtLend)->trigger();
            form.EdName->setText(QStringLiteral("Bank"));
            ChooseIndex(form.CBAccount, form.CBAccount->findText(QStringLiteral("Euros")));
            Type(form.EdAmount, TypedNumber(c.amount));
            if (!c.toPay.isEmpty()) Type(form.EdTotalAmount, TypedNumber(c.toPay));
            TAmountEdit* refused = c.onAmount ? form.EdAmount : form.EdTotalAmount;
            dialogs.ExpectMessage(QStringLiteral("is not negative"), MessageButton::Ok);
            Ok(form);
            ASSERT_TRUE(dialog.isVisible()) << "the loan is not stored";
            EXPECT_EQ(form.focusWidget(), refused);
            EXPECT_TRUE(refused->isVisible());
            Type(refused, TypedNumber(QStringLiteral("12.5")));
            Ok(form);
            EXPECT_FALSE(dialog.isVisible());
        });
        TFormEditLoan form;
        ASSERT_TRUE(form.Execute(0));
        dialogs.VerifyAllAnswered();
        const tavix::TLoan* loan = StoredLoan(form.StoredLoanId());
        ASSERT_NE(loan, nullptr);
        EXPECT_DOUBLE_EQ(loan->amount, 12.5);
        EXPECT_DOUBLE_EQ(loan->totalToPay, 12.5);
        const tavix::TTransaction* opening = StoredTransaction(loan->payoutTransactionId);
        ASSERT_NE(opening, nullptr);
        EXPECT_DOUBLE_EQ(c.borrow ? opening->amountIn : opening->amountOut, 12.5);
        const std::vector<tavix::TLoan> figures = Figures();
        ASSERT_EQ(figures.size(), 1u);
        EXPECT_DOUBLE_EQ(figures[0].remainder, c.borrow ? -12.5 : 12.5) << "still to be paid back";
        db->Undo();
        EXPECT_TRUE(Figures().empty());
    }

    // A loan stored with a negative amount (written by an older copy) still opens and saves: the
    // figure the user left alone goes back as it came.
    tavix::TLoan old;
    old.name = u"Old";
    old.amount = -300;
    old.totalToPay = -300;
    old.currencyId = db->defaultCurrency;
    auto copy = std::make_unique<tavix::TLoan>(old);
    const std::uint64_t id = db->AddEntry(copy, tavix::NewEntryId());
    ASSERT_TRUE(Run(id, [&](TFormEditLoan& form) {
        Type(form.EdName, QStringLiteral("Renamed"));
        Ok(form);
    }));
    EXPECT_EQ(db->GetString(StoredLoan(id)->nameTextId), u"Renamed");
    EXPECT_DOUBLE_EQ(StoredLoan(id)->amount, -300);

    // New terms work out a negative amount to pay from that amount: OK points at the amount, the
    // figure to correct, not at the amount to pay it only follows.
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditLoan"), [&](QDialog& dialog) {
        QCoreApplication::processEvents();
        auto& form = static_cast<TFormEditLoan&>(dialog);
        form.BtBorrow->trigger();
        form.CBFixed->setChecked(true);
        form.CBFixedClick();
        Type(form.EdPercent, TypedNumber(QStringLiteral("10")));
        dialogs.ExpectMessage(QStringLiteral("is not negative"), MessageButton::Ok);
        Ok(form);
        ASSERT_TRUE(dialog.isVisible()) << "the loan is not stored";
        EXPECT_EQ(form.focusWidget(), form.EdAmount);
        Type(form.EdAmount, TypedNumber(QStringLiteral("300")));
        Ok(form);
        EXPECT_FALSE(dialog.isVisible());
    });
    TFormEditLoan form;
    ASSERT_TRUE(form.Execute(id));
    dialogs.VerifyAllAnswered();
    EXPECT_DOUBLE_EQ(StoredLoan(id)->amount, 300);
    EXPECT_DOUBLE_EQ(StoredLoan(id)->totalToPay, 330);
}

} // namespace

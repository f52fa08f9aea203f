// A plain user's QIF import through its dialogs: rows filed under categories closed to him are
// left out and counted in the closing message, and nothing is created for them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "DataBase.h"
#include "GuiTestSupport.h"
#include "ImportCommon.h"
#include "ImportGuiSupport.h"
#include "ImportWindows.h"
#include "InfraTestSupport.h"
#include "PlainUserBase.h"
#include "Settingsstorage.h"
#include "UnitImportPreview.h"

namespace {

class PlainUserImportGuiTest : public importtest::ImportWindowsTest {
protected:
    PlainUserImportGuiTest() : ImportWindowsTest("shared.lgd") {
        EXPECT_TRUE(db->SetCurrentUser(0));
        base = tavix::testing::AddPlainUserBase(*db, db->defaultCurrency, tavix::ADate{Ymd(2026, 3, 1)});
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    }

    // Every category, those hidden from the user included.
    std::size_t CategoryCount() {
        const uint64_t user = std::exchange(db->currentUser, 0);
        std::vector<tavix::TBaseEntry*> entries;
        db->ListEntries(tavix::kTypeCategory, tavix::kTableGeneral, entries);
        db->currentUser = user;
        return entries.size();
    }

    // The shared account and the file's date pattern, as Bob sets them in an import dialog.
    static void ChooseSharedAccountAndDates(QDialog& form, const char* pattern) {
        auto* accounts = form.findChild<QComboBox*>(QStringLiteral("CBAccounts"));
        ASSERT_NE(accounts, nullptr);
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("Shared")));
        form.findChild<QComboBox*>(QStringLiteral("CBDateFormat"))
            ->setCurrentText(QString::fromLatin1(pattern));
    }
    static void Click(QDialog& form, const char* button) {
        QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // The QIF `file` imported into the shared account, its dates month first, the preview confirmed
    // as it stands: the import ends with `message`.
    static void ImportQifToShared(const std::filesystem::path& file, const QString& message) {
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromQIF"),
                         [](QDialog& form) {
                             ChooseSharedAccountAndDates(form, "MM/dd/yy");
                             Click(form, "BtOK");
                         })
            .ExpectModal(QStringLiteral("FormImportPreview"), [](QDialog& form) { Click(form, "BtOk"); })
            .ExpectMessage(message, MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Qif, file));
        responder.VerifyAllAnswered();
    }
    // The CSV dialog as Bob sets it for a German bank's file: the shared account, day-first dates,
    // the head of `skipRows` lines left out and a role for each column from the left.
    static TTestResponder::FormScript SharedCsvForm(int skipRows, std::vector<int> roles) {
        return [skipRows, roles](QDialog& form) {
            auto& dialog = static_cast<TFormImportFromCSV&>(form);
            ChooseSharedAccountAndDates(form, "dd.MM.yyyy");
            form.findChild<QSpinBox*>(QStringLiteral("EdSkipRows"))->setValue(skipRows);
            for (int column = 0; column < static_cast<int>(roles.size()); ++column)
                importtest::ChooseRole(dialog, column, roles[column]);
            Click(form, "BtOK");
        };
    }

    tavix::testing::TPlainUserBase base;
};

TEST_F(PlainUserImportGuiTest, RowsUnderClosedCategoriesAreReportedNotFiled) {
    const auto file = folder / "shop.qif";
    WriteBytes(file, "!Type:Bank\n"
                     "D03/02/26\nT-1.00\nLFood:Fresh\n^\n"
                     "D03/02/26\nT-2.00\nLLocked category:Fresh\n^\n"
                     "D03/02/26\nT-4.00\nLSecret category\n^\n");
    const std::size_t categoriesBefore = CategoryCount();
    ImportQifToShared(file, QStringLiteral("Transactions imported: 1\nNot imported, as their category or "
                                           "account is closed to you: 2"));
    EXPECT_EQ(CategoryCount(), categoriesBefore + 1) << "only Fresh below Food";
}

// A split one part of which moves money into an account he may only read goes in whole or not at
// all; its parts, written without a memo, are named by their category or accounts.
TEST_F(PlainUserImportGuiTest, ARefusedSplitNamesItsPartsWithoutAMemo) {
    const auto file = folder / "split.qif";
    WriteBytes(file, "!Type:Bank\n"
                     "D03/02/26\nT-35.00\nPMarket\nSFood\n$-10.00\nS[Locked account]\n$-20.00\n"
                     "SHousehold:Soap\n$-5.00\n^\n");
    ImportQifToShared(file,
                      QStringLiteral("Transactions: 3\nTransactions imported: 0\nNot imported, as their "
                                     "category or account is closed to you: 3\n03/02/2026  Food  USD-10.00\n"
                                     "03/02/2026  Shared \u2192 Locked account  USD-20.00\n"
                                     "03/02/2026  Household > Soap  USD-5.00"));
}

TEST_F(PlainUserImportGuiTest, ABankCsvNamesTheRowsItLeavesOutAndFilesTheRestWhereItSays) {
    // As a German bank writes it: a header block, Windows-1252 umlauts, CRLF, debit and credit
    // columns with decimal commas, a quoted field holding the separator.
    const auto file = folder / "umsaetze.csv";
    WriteBytes(file, "\"Konto\";\"Shared\"\r\n\"Zeitraum\";\"01.03.2026 - 02.03.2026\"\r\n\r\n"
                     "Buchungstag;Empf\xe4nger;Kategorie;Konto;Soll;Haben\r\n"
                     "02.03.2026;B\xe4"
                     "ckerei;Food:Fresh;;-1,00;\r\n"
                     "02.03.2026;\"Schl\xfcssel; T\xfcr\";Locked category:Fresh;;-2,00;\r\n"
                     "02.03.2026;Geheim GmbH;Secret category;;-4,00;\r\n"
                     "02.03.2026;Gutschrift;Food;Locked account;;1.008,00\r\n");
    const std::size_t categoriesBefore = CategoryCount();
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     SharedCsvForm(4, {ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                                       ExportUtils::kRoleCategory, ExportUtils::kRoleAccount,
                                       ExportUtils::kRoleDebit, ExportUtils::kRoleCredit}))
        .ExpectModal(QStringLiteral("FormImportPreview"), [](QDialog& form) { Click(form, "BtOk"); })
        .ExpectMessage(QStringLiteral("Transactions: 4\nTransactions imported: 1\nNot imported, as their "
                                      "category or account is closed to you: 3\n03/02/2026  Schl\u00fcssel; "
                                      "T\u00fcr  USD-2.00\n03/02/2026  Geheim GmbH  USD-4.00\n"
                                      "03/02/2026  Gutschrift  USD1008.00"),
                       MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();
    EXPECT_EQ(CategoryCount(), categoriesBefore + 1) << "only Fresh below Food";
    std::vector<tavix::TTransaction> stored;
    db->GetTransactions(stored, false);
    std::size_t imported = 0;
    for (const tavix::TTransaction& t : stored)
        if (t.date.count == Ymd(2026, 3, 2)) {
            ++imported;
            EXPECT_EQ(t.sourceAccount, base.openAccount);
            EXPECT_DOUBLE_EQ(t.amountOut, 1);
        }
    EXPECT_EQ(imported, 1u) << "nothing lands in the default account for a row that names another";
}

// Bob imports the shared account's statement once more, after the administrator booked its lines,
// some of them under references hidden from Bob. Those lines arrive unchecked with the mark every
// duplicate has and nothing of the hidden entries, and only the new line is booked.
TEST_F(PlainUserImportGuiTest, LinesBookedOutOfHisSightAreMarkedAsAnyDuplicateAndNotBookedAgain) {
    std::string csv = "Buchungstag;Text;Betrag\r\n";
    std::size_t hiddenLines = 0;
    for (const tavix::testing::TClosedCase& closed : base.closed) {
        if (!closed.hidden || closed.account != base.openAccount) continue;
        csv += "01.03.2026;Gutschrift " + std::to_string(++hiddenLines) + ";" +
               std::to_string(static_cast<int>(closed.amount)) + ",00\r\n";
    }
    ASSERT_GT(hiddenLines, 0u);
    csv += "02.03.2026;Neu;5,00\r\n";
    const auto file = folder / "shared.csv";
    WriteBytes(file, csv);
    std::vector<tavix::TTransaction> before;
    db->GetTransactions(before, false);

    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     [](QDialog& form) {
                         auto& dialog = static_cast<TFormImportFromCSV&>(form);
                         ChooseSharedAccountAndDates(form, "dd.MM.yyyy");
                         form.findChild<QSpinBox*>(QStringLiteral("EdSkipRows"))->setValue(2);
                         importtest::ChooseDateDescriptionAmount(dialog);
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"),
                     [&](QDialog& form) {
                         auto& preview = static_cast<TFormImportPreview&>(form);
                         const auto& rows = preview.Model()->Rows();
                         ASSERT_EQ(rows.size(), hiddenLines + 1);
                         for (std::size_t i = 0; i < rows.size(); ++i) {
                             SCOPED_TRACE(i);
                             const bool hidden = i < hiddenLines;
                             EXPECT_EQ(rows[i].selected, !hidden);
                             EXPECT_EQ(preview.Model()->Text(static_cast<int>(i), TPreviewModel::kMark),
                                       hidden ? QStringLiteral("Likely duplicate") : QString());
                         }
                         Click(form, "BtOk");
                     })
        .ExpectMessage(QStringLiteral("Transactions: %1\nTransactions imported: 1").arg(hiddenLines + 1),
                       MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();
    std::vector<tavix::TTransaction> after;
    db->GetTransactions(after, false);
    EXPECT_EQ(after.size(), before.size() + 1);
}

} // namespace

// The account a file's block went to last time is offered only where he may book: one hidden from
// him, or his read-only one, is neither shown nor chosen, and he books into an account of his own
// choice. The transfer to the account hidden from him is no transfer he can make.
TEST_F(PlainUserImportGuiTest, AnAccountHiddenFromHimIsNeverOfferedForAFileOfSeveralAccounts) {
    const auto file = folder / "blocks.qif";
    WriteBytes(file, "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD03/10/2026\nT-25.00\nL[Secret account]\n^\n"
                     "!Account\nNCard\nTCCard\n^\n!Type:CCard\nD03/10/2026\nT-4.00\nPShop\n^\n");
    importwindows::RememberAccount("QIFImport", u"Checking", base.hiddenAccount);
    importwindows::RememberAccount("QIFImport", u"Card", base.readOnlyAccount);
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         form.findChild<QComboBox*>(QStringLiteral("CBDateFormat"))
                             ->setCurrentText(QStringLiteral("MM/dd/yyyy"));
                         for (const auto* box : form.findChildren<QComboBox*>()) {
                             if (!box->objectName().startsWith(QStringLiteral("CBAccounts"))) continue;
                             EXPECT_EQ(box->findText(QStringLiteral("Secret account")), -1);
                             EXPECT_EQ(box->findText(QStringLiteral("Locked account")), -1);
                             EXPECT_NE(box->currentText(), QString());
                         }
                         Click(form, "BtOK"); // the preview is cancelled: the dialog stays open
                         Click(form, "BtCancel");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), [&](QDialog& form) {
            auto& preview = static_cast<TFormImportPreview&>(form);
            const auto& rows = preview.Model()->Rows();
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].missingAccount, u"Secret account");
            EXPECT_FALSE(rows[0].selected);
            for (const auto& row : rows) {
                EXPECT_NE(row.transaction.sourceAccount, base.hiddenAccount);
                EXPECT_NE(row.transaction.targetAccount, base.hiddenAccount);
                EXPECT_NE(row.transaction.sourceAccount, base.readOnlyAccount);
            }
            form.reject();
        });
    EXPECT_FALSE(Import(StatementKind::Qif, file));
    responder.VerifyAllAnswered();
}

// The closing balance of a statement is held against the account it names only where he sees
// that account: a balance line naming the account hidden from him shows no balance of it, and the
// balance line is never booked, whichever account it names.
TEST_F(PlainUserImportGuiTest, AClosingBalanceIsShownOnlyForAnAccountHeSees) {
    const struct {
        const char* name;
        const char* account;
        bool shown;
    } cases[] = {{"the shared account", "Shared", true},
                 {"the account hidden from him", "Secret account", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder / "konto.csv";
        WriteBytes(file, std::string("Buchungstag;Text;Konto;Betrag\r\n"
                                     "02.03.2026;B\xe4"
                                     "ckerei;Shared;-1,00\r\n"
                                     "Kontostand am 02.03.2026;;") +
                             c.account + ";4.321,00\r\n");
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromCSV"),
                         SharedCsvForm(2, {ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                                           ExportUtils::kRoleAccount, ExportUtils::kRoleAmount}))
            .ExpectModal(QStringLiteral("FormImportPreview"), [](QDialog& form) {
                auto& preview = static_cast<TFormImportPreview&>(form);
                preview.Model()->SetAll(true);
                Click(form, "BtOk");
            });
        responder.ExpectMessage(QStringLiteral("Transactions: 2\nTransactions imported: 1"),
                                MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Csv, file));
        ASSERT_FALSE(responder.Asked().empty());
        const QString message = responder.Asked().back().text;
        EXPECT_EQ(
            message.contains(QStringLiteral("The statement's balance on 03/02/2026: USD4321.00; the account "
                                            "Shared on that day:")),
            c.shown)
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Secret"))) << message.toStdString();
        responder.VerifyAllAnswered();
    }
}

// Bob's card download holds two statements without account numbers: he books each card into an
// account of his own choice, and each card's closing balance is held against that account alone.
TEST_F(PlainUserImportGuiTest, TwoCardsWithoutAccountNumbersGoEachToTheAccountHeChoseForIt) {
    const auto file = folder / "cards.ofx";
    WriteBytes(file, "<OFX><CCSTMTRS><BANKTRANLIST>"
                     "<STMTTRN><DTPOSTED>20260302<TRNAMT>-12.00<FITID>1<NAME>Baker</STMTTRN></BANKTRANLIST>"
                     "<LEDGERBAL><BALAMT>-12.00<DTASOF>20260303</LEDGERBAL></CCSTMTRS>"
                     "<CCSTMTRS><BANKTRANLIST>"
                     "<STMTTRN><DTPOSTED>20260302<TRNAMT>-34.00<FITID>1<NAME>Books</STMTTRN></BANKTRANLIST>"
                     "<LEDGERBAL><BALAMT>-34.00<DTASOF>20260303</LEDGERBAL></CCSTMTRS></OFX>\n");
    const std::pair<const char*, uint64_t> chosen[] = {{"Shared", base.openAccount},
                                                       {"Bob's own", base.hisAccount}};
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromOFX"),
                     [&](QDialog& form) {
                         const auto boxes =
                             form.findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^CBAccounts")));
                         ASSERT_EQ(boxes.size(), 2);
                         for (int card = 0; card < 2; ++card) {
                             auto* box = form.findChild<QComboBox*>(
                                 card == 0 ? QStringLiteral("CBAccounts") : QStringLiteral("CBAccounts_1"));
                             ASSERT_NE(box, nullptr);
                             box->setCurrentIndex(box->findText(QString::fromUtf8(chosen[card].first)));
                         }
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"),
                     [&](QDialog& form) {
                         const auto& rows = static_cast<TFormImportPreview&>(form).Model()->Rows();
                         EXPECT_EQ(rows.size(), 2u);
                         for (std::size_t card = 0; card < rows.size() && card < 2; ++card)
                             EXPECT_EQ(rows[card].transaction.sourceAccount, chosen[card].second) << card;
                         Click(form, "BtOk");
                     })
        .ExpectMessage(QStringLiteral("Transactions imported: 2"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Ofx, file));
    responder.VerifyAllAnswered();
    ASSERT_FALSE(responder.Asked().empty());
    const QString message = responder.Asked().back().text;
    const std::pair<double, std::size_t> balances[] = {{-12, 0}, {-34, 1}};
    for (const auto& [amount, card] : balances) {
        const uint64_t account = chosen[card].second;
        EXPECT_TRUE(message.contains(
            QStringLiteral("The statement's balance on 03/03/2026: %1; the account %2 on that day:")
                .arg(QString::fromStdU16String(db->FormatAccountAmount(amount, account, true)),
                     QString::fromUtf8(chosen[card].first))))
            << message.toStdString();
    }
}

// A German bank that writes "Soll" and "Haben" after its amounts, and one that writes the minus as
// the typographic minus or an en dash: every line arrives ticked with its sign and is booked.
TEST_F(PlainUserImportGuiTest, AmountsWithSollHabenOrATypographicMinusAreBookedWithTheirSign) {
    const auto file = folder / "umsaetze.csv";
    WriteBytes(file, "\xef\xbb\xbf"
                     "Buchungstag;Text;Betrag\r\n"
                     "02.03.2026;B\xc3\xa4"
                     "ckerei;1,00 Soll\r\n"
                     "03.03.2026;Gehalt;1.500,00 Haben\r\n"
                     "04.03.2026;Miete;\xe2\x80\x93"
                     "700,00\r\n"
                     "05.03.2026;Strom;\xe2\x88\x92"
                     "45,50\r\n");
    const double expected[] = {-1, 1500, -700, -45.5};
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     SharedCsvForm(2, {ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                                       ExportUtils::kRoleAmount}))
        .ExpectModal(QStringLiteral("FormImportPreview"), [&](QDialog& form) {
            auto& preview = static_cast<TFormImportPreview&>(form);
            ASSERT_EQ(preview.Model()->Rows().size(), std::size(expected));
            for (std::size_t i = 0; i < std::size(expected); ++i) {
                const ExportUtils::TImportCandidate& row = preview.Model()->Rows()[i];
                SCOPED_TRACE(i);
                EXPECT_FALSE(row.amountUnreadable);
                EXPECT_TRUE(row.selected);
                const tavix::TTransaction& t = row.transaction;
                EXPECT_DOUBLE_EQ(expected[i] < 0 ? -t.amountOut : t.amountIn, expected[i]);
                EXPECT_EQ(expected[i] < 0 ? t.sourceAccount : t.targetAccount, base.openAccount);
            }
            Click(form, "BtOk");
        });
    responder.ExpectMessage(QStringLiteral("Transactions imported: 4"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();
}

// A German statement that sums its bookings at the foot: the sum is shown for what it is and left
// unchecked, Select all takes it no more than his own click, and only the bookings come in.
TEST_F(PlainUserImportGuiTest, ASumOfTheBookingsAtTheFootIsNeverBooked) {
    const auto file = folder / "umsaetze.csv";
    WriteBytes(file, "Buchungstag;Text;Betrag\r\n"
                     "02.03.2026;B\xe4"
                     "ckerei;-1,00\r\n"
                     "03.03.2026;Gehalt;1.500,00\r\n"
                     "04.03.2026;Miete;-700,00\r\n"
                     "04.03.2026;Summe der Ums\xe4tze;799,00\r\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     SharedCsvForm(2, {ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                                       ExportUtils::kRoleAmount}))
        .ExpectModal(QStringLiteral("FormImportPreview"), [](QDialog& form) {
            auto& preview = static_cast<TFormImportPreview&>(form);
            ASSERT_EQ(preview.Model()->Rows().size(), 4u);
            EXPECT_EQ(preview.Model()->Text(3, TPreviewModel::kMark),
                      QStringLiteral("Looks like a sum of the bookings, not a booking"));
            EXPECT_FALSE(preview.Model()->Rows()[3].selected);
            Click(form, "BtSelectAll");
            preview.Model()->Toggle(3);
            EXPECT_FALSE(preview.Model()->Rows()[3].selected);
            Click(form, "BtOk");
        });
    responder.ExpectMessage(QStringLiteral("Transactions: 4\nTransactions imported: 3"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();
}

// Each import dialog offers the accounts he may book into, and neither one he may only read, by
// its own mark or its group's, nor one hidden from him: what he books there would be refused.
TEST_F(PlainUserImportGuiTest, NoDialogOffersAnAccountHeMayNotBookInto) {
    WriteBytes(folder / "konto.qif", "!Type:Bank\nD03/02/2026\nT-1.00\n^\n");
    WriteBytes(folder / "konto.ofx",
               "<OFX><STMTRS><BANKACCTFROM><ACCTID>4711</BANKACCTFROM><BANKTRANLIST>"
               "<STMTTRN><DTPOSTED>20260302<TRNAMT>-1</STMTTRN></BANKTRANLIST></STMTRS></OFX>\n");
    WriteBytes(folder / "konto.csv", "02.03.2026;Miete;-500,00\n");
    const struct {
        const char* name;
        StatementKind kind;
        const char* form;
    } cases[] = {
        {"konto.qif", StatementKind::Qif, "FormImportFromQIF"},
        {"konto.ofx", StatementKind::Ofx, "FormImportFromOFX"},
        {"konto.csv", StatementKind::Csv, "FormImportFromCSV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QString::fromLatin1(c.form), [&](QDialog& form) {
            auto* accounts = form.findChild<QComboBox*>(QStringLiteral("CBAccounts"));
            ASSERT_NE(accounts, nullptr);
            for (const char* open : {"Shared", "Bob's own"})
                EXPECT_NE(accounts->findText(QString::fromLatin1(open)), -1) << open;
            for (const char* closed :
                 {"Locked account", "Secret account", "In locked group", "In secret group"})
                EXPECT_EQ(accounts->findText(QString::fromLatin1(closed)), -1) << closed;
            Click(form, "BtCancel");
        });
        EXPECT_FALSE(Import(c.kind, folder / c.name));
        responder.VerifyAllAnswered();
    }
}

// Every account he sees is one he may only read: no dialog opens to book into one of them, and
// each import says why instead of ending without a word.
TEST_F(PlainUserImportGuiTest, AnImportWhereHeMayBookIntoNoAccountIsRefusedInWords) {
    ASSERT_TRUE(db->SetCurrentUser(0));
    std::vector<tavix::TAccount> accounts;
    db->GetAccounts(accounts, true);
    for (const tavix::TAccount& account : accounts) {
        if (account.header.hidden && account.header.owner == 0) continue;
        auto readOnly = std::make_unique<tavix::TAccount>(account);
        readOnly->SetAccess(1, 0, 0);
        std::unique_ptr<tavix::TBaseEntry> entry = std::move(readOnly);
        ASSERT_TRUE(db->StoreEntry(entry));
    }
    ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    WriteBytes(folder / "konto.qif", "!Type:Bank\nD03/02/2026\nT-1.00\n^\n");
    WriteBytes(folder / "konto.ofx",
               "<OFX><STMTRS><BANKACCTFROM><ACCTID>4711</BANKACCTFROM><BANKTRANLIST>"
               "<STMTTRN><DTPOSTED>20260302<TRNAMT>-1</STMTTRN></BANKTRANLIST></STMTRS></OFX>\n");
    WriteBytes(folder / "konto.csv", "02.03.2026;Miete;-500,00\n");
    const auto stored = [this] {
        std::vector<tavix::TTransaction> all;
        db->GetTransactions(all, false);
        return all.size();
    };
    const std::size_t before = stored();
    for (const auto& [name, kind] :
         {std::pair{"konto.qif", StatementKind::Qif}, std::pair{"konto.ofx", StatementKind::Ofx},
          std::pair{"konto.csv", StatementKind::Csv}}) {
        SCOPED_TRACE(name);
        TTestResponder responder(FailTheTest());
        responder.ExpectMessage(
            QStringLiteral("Import failed\n\nEvery account you see is one you may only read: "
                           "no statement can be imported into it."),
            MessageButton::Ok);
        EXPECT_FALSE(Import(kind, folder / name));
        responder.VerifyAllAnswered();
    }
    EXPECT_EQ(stored(), before);
}

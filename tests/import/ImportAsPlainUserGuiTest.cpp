// A plain user's QIF import through its dialogs: rows filed under categories closed to him are
// left out and counted in the closing message, and nothing is created for them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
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

} // namespace

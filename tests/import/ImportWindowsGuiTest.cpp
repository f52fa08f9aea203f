// The import dialogs and the preview driven through their widgets into a file-backed data base:
// real statements, profiles kept and loaded, duplicates unchecked, the counts shown, Cancel leaving
// the data base as it was, and one Undo taking a whole import back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

#include "DataBase.h"
#include "GuiTestSupport.h"
#include "ImportWindows.h"
#include "InfraTestSupport.h"
#include "Settingsstorage.h"
#include "StatementCommit.h"
#include "UnitImportFromCsv.h"
#include "UnitImportFromOfx.h"
#include "UnitImportPreview.h"

namespace {

const std::filesystem::path kData = VERODAVO_STATEMENT_DATA;

QString DataFile(const char* relative) {
    return QString::fromStdString((kData / relative).string());
}

template <typename T> T* Child(QWidget& form, const char* name) {
    T* child = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QWidget& form, const char* button) {
    if (auto* widget = Child<QPushButton>(form, button)) QTest::mouseClick(widget, Qt::LeftButton);
}

void Screenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(VERODAVO_SCREENSHOT_FOLDER);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(widget.grab().toImage().save(file));
}

class ImportGuiTest : public GuiTest {
protected:
    ImportGuiTest() {
        tavix::SetFixedToday(tavix::ADate{Ymd(2026, 3, 15)});
        CreateSettings(folder / "verodavo.ini", FixedLocale());
        CreateDataBaseHolder();
        db = GetDataBase();
        EXPECT_EQ(db->New(folder / "home.lgd"), DataBaseResult::Done);
        EXPECT_EQ(db->Open(folder / "home.lgd"), DataBaseResult::Done);
        db->SetCurrentUser(0);
        db->BeginUndoStep(2);
        checking = AddAccount(u"Checking");
        savings = AddAccount(u"Savings");
    }
    ~ImportGuiTest() override {
        ReleaseDataBaseHolder();
        FreeSettings();
        tavix::ReleaseFixedToday();
    }

    uint64_t AddAccount(const char16_t* name) {
        auto account = std::make_unique<tavix::TAccount>();
        account->name = name;
        return db->AddEntry(account, tavix::NewEntryId());
    }

    std::vector<tavix::TTransaction> Stored() {
        std::vector<tavix::TTransaction> all;
        tavix::TTransactionQuery query;
        query.firstDay = tavix::ADate{0};
        query.lastDay = tavix::ADate{Ymd(2100, 1, 1)};
        db->QueryTransactions(all, db->defaultCurrency, query);
        return all;
    }

    // The store written out whole, to compare before and after.
    std::string Bytes(const char* name) {
        const auto path = folder / name;
        EXPECT_EQ(db->SaveToStream(path), DataBaseResult::Done);
        return ReadBytes(path);
    }

    // The preview, checked and confirmed or cancelled by the script.
    TTestResponder::FormScript Preview(std::function<void(TFormImportPreview&)> check, bool confirm = true) {
        return [check, confirm](QDialog& form) {
            auto& preview = static_cast<TFormImportPreview&>(form);
            if (check) check(preview);
            Click(form, confirm ? "BtOk" : "BtCancel");
        };
    }

    static QString Summary(QWidget& form) { return Child<QLabel>(form, "LbSummary")->text(); }

    TemporaryFolder folder;
    TDataBase* db = nullptr;
    uint64_t checking = 0;
    uint64_t savings = 0;
};

TEST_F(ImportGuiTest, QifImportIsOneUndoStepWithSplitsAndLeftOutInvestments) {
    TTestResponder responder(FailTheTest());
    const std::size_t steps = db->UndoStepCount();
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yy"));
                         EXPECT_FALSE(Child<QLabel>(form, "LbDateFormatExample")->text().isEmpty());
                         Screenshot(form, QStringLiteral("import_qif_dialog"));
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                         // canada.qif: two whole transactions and the eight lines of three split ones;
                         // the opening balance is skipped and the investment
                         // record is left out and said so.
                         EXPECT_TRUE(Summary(preview).contains(QStringLiteral("Transactions: 10")))
                             << Summary(preview).toStdString();
                         const QString note = Child<QLabel>(preview, "LbNote")->text();
                         EXPECT_TRUE(note.contains(QStringLiteral("1 (Invst)"))) << note.toStdString();
                         Screenshot(preview, QStringLiteral("import_qif_preview"));
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 10"), MessageButton::Ok);
    EXPECT_TRUE(RunStatementImport(nullptr, StatementKind::Qif, DataFile("qif/gnucash/canada.qif")));
    responder.VerifyAllAnswered();
    EXPECT_EQ(db->UndoStepCount(), steps + 1);
    EXPECT_EQ(Stored().size(), 10u);
    // One Undo takes the transactions, the splits and the categories back.
    db->Undo();
    EXPECT_TRUE(Stored().empty());
}

TEST_F(ImportGuiTest, OfxImportedTwiceUnchecksTheDuplicatesAndBooksEachStatementToItsAccount) {
    // A bank and a card statement in one file: the card's two lines go to the second account.
    const QString file = DataFile("ofx/libofx/ofx-2.1.1-sect-16.5.3.2.ofx");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromOFX"),
                         [&](QDialog& form) {
                             auto& dialog = static_cast<TFormImportFromOFX&>(form);
                             ASSERT_EQ(dialog.Statements().size(), 2u);
                             QComboBox* card = dialog.AccountBox(1);
                             card->setCurrentIndex(card->findText(QStringLiteral("Savings")));
                             if (round == 0) Screenshot(form, QStringLiteral("import_ofx_dialog"));
                             Click(form, "BtOK");
                         })
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                             const QString duplicates = round == 0 ? QStringLiteral("likely duplicates: 0")
                                                                   : QStringLiteral("likely duplicates: 3");
                             EXPECT_TRUE(Summary(preview).contains(duplicates))
                                 << Summary(preview).toStdString();
                             for (const auto& row : preview.Model()->Rows())
                                 EXPECT_EQ(row.selected, round == 0);
                             if (round == 1) Screenshot(preview, QStringLiteral("import_preview_duplicates"));
                         }))
            .ExpectMessage(round == 0 ? QStringLiteral("Transactions imported: 3")
                                      : QStringLiteral("Transactions imported: 0"),
                           MessageButton::Ok);
        EXPECT_TRUE(RunStatementImport(nullptr, StatementKind::Ofx, file));
    }
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    std::size_t inSavings = 0;
    for (const auto& t : stored)
        inSavings += t.sourceAccount == savings || t.targetAccount == savings;
    EXPECT_EQ(inSavings, 2u);
}

TEST_F(ImportGuiTest, CancelLeavesTheDataBaseAsItWas) {
    const std::string before = Bytes("before.bin");
    const std::size_t steps = db->UndoStepCount();
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yy"));
                         Click(form, "BtOK"); // the preview is cancelled: the dialog stays open
                         EXPECT_TRUE(form.isVisible());
                         Click(form, "BtCancel");
                     })
        .ExpectModal(
            QStringLiteral("FormImportPreview"),
            Preview(
                [](TFormImportPreview& preview) {
                    // The file's categories and payees would be new; nothing is created yet.
                    EXPECT_TRUE(Child<QLabel>(preview, "LbNote")->text().contains(QStringLiteral("Created")));
                },
                false));
    EXPECT_FALSE(RunStatementImport(nullptr, StatementKind::Qif, DataFile("qif/gnucash/canada.qif")));
    responder.VerifyAllAnswered();
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_EQ(Bytes("after.bin"), before);
    // The options are kept only when an import is confirmed.
    EXPECT_EQ(GetSettings()->ReadString("QIFImport", "DateFormat", u"unset"), u"unset");
}

TEST_F(ImportGuiTest, CsvProfileIsSavedAndLoadedAgainAndImportsDebitsAsExpenses) {
    const QString file = DataFile("csv/kmymoney/SampleBankAccount.csv");
    const QString profile = QStringLiteral("My bank ]1");
    const auto chooseRole = [](TFormImportFromCSV& dialog, int column, int role) {
        auto* grid = Child<QTableView>(dialog, "PreviewGrid");
        grid->horizontalHeader()->sectionClicked(column);
        for (QAction* action : dialog.TypeMenu()->actions())
            if (action->data().toInt() == role) action->trigger();
        dialog.TypeMenu()->hide();
    };
    {
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QStringLiteral("FormImportFromCSV"), [&](QDialog& form) {
            auto& dialog = static_cast<TFormImportFromCSV&>(form);
            Child<QComboBox>(form, "CBDelimiter")->setCurrentText(QStringLiteral(","));
            Child<QSpinBox>(form, "EdSkipRows")->setValue(5);
            auto* accounts = Child<QComboBox>(form, "CBAccounts");
            accounts->setCurrentIndex(accounts->findText(QStringLiteral("Checking")));
            Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("dd MMM yyyy"));
            chooseRole(dialog, 0, 2);
            chooseRole(dialog, 1, 0);
            chooseRole(dialog, 2, 11);
            chooseRole(dialog, 3, 12);
            EXPECT_EQ(dialog.Roles()[2], 11);
            EXPECT_EQ(
                Child<QTableView>(form, "PreviewGrid")->model()->headerData(2, Qt::Horizontal).toString(),
                QStringLiteral("Debit"));
            Child<QComboBox>(form, "CBProfile")->setCurrentText(profile);
            Click(form, "BtSaveProfile");
            Screenshot(form, QStringLiteral("import_csv_dialog"));
            Click(form, "BtCancel");
        });
        EXPECT_FALSE(RunStatementImport(nullptr, StatementKind::Csv, file));
    }
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     [&](QDialog& form) {
                         auto& dialog = static_cast<TFormImportFromCSV&>(form);
                         auto* profiles = Child<QComboBox>(form, "CBProfile");
                         ASSERT_GE(profiles->findText(profile), 0);
                         profiles->setCurrentText(profile);
                         EXPECT_EQ(Child<QComboBox>(form, "CBDelimiter")->currentText(), QStringLiteral(","));
                         EXPECT_EQ(Child<QSpinBox>(form, "EdSkipRows")->value(), 5);
                         auto* accounts = Child<QComboBox>(form, "CBAccounts");
                         accounts->setCurrentIndex(accounts->findText(QStringLiteral("Checking")));
                         ASSERT_GE(dialog.Roles().size(), 4u);
                         EXPECT_EQ(dialog.Roles()[0], 2);
                         EXPECT_EQ(dialog.Roles()[3], 12);
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         EXPECT_EQ(preview.Model()->Rows().size(), 4u);
                         Screenshot(preview, QStringLiteral("import_csv_preview"));
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 4"), MessageButton::Ok);
    EXPECT_TRUE(RunStatementImport(nullptr, StatementKind::Csv, file));
    double sum = 0;
    for (const auto& t : Stored()) {
        EXPECT_EQ(t.sourceAccount, checking);
        sum += t.amountOut;
    }
    EXPECT_NEAR(sum, 865.27, 1e-9);
    // The profile's section name carries the typed name encoded.
    EXPECT_EQ(GetSettings()->ReadString("CSVImportProfile_My bank %5D1", "Delimiter", u""), u",");
}

TEST_F(ImportGuiTest, AnotherUserImportsIntoHisAccountsAndOwnsWhatIsCreated) {
    auto user = std::make_unique<tavix::TUser>();
    user->name = u"Bob";
    const uint64_t bob = db->AddEntry(user, tavix::NewEntryId());
    auto* stored = static_cast<tavix::TAccount*>(db->FindEntry(savings, tavix::TAccount().GetTable()));
    ASSERT_NE(stored, nullptr);
    auto readOnly = std::make_unique<tavix::TAccount>(*stored);
    readOnly->GetStrings(*db);
    readOnly->header.readOnly = 1;
    std::unique_ptr<tavix::TBaseEntry> entry = std::move(readOnly);
    ASSERT_TRUE(db->StoreEntry(entry));
    ASSERT_TRUE(db->SetCurrentUser(bob));

    const auto file = folder / "shop.qif";
    WriteBytes(file, "!Type:Bank\nD03/01/26\nT-5.00\nPShop\nLFood:Fresh\n^\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         auto* accounts = Child<QComboBox>(form, "CBAccounts");
                         EXPECT_LT(accounts->findText(QStringLiteral("Savings")), 0); // he may only read it
                         EXPECT_GE(accounts->findText(QStringLiteral("Checking")), 0);
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yy"));
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         EXPECT_EQ(preview.Model()->Text(0, TPreviewModel::kCategory),
                                   QStringLiteral("Food:Fresh (new)"));
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
    EXPECT_TRUE(RunStatementImport(nullptr, StatementKind::Qif, QString::fromStdString(file.string())));
    const auto imported = Stored();
    ASSERT_EQ(imported.size(), 1u);
    const tavix::TCategory* fresh = static_cast<const tavix::TCategory*>(
        db->FindEntry(imported[0].category, tavix::TCategory().GetTable()));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->header.owner, bob);
    const tavix::TCategory* food =
        static_cast<const tavix::TCategory*>(db->FindEntry(fresh->parentId, tavix::TCategory().GetTable()));
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->header.owner, bob);
    EXPECT_EQ(food->parentId, static_cast<uint64_t>(tavix::kRootExpense));
}

TEST(StatementKindTest, TheFilesExtensionChoosesTheImporter) {
    struct Case {
        StatementKind chosen;
        const char* file;
        StatementKind kind;
    };
    const Case cases[] = {
        {StatementKind::Text, "/x/statement.QFX", StatementKind::Ofx},
        {StatementKind::Text, "/x/statement.ofx", StatementKind::Ofx},
        {StatementKind::Csv, "/x/export.qif", StatementKind::Qif},
        {StatementKind::Text, "/x/export.csv", StatementKind::Csv},
        {StatementKind::Text, "/x/export.txt", StatementKind::Text},
        {StatementKind::Csv, "/x/export.dat", StatementKind::Csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(StatementKindOf(c.chosen, QString::fromLatin1(c.file)), c.kind);
    }
}

TEST_F(ImportGuiTest, PreviewMarksTogglesAndSelectAll) {
    // A row whose date could not be read arrives unchecked; the check column, Select all and Clear
    // all change the marks that go back on OK, and only the checked row is imported.
    std::vector<ExportUtils::TImportCandidate> candidates(3);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto& t = candidates[i].transaction;
        t.date = tavix::ADate{Ymd(2026, 3, static_cast<int>(i) + 1)};
        t.sourceAccount = checking;
        t.amountOut = 10.0 + static_cast<double>(i);
        t.description = u"Row " + std::u16string(1, static_cast<char16_t>(u'1' + i));
    }
    candidates[2].dateUnreadable = true;
    candidates[2].selected = false;
    ExportUtils::TPendingPaths paths(*db);
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                              auto& rows = preview.Model()->Rows();
                              EXPECT_FALSE(rows[2].selected);
                              EXPECT_EQ(preview.Model()->Text(2, TPreviewModel::kMark),
                                        QStringLiteral("Date not readable"));
                              Click(preview, "BtSelectAll");
                              EXPECT_TRUE(rows[2].selected);
                              Click(preview, "BtClearAll");
                              EXPECT_FALSE(rows[0].selected);
                              auto* grid = preview.Grid();
                              const QModelIndex cell = preview.Model()->index(1, TPreviewModel::kCheck);
                              EXPECT_TRUE(preview.Model()->setData(cell, Qt::Checked, Qt::CheckStateRole));
                              grid->scrollTo(cell);
                              EXPECT_TRUE(Summary(preview).contains(QStringLiteral("checked: 1")));
                          }));
    TFormImportPreview preview(nullptr);
    ASSERT_TRUE(preview.Execute(candidates, true, paths));
    EXPECT_FALSE(candidates[0].selected);
    EXPECT_TRUE(candidates[1].selected);
    EXPECT_FALSE(candidates[2].selected);
    const std::size_t steps = db->UndoStepCount();
    const auto result = ExportUtils::CommitCandidates(*db, paths, candidates);
    EXPECT_EQ(result.candidates, 3u);
    EXPECT_EQ(result.added, 1u);
    EXPECT_EQ(db->UndoStepCount(), steps + 1);
}

} // namespace

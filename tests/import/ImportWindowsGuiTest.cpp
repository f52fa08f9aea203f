// The import dialogs and the preview driven through their widgets into a file-backed data base:
// real statements, profiles kept and loaded, duplicates unchecked, the counts shown, Cancel leaving
// the data base as it was, and one Undo taking a whole import back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>

#include "DataBase.h"
#include "DataBaseSettingsOfShell.h"
#include "GuiTestSupport.h"
#include "ImportGuiSupport.h"
#include "ImportWindows.h"
#include "InfraTestSupport.h"
#include "ModelCheck.h"
#include "ScreenshotFolder.h"
#include "Settingsstorage.h"
#include "StatementCommit.h"
#include "StatementExport.h"
#include "UnitImportFromCsv.h"
#include "UnitImportFromOfx.h"
#include "UnitImportFromQif.h"
#include "UnitImportPreview.h"

namespace {

using importtest::ChooseDateDescriptionAmount;
using importtest::ChooseRole;

// Root of the sample statements. The macro has to be supplied by the build, and the paths given to
// DataFile, such as qif/gnucash/canada.qif, are taken relative to it. Statements a test writes for
// itself go into the fixture's temporary folder instead.
const std::filesystem::path kData = VERODAVO_STATEMENT_DATA;

// Gives the QString that RunStatementImport takes, so tests on sample files call that function
// directly. Tests on files of their own go through the fixture's Import, which does the same
// conversion from a path.
QString DataFile(const char* relative) {
    return QString::fromStdString((kData / relative).string());
}

// The search goes through the whole widget tree below the form, by exact object name. A widget
// that is not there is recorded as a failure naming it, and null comes back: gtest's ASSERT macros
// cannot be used here because they need a function returning void. Renaming a widget in a dialog
// therefore means renaming it in the tests as well.
template <typename T> T* Child(QWidget& form, const char* name) {
    T* child = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The click is delivered synchronously, so whatever the button's handler does has happened when
// Click returns. That includes a nested modal window: clicking BtOK in an import dialog runs the
// preview's script inside this call, and the lines after the click see the dialog as the preview
// left it.
void Click(QWidget& form, const char* button) {
    if (auto* widget = Child<QPushButton>(form, button)) QTest::mouseClick(widget, Qt::LeftButton);
}

void Screenshot(QWidget& widget, const QString& name) {
    QApplication::processEvents(); // as the user sees it: with the layout's pending work done
    ExpectScreenshot(widget, name + QStringLiteral(".png"));
}

// Presses Cancel in the named progress window of the form as soon as it is there: the reading
// lets events through while it runs.
class TCancelWhenShown {
public:
    // Has to be created before the operation it is to stop and live until that operation returns,
    // because the operation itself runs inside one call on the same thread. The form must outlive
    // this object, and `name` is kept as a pointer, so it should be a literal.
    TCancelWhenShown(QWidget& form, const char* name) {
        timer_.setInterval(0);
        // With an interval of 0 the timer fires each time the running operation lets events
        // through. A reading that handled no events would never reach this handler, and Cancelled
        // would stay 0.
        QObject::connect(&timer_, &QTimer::timeout, [this, &form, name] {
            // Until the progress window exists nothing is found and the tick passes without
            // effect, so Child, which records a failure for a missing widget, would be wrong here.
            // Once cancelled, the timer stops, and one object presses Cancel at most once.
            if (auto* progress = form.findChild<QProgressDialog*>(QString::fromLatin1(name))) {
                progress->cancel();
                ++cancelled_;
                timer_.stop();
            }
        });
        timer_.start();
    }
    // Expected to be 1 after the operation: 0 would mean that the progress window was never met,
    // and then the checks on a stopped reading would prove nothing.
    int Cancelled() const { return cancelled_; }

private:
    QTimer timer_;
    int cancelled_ = 0;
};

// The world of these tests: the open data base of the base class with two empty accounts, helpers
// that write a statement file, and helpers that answer the windows it brings up. The scripts are
// queued in a responder first; Import then blocks in the modal windows while the scripts run, so
// variables captured by reference are still alive when they are used.
class ImportGuiTest : public importtest::ImportWindowsTest {
protected:
    // The base class has already created the settings and opened the data base when this body
    // runs, which is why `db` can be used at once. Both accounts start without a currency,
    // transactions or an opening balance; a test that needs one of these sets it itself.
    ImportGuiTest() : ImportWindowsTest("home.lgd") {
        db->SetCurrentUser(0);
        // The accounts are entered in an undo step begun here, ahead of the test body. Tests about
        // undo therefore read UndoStepCount at their own start and compare with that figure, not
        // with a fixed number.
        db->BeginUndoStep(2);
        checking = AddAccount(u"Checking");
        savings = AddAccount(u"Savings");
    }

    // Returns the id under which the account is stored; transactions refer to it in sourceAccount
    // and targetAccount, where 0 stands for no account. Only the name is set, so the currency has
    // to be given afterwards by the tests that compare currencies.
    uint64_t AddAccount(const char16_t* name) {
        auto account = std::make_unique<tavix::TAccount>();
        account->name = name;
        return db->AddEntry(account, tavix::NewEntryId());
    }

    // A figure of the account and a day as the messages write them.
    QString Figure(double amount, uint64_t account) const {
        // The expected text comes from the data base's own formatter and so follows the account's
        // currency and the number format in force at the moment of the call. A test that changes
        // either must do so before it builds its expected messages.
        return QString::fromStdU16String(db->FormatAccountAmount(amount, account, true));
    }
    // Like Figure, this follows the settings, so no test has to spell out how a date looks in the
    // closing message.
    static QString DayText(DayCount day) { return QString::fromStdU16String(GetSettings()->DateToText(day)); }

    // A currency named by its code.
    uint64_t AddCurrency(const char16_t* code) {
        // The code serves as the name too. Notes and messages are expected to show it, as in "The
        // statement is in USD, the account Checking in EUR".
        auto entry = std::make_unique<tavix::TCurrency>();
        entry->name = code;
        entry->SetCode(code);
        return db->AddEntry(entry, tavix::NewEntryId());
    }

    // The date range from day 0 to the start of 2100 and the empty account list make the query as
    // wide as the tests need, so both accounts come back. Each part of a split is counted as a
    // transaction of its own: the first QIF test finds its split lines here one by one.
    std::vector<tavix::TTransaction> Stored() {
        std::vector<tavix::TTransaction> all;
        tavix::TTransactionQuery query;
        query.firstDay = tavix::ADate{0};
        query.lastDay = tavix::ADate{Ymd(2100, 1, 1)};
        db->QueryTransactions(all, db->defaultCurrency, query);
        return all;
    }

    // What each account holds after all that is stored.
    std::map<uint64_t, double> Balances() {
        // A transfer of 100 from checking to savings takes 100 from the one and adds 100 to the
        // other. Plain income and expenses have 0 as their other account, so that key gathers the
        // outside world and is of no interest. An account's initialBalance is not included, and an
        // account without bookings reads as 0 through the map's operator[].
        std::map<uint64_t, double> balance;
        for (const auto& t : Stored()) {
            balance[t.sourceAccount] -= t.amountOut;
            balance[t.targetAccount] += t.amountIn;
        }
        return balance;
    }

    // The store written out whole, to compare before and after.
    std::string Bytes(const char* name) {
        // Comparing the saved bytes catches a changed setting, category or payee as well as a
        // changed transaction, which a comparison of Stored alone would miss.
        const auto path = folder / name;
        EXPECT_EQ(db->SaveToStream(path), DataBaseResult::Done);
        return ReadBytes(path);
    }

    // The import run to its end with nothing stored: every dialog the responder expects answered.
    void ExpectNothingImported(TTestResponder& responder, StatementKind kind,
                               const std::filesystem::path& file) {
        // The responder has to be filled with its scripts before this call, since they run inside
        // Import. A false result means the dialog was left without a confirmed import; a window
        // that was expected but did not appear is reported by VerifyAllAnswered.
        EXPECT_FALSE(Import(kind, file));
        responder.VerifyAllAnswered();
        EXPECT_TRUE(Stored().empty());
    }

    // The preview, checked and confirmed or cancelled by the script.
    TTestResponder::FormScript Preview(std::function<void(TFormImportPreview&)> check, bool confirm = true) {
        // Wraps a check into a script that ends with the preview's own button. The check is copied
        // into the closure, so it may be a temporary, and an empty one, as in Preview({}), goes
        // straight to the button. An ASSERT that fails in a check leaves only the check: the
        // button is still clicked and the modal window does not hang.
        return [check, confirm](QDialog& form) {
            auto& preview = static_cast<TFormImportPreview&>(form);
            if (check) check(preview);
            // The preview's button is BtOk with a small k while the import dialogs have BtOK.
            // Object names are compared with their case, so the two cannot be exchanged.
            Click(form, confirm ? "BtOk" : "BtCancel");
        };
    }

    // Imports an OFX file `name` of two downloads of one account, with the lines `earlier` and `later`,
    // one line in both: two lines are offered and booked, and the preview counts the one left out.
    // Returns the amount spent in all that is stored.
    double ImportTwoDownloadsSharingALine(const char* name, const std::string& earlier,
                                          const std::string& later) {
        // Three lines go in altogether: one from `earlier` and two from `later`, one of which
        // repeats it. The dialog is confirmed as it opens, so the test relies on the account
        // offered first. The callers differ only in how the repeated line looks: wholly alike, or
        // posted later under another text.
        const auto file = folder / name;
        // Both statements start with this same text, so they share the account number 1 and the
        // currency. That is what makes them two downloads of one account; with different numbers
        // the repeated line would belong to two accounts.
        const std::string statement = "<STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><ACCTID>1</BANKACCTFROM>"
                                      "<BANKTRANLIST>\r\n";
        WriteBytes(file, "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1>" + statement + earlier +
                             "</BANKTRANLIST></STMTRS></STMTTRNRS>\r\n" + statement + later +
                             "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n");
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromOFX"), [&](QDialog& form) { Click(form, "BtOK"); })
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                             // Three lines were read and two are offered; the one left out has to
                             // appear in the note, so that the user can account for the
                             // difference.
                             EXPECT_EQ(preview.Model()->Rows().size(), 2u);
                             const QString note = Child<QLabel>(preview, "LbNote")->text();
                             EXPECT_TRUE(note.contains(QStringLiteral("for the same account: 1")))
                                 << note.toStdString();
                         }))
            .ExpectMessage(QStringLiteral("Transactions imported: 2"), MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Ofx, file));
        responder.VerifyAllAnswered();
        // The sum tells which lines were booked without fixing their order: 5.00 and 7.00 give 12,
        // whereas a shared line booked twice would give 17.
        double out = 0;
        for (const auto& t : Stored())
            out += t.amountOut;
        return out;
    }

    // The checking account's QIF, its dates month first, imported whole: one transaction.
    void ImportCheckingQif(const std::string& qif) {
        // Used where a test needs money already booked by another statement before the import it
        // is about. The preview is confirmed unseen, so `qif` must hold exactly one transaction
        // that arrives checked; otherwise the closing message would not say 1.
        const auto file = folder / "checking.qif";
        WriteBytes(file, qif);
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(
                QStringLiteral("FormImportFromQIF"),
                [&](QDialog& form) {
                    // The fixture's settings keep a day-first format, while the QIF texts of these
                    // tests write the month first. The format is set explicitly so that 03/02/2026
                    // is the 2nd of March.
                    Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yyyy"));
                    PickAccount(form, "Checking");
                    Click(form, "BtOK");
                })
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview({}))
            .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Qif, file));
        responder.VerifyAllAnswered();
    }

    // The savings bank's OFX download holding the transaction `lines`.
    static std::string SavingsDownload(const char* lines) {
        // The lines go in between a fixed head and tail, with account number 7788. Its callers
        // leave out the closing STMTTRN tags, so each transaction ends where the next one or the
        // list's end begins. Being the same account every time, successive downloads can be
        // recognised as such.
        return std::string("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                           "<BANKACCTFROM><ACCTID>7788<ACCTTYPE>SAVINGS</BANKACCTFROM><BANKTRANLIST>\r\n") +
               lines + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    }

    // Imports the OFX `bytes` into Savings, the preview checked by `check` and confirmed: `added`
    // transactions are booked.
    void ImportToSavings(const std::string& bytes, std::function<void(TFormImportPreview&)> check,
                         int added) {
        // The same file name is written anew on each call, so what links one import to the next is
        // the data base and not the file. `added` is compared with the closing message and is
        // therefore what was booked, not the number of rows shown.
        const auto file = folder / "savings.ofx";
        WriteBytes(file, bytes);
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QStringLiteral("FormImportFromOFX"), ToAccount("Savings"))
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview(std::move(check)))
            .ExpectMessage(QStringLiteral("Transactions imported: %1").arg(added), MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Ofx, file));
        responder.VerifyAllAnswered();
    }

    // Imports each of the `rounds` into Savings in turn, as ImportToSavings does with the round's
    // `file` and `added`, `check(preview, round)` checking its preview.
    template <typename Round, std::size_t N, typename Check>
    void ImportRoundsToSavings(const Round (&rounds)[N], const Check& check) {
        // The order of the rounds matters: each import finds in the data base what the rounds
        // before it booked. The type of a round is a template parameter so that tests can use
        // their own local structs; it needs at least the members name, file and added. The inner
        // lambda may hold `round` by reference because the preview is answered before
        // ImportToSavings returns.
        for (const Round& round : rounds) {
            SCOPED_TRACE(round.name);
            ImportToSavings(
                round.file, [&](TFormImportPreview& preview) { check(preview, round); }, round.added);
        }
    }

    // Each row of the preview shows its mark of `marks` and is checked exactly where it has none.
    static void ExpectMarks(TFormImportPreview& preview, const std::vector<QString>& marks) {
        // The whole text of the mark is compared, so a row with two remarks has to be given with
        // both, joined as "Likely duplicate, ...". The size is asserted first because the loop
        // indexes both lists with one counter.
        const auto& rows = preview.Model()->Rows();
        ASSERT_EQ(rows.size(), marks.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int row = static_cast<int>(i);
            EXPECT_EQ(preview.Model()->Text(row, TPreviewModel::kMark).toStdString(), marks[i].toStdString())
                << i;
            // This ties the two columns together: a row with a remark must arrive unchecked and a
            // row without one checked. It holds for the rounds used here; elsewhere a remark can
            // stand on a checked row, as with a transfer whose other side is already booked.
            EXPECT_EQ(rows[i].selected, marks[i].isEmpty()) << i;
        }
    }

    // A download to savings, the mark of each row of its preview and how many lines it books.
    struct MarkedRound {
        const char* name;
        std::string file;
        std::vector<QString> marks; // per row
        // The previews are confirmed without changes, so this equals the number of empty entries
        // in `marks`: two unmarked rows beside one marked row give 2.
        int added;
    };

    // Imports the rounds in turn, each preview's rows marked and checked as the round says.
    template <std::size_t N> void ImportMarkedRoundsToSavings(const MarkedRound (&rounds)[N]) {
        ImportRoundsToSavings(rounds, [](TFormImportPreview& preview, const MarkedRound& round) {
            ExpectMarks(preview, round.marks);
        });
    }

    // The CSV dialog, set by the script: `form` for its widgets, `dialog` for its columns' roles.
    static TTestResponder::FormScript
    CsvForm(std::function<void(QDialog& form, TFormImportFromCSV& dialog)> script) {
        // Both arguments are the same window, once as a plain dialog and once as its own class,
        // which spares each script the cast. The cast relies on the object name under which the
        // script is registered with the responder.
        return [script](QDialog& form) { script(form, static_cast<TFormImportFromCSV&>(form)); };
    }

    // The label exists in the preview, not in the import dialogs. Its text holds the counts of
    // transactions, checked rows, likely duplicates, unreadable rows and balance lines.
    static QString Summary(QWidget& form) { return Child<QLabel>(form, "LbSummary")->text(); }

    // Picks the account the statement goes to, by its name in the list.
    static void PickAccount(QWidget& form, const char* name) {
        // The name must be in the list exactly as written: findText gives -1 for an unknown one,
        // and index -1 leaves the box without a choice. Accounts the current user may not book to
        // are not offered in this list.
        auto* accounts = Child<QComboBox>(form, "CBAccounts");
        accounts->setCurrentIndex(accounts->findText(QString::fromUtf8(name)));
    }

    // An OFX dialog sent on with the statement going to the account `name`.
    static TTestResponder::FormScript ToAccount(const char* name) {
        // Only the pointer to the name is kept until the dialog runs, so the name has to be a
        // literal or outlive the import.
        return [name](QDialog& form) {
            PickAccount(form, name);
            Click(form, "BtOK");
        };
    }

    // Imports the OFX or CSV statement `bytes`, written to the file `name`, through its dialog's
    // `script` and the preview (`look`, then confirmed); returns the closing message, which holds
    // `part`.
    QString ImportForTheClosingMessage(StatementKind kind, const char* name, const std::string& bytes,
                                       const TTestResponder::FormScript& script,
                                       const std::function<void(TFormImportPreview&)>& look,
                                       const QString& part) {
        // Made for checks on more of the closing message than one phrase: the responder only makes
        // sure that it holds `part`, and the caller gets the whole text. The script is chosen by
        // kind, with Csv on one side and the OFX form for anything else, so a QIF import cannot go
        // through here.
        const auto file = folder / name;
        WriteBytes(file, bytes);
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(kind == StatementKind::Csv ? QStringLiteral("FormImportFromCSV")
                                                    : QStringLiteral("FormImportFromOFX"),
                         script)
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview(look))
            .ExpectMessage(part, MessageButton::Ok);
        EXPECT_TRUE(Import(kind, file));
        responder.VerifyAllAnswered();
        // An EXPECT does not end the function, so the next line still has to cope with an empty
        // list. If no message came, the caller gets an empty text and its own checks fail without
        // reading past the list.
        EXPECT_FALSE(responder.Asked().empty());
        return responder.Asked().empty() ? QString() : responder.Asked().back().text;
    }

    // A CSV statement's account, how its dates read, the lines above its captions and the roles of
    // its first columns, left to right.
    static void SetCsvStatement(QWidget& form, TFormImportFromCSV& dialog, const char* account,
                                const char* dateFormat, int skipRows, const std::vector<int>& roles) {
        // Works on the open dialog without confirming it, so a test can look at the grid or the
        // roles before it clicks. The roles come last, when the options that decide how the file
        // is read are already set.
        PickAccount(form, account);
        Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QString::fromUtf8(dateFormat));
        // The number entered is that of the first row to be read, counted from 1 with blank lines
        // left out. A file with one row of captions takes 2; a statement with two lines of head, a
        // blank line and then its captions takes 4.
        Child<QSpinBox>(form, "EdSkipRows")->setValue(skipRows);
        // Roles are given out by position, so a column that is not wanted still needs its entry,
        // kRoleNone, if a later column has a role. The twelve columns of the register's export are
        // handled that way.
        int column = 0;
        for (const int role : roles)
            ChooseRole(dialog, column++, role);
    }

    // The CSV dialog set to a statement's layout as SetCsvStatement does, then confirmed.
    static TTestResponder::FormScript CsvStatement(const char* account, const char* dateFormat, int skipRows,
                                                   std::vector<int> roles) {
        // The roles are copied into the script, but of the two texts only the pointers are. A
        // caller that builds the account name itself has to keep it alive until the import has
        // run, as the tests do that hold it in a local string.
        return CsvForm([=](QDialog& form, TFormImportFromCSV& dialog) {
            SetCsvStatement(form, dialog, account, dateFormat, skipRows, roles);
            Click(form, "BtOK");
        });
    }

    uint64_t checking = 0;
    uint64_t savings = 0;
};

// Follows one QIF file from the dialog to the undo. Ten rows are offered, two of them lead to an
// account the data base does not have and stay unchecked, and eight are booked. All of that, with
// the categories made on the way, has to count as a single undo step.
TEST_F(ImportGuiTest, QifImportIsOneUndoStepWithSplitsAndLeftOutInvestments) {
    TTestResponder responder(FailTheTest());
    // Taken after the fixture has entered its accounts, so that the difference at the end is the
    // import's own doing.
    const std::size_t steps = db->UndoStepCount();
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yy"));
                         EXPECT_FALSE(Child<QLabel>(form, "LbDateFormatExample")->text().isEmpty());
                         // The file's two bank accounts each get a choice; neither is named like
                         // an account of the data base.
                         auto& dialog = static_cast<TFormImportFromQIF&>(form);
                         // The order of the blocks is the order of the file, and AccountBox uses
                         // the same index. If the list were shorter than expected, the lines below
                         // would ask for boxes that are not there, hence the ASSERT.
                         ASSERT_EQ(dialog.Blocks(),
                                   (std::vector<std::u16string>{u"canadian bank", u"Dave's Checking"}));
                         QComboBox* bank = dialog.AccountBox(0);
                         // The first block goes to the second account and the second block to the
                         // first. Were the choices ignored and the accounts handed out in list
                         // order, the directions of the transfers would no longer fit the blocks.
                         bank->setCurrentIndex(bank->findText(QStringLiteral("Savings")));
                         QComboBox* dave = dialog.AccountBox(1);
                         dave->setCurrentIndex(dave->findText(QStringLiteral("Checking")));
                         Screenshot(form, QStringLiteral("import_qif_dialog"));
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                         // canada.qif: two whole transactions (transfers between the two accounts,
                         // of different amounts, so not one transfer seen from both sides) and the
                         // eight lines of a split; the opening balances are skipped and the
                         // investment record is left out and said so. The two split lines into
                         // the investment account, which the data base does not hold, are marked
                         // and unchecked.
                         EXPECT_TRUE(Summary(preview).contains(QStringLiteral("Transactions: 10")))
                             << Summary(preview).toStdString();
                         // The rows are searched by their remark and not by position, so the check
                         // does not depend on where the split lines stand in the preview.
                         int missing = 0;
                         for (int row = 0; row < preview.Model()->rowCount(); ++row) {
                             const QString mark = preview.Model()->Text(row, TPreviewModel::kMark);
                             if (!mark.contains(QStringLiteral("No account named Dave's 401K"))) continue;
                             ++missing;
                             EXPECT_FALSE(preview.Model()->Rows()[static_cast<std::size_t>(row)].selected);
                         }
                         EXPECT_EQ(missing, 2);
                         const QString note = Child<QLabel>(preview, "LbNote")->text();
                         // What was left out has to be named with its kind and number: here one
                         // record of the investment section.
                         EXPECT_TRUE(note.contains(QStringLiteral("1 (Invst)"))) << note.toStdString();
                         Screenshot(preview, QStringLiteral("import_qif_preview"));
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 8"), MessageButton::Ok);
    EXPECT_TRUE(RunStatementImport(nullptr, StatementKind::Qif, DataFile("qif/gnucash/canada.qif")));
    responder.VerifyAllAnswered();
    EXPECT_EQ(db->UndoStepCount(), steps + 1);
    const auto stored = Stored();
    EXPECT_EQ(stored.size(), 8u);
    // Either direction counts, since one transfer may come from each block. The comparisons are
    // added as 0 or 1, so the sum is the number of transfers between the two chosen accounts.
    std::size_t transfers = 0;
    for (const auto& t : stored)
        transfers += (t.sourceAccount == savings && t.targetAccount == checking) ||
                     (t.sourceAccount == checking && t.targetAccount == savings);
    EXPECT_EQ(transfers, 2u) << "each block's transfer names the other block's account";
    // One Undo takes the transactions, the splits and the categories back.
    db->Undo();
    // The step has to be whole: if the splits or the plain transactions had a step of their own,
    // one Undo would leave some of them here.
    EXPECT_TRUE(Stored().empty());
}

// A file of two accounts, as another money manager writes it: each block goes to the account of
// its name, the transfer listed in both comes in once, and one to an account nowhere is marked.
TEST_F(ImportGuiTest, QifAccountBlocksGoToTheirAccountsAndATransferComesInOnce) {
    // Five records are written and one of them is there twice: the 100.00 stands as money in under
    // Savings and as money out under checking. The remaining three are two fees, of 7.00 and 3.00,
    // and a transfer of 12.00 to an account that the data base does not know.
    const auto file = folder / "two.qif";
    WriteBytes(file, "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD03/01/2026\nT100.00\nC*\nL[Checking]\n^\n"
                     "D03/02/2026\nT-7.00\nLFees\n^\n"
                     "!Account\nNchecking\nTBank\n^\n!Type:Bank\nD03/01/2026\nT-100.00\nC*\nL[Savings]\n^\n"
                     "D03/03/2026\nT-12.00\nL[Brokerage]\n^\nD03/04/2026\nT-3.00\nLFees\n^\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         auto& dialog = static_cast<TFormImportFromQIF&>(form);
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yyyy"));
                         // The second block is written with a small c, while the account is called
                         // Checking. The boxes below have to come up with the right account all
                         // the same, so the match by name may not depend on case.
                         ASSERT_EQ(dialog.Blocks(), (std::vector<std::u16string>{u"Savings", u"checking"}));
                         EXPECT_EQ(dialog.AccountBox(0)->currentText(), QStringLiteral("Savings"));
                         EXPECT_EQ(dialog.AccountBox(1)->currentText(), QStringLiteral("Checking"));
                         Click(form, "BtOK");
                     })
        .ExpectModal(
            QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                const auto& rows = preview.Model()->Rows();
                // Rows keep the order of the file: the transfer, the fee of 7.00, the transfer to
                // the unknown account and the fee of 3.00. That order is what the indexes below
                // rely on.
                ASSERT_EQ(rows.size(), 4u) << "the transfer is one row";
                // The direction comes from the sign in the block that was read: +100.00 under
                // Savings, with checking as the other account, means that the money left checking.
                EXPECT_EQ(rows[0].transaction.sourceAccount, checking);
                EXPECT_EQ(rows[0].transaction.targetAccount, savings);
                EXPECT_EQ(rows[2].missingAccount, u"Brokerage");
                EXPECT_FALSE(rows[2].selected);
                EXPECT_TRUE(
                    preview.Model()->Text(2, TPreviewModel::kMark).contains(QStringLiteral("Brokerage")));
            }))
        .ExpectMessage(QStringLiteral("Transactions imported: 3"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Qif, file));
    std::map<uint64_t, double> balance = Balances();
    // Savings has the transfer less its fee, 100 - 7 = 93. Checking has -100 - 3 = -103: the 12.00
    // to the unknown account was unchecked and is missing here. A transfer booked from both blocks
    // would show as 193 and -203.
    EXPECT_DOUBLE_EQ(balance[savings], 93);
    EXPECT_DOUBLE_EQ(balance[checking], -103);
}

// A file of two accounts read first in the code page an earlier file left in the settings: the
// account rows are named in it ("Konto MÃ¼ller"), and the user, seeing that, reads the file as
// UTF-8. Each block still goes to the account chosen on its row, and the transfer between them
// comes in once.
TEST_F(ImportGuiTest, QifBlocksKeepTheirAccountsWhenTheEncodingIsChangedInTheDialog) {
    // Written before the dialog is opened, so that it comes up with the encoding an earlier import
    // left. The file itself is UTF-8 without a byte order mark, and so the option decides how it
    // is read.
    GetSettings()->WriteInteger("QIFImport", "Encoding", ExportUtils::kEncodingAnsi);
    const auto file = folder / "umlauts.qif";
    WriteBytes(file, "!Account\nNKonto M\xc3\xbcller\nTBank\n^\n!Type:Bank\n"
                     "D03/01/2026\nT-100.00\nL[Sparbuch J\xc3\xbcrgen]\n^\nD03/02/2026\nT-7.00\nMFees\n^\n"
                     "!Account\nNSparbuch J\xc3\xbcrgen\nTBank\n^\n!Type:Bank\n"
                     "D03/01/2026\nT100.00\nL[Konto M\xc3\xbcller]\n^\nD03/03/2026\nT-12.00\nMRent\n^\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         auto& dialog = static_cast<TFormImportFromQIF&>(form);
                         ASSERT_EQ(dialog.Blocks().size(), 2u);
                         // The two UTF-8 bytes of the ü, C3 and BC, turn into two characters when
                         // each is read by itself. The blocks' names are therefore different texts
                         // before and after the change of encoding.
                         EXPECT_EQ(dialog.Blocks()[0], u"Konto M\u00c3\u00bcller") << "read in the code page";
                         // The accounts are chosen while the names are still the wrongly read
                         // ones. A choice remembered by the block's name would be lost when the
                         // encoding below changes all of them.
                         dialog.AccountBox(0)->setCurrentIndex(
                             dialog.AccountBox(0)->findText(QStringLiteral("Checking")));
                         dialog.AccountBox(1)->setCurrentIndex(
                             dialog.AccountBox(1)->findText(QStringLiteral("Savings")));
                         // Has to come after the choices above: the test is about what a second
                         // reading of the file does to them.
                         Child<QComboBox>(form, "CBEncoding")->setCurrentIndex(ExportUtils::kEncodingUtf8);
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yyyy"));
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                         const auto& rows = preview.Model()->Rows();
                         // The two sides name each other by the blocks' names, with the ü in them.
                         // They can be joined into one row only if the names of the blocks and the
                         // names in the transfers come from the same reading.
                         ASSERT_EQ(rows.size(), 3u) << "the transfer is one row";
                         EXPECT_EQ(rows[0].transaction.sourceAccount, checking);
                         EXPECT_EQ(rows[0].transaction.targetAccount, savings);
                         EXPECT_TRUE(rows[0].missingAccount.empty());
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 3"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Qif, file));
    responder.VerifyAllAnswered();
    // Checking pays the transfer and the 7.00, which gives -107; savings gets the transfer and
    // pays 12.00, which gives 88.
    std::map<uint64_t, double> balance = Balances();
    EXPECT_DOUBLE_EQ(balance[checking], -107);
    EXPECT_DOUBLE_EQ(balance[savings], 88);
}

// A reply of a bank statement and a card statement that gives no account number: the card's
// statement has an account choice of its own, named by its kind alone, and its lines go where that
// choice says, not with the bank statement's.
TEST_F(ImportGuiTest, OfxCardStatementWithoutAnAccountNumberHasAnAccountChoiceOfItsOwn) {
    // The bank statement carries an account number, while the card statement has no account
    // element at all. There is one line in each, with different amounts, so that the balances show
    // which account it reached.
    const auto file = folder / "reply.ofx";
    WriteBytes(file, "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
                     "<BANKACCTFROM><ACCTID>4711</BANKACCTFROM><BANKTRANLIST>\n"
                     "<STMTTRN><DTPOSTED>20260301<TRNAMT>-10.00<FITID>B1<NAME>BAKERY\n"
                     "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\n"
                     "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><BANKTRANLIST>\n"
                     "<STMTTRN><DTPOSTED>20260302<TRNAMT>-25.00<FITID>K1<NAME>BOOKSHOP\n"
                     "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(
            QStringLiteral("FormImportFromOFX"),
            [&](QDialog& form) {
                auto& dialog = static_cast<TFormImportFromOFX&>(form);
                // A statement's name is its account number followed by its kind. Without a number
                // nothing stands before the space, which is why the second entry begins with one.
                ASSERT_EQ(dialog.Statements(), (std::vector<std::u16string>{u"4711 (Bank)", u" (CCard)"}));
                auto* layout = form.findChild<QFormLayout*>();
                ASSERT_NE(layout, nullptr);
                // Looks up the caption that the form layout pairs with an account box. If there is
                // none, an empty text comes back, and the comparison fails with a readable message
                // instead of a null pointer being used.
                const auto label = [&](std::size_t statement) {
                    auto* shown = qobject_cast<QLabel*>(layout->labelForField(dialog.AccountBox(statement)));
                    return shown != nullptr ? shown->text() : QString();
                };
                EXPECT_EQ(label(0), QStringLiteral("Account 4711 (Bank)"));
                // On screen the missing number must leave no gap: "Account", one space, then the
                // kind, although the statement's own name begins with a space.
                EXPECT_EQ(label(1), QStringLiteral("Account (CCard)"));
                dialog.AccountBox(0)->setCurrentIndex(
                    dialog.AccountBox(0)->findText(QStringLiteral("Checking")));
                dialog.AccountBox(1)->setCurrentIndex(
                    dialog.AccountBox(1)->findText(QStringLiteral("Savings")));
                Click(form, "BtOK");
            })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                         const auto& rows = preview.Model()->Rows();
                         ASSERT_EQ(rows.size(), 2u);
                         // The rows keep the file's order, bank statement first. Both lines are
                         // expenses, so the account chosen for each statement shows up as the
                         // source.
                         EXPECT_EQ(rows[0].transaction.sourceAccount, checking);
                         EXPECT_EQ(rows[1].transaction.sourceAccount, savings);
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 2"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Ofx, file));
    responder.VerifyAllAnswered();
    // With the card's line booked to the bank statement's account, the figures would be -35 and 0
    // instead of -10 and -25.
    std::map<uint64_t, double> balance = Balances();
    EXPECT_DOUBLE_EQ(balance[checking], -10);
    EXPECT_DOUBLE_EQ(balance[savings], -25);
}

// A household's card download of two statements neither of which gives an account number: each card
// is an account choice of its own, told apart by its place in the file, its lines are booked into the
// account chosen for it (the line both cards list alike included), and each closing balance is held
// against that account alone.
TEST_F(ImportGuiTest, OfxTwoCardsWithoutAccountNumbersAreEachBookedAndHeldAgainstTheirOwnAccount) {
    const QString message = ImportForTheClosingMessage(
        StatementKind::Ofx, "cards.ofx",
        "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><BANKTRANLIST>\n"
        "<STMTTRN><DTPOSTED>20260302<TRNAMT>-10.00<FITID>1<NAME>BAKERY\n"
        "<STMTTRN><DTPOSTED>20260303<TRNAMT>-5.00<FITID>2<NAME>KIOSK\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>-15.00<DTASOF>20260305</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>\n"
        "<CCSTMTTRNRS><CCSTMTRS><CCACCTFROM><ACCTID></CCACCTFROM><BANKTRANLIST>\n"
        "<STMTTRN><DTPOSTED>20260302<TRNAMT>-10.00<FITID>1<NAME>BAKERY\n"
        "<STMTTRN><DTPOSTED>20260304<TRNAMT>-30.00<FITID>2<NAME>BOOKSHOP\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>-40.00<DTASOF>20260305</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>\n"
        "</CREDITCARDMSGSRSV1></OFX>\n",
        [&](QDialog& form) {
            // One card has no account element and the other an empty number. Neither can be told
            // by its number, so both names get a counter, starting at 1, that follows the order of
            // the statements in the file.
            auto& dialog = static_cast<TFormImportFromOFX&>(form);
            ASSERT_EQ(dialog.Statements(), (std::vector<std::u16string>{u" (CCard 1)", u" (CCard 2)"}));
            auto* layout = form.findChild<QFormLayout*>();
            ASSERT_NE(layout, nullptr);
            const char* chosen[] = {"Checking", "Savings"};
            for (std::size_t card = 0; card < 2; ++card) {
                auto* shown = qobject_cast<QLabel*>(layout->labelForField(dialog.AccountBox(card)));
                ASSERT_NE(shown, nullptr);
                // The counter shown is the index plus one. The caption must lead to the box of the
                // same card, since it is all the user has to tell the two apart.
                EXPECT_EQ(shown->text(), QStringLiteral("Account (CCard %1)").arg(card + 1));
                QComboBox* box = dialog.AccountBox(card);
                box->setCurrentIndex(box->findText(QString::fromLatin1(chosen[card])));
            }
            Click(form, "BtOK");
        },
        [&](TFormImportPreview& preview) {
            const auto& rows = preview.Model()->Rows();
            ASSERT_EQ(rows.size(), 4u);
            // Two rows per card. The bakery line is the same in both statements, with the same
            // day, amount and FITID, and still has to be offered twice, because it belongs to two
            // accounts.
            const uint64_t accounts[] = {checking, checking, savings, savings};
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].transaction.sourceAccount, accounts[i]) << i;
                EXPECT_TRUE(rows[i].selected) << i;
            }
        },
        QStringLiteral("Transactions imported: 4"));
    // The first card spent 10 + 5 and the second 10 + 30. Dropping the shared line as a repetition
    // would leave one of them 10 short and at odds with its closing balance.
    std::map<uint64_t, double> balance = Balances();
    EXPECT_DOUBLE_EQ(balance[checking], -15);
    EXPECT_DOUBLE_EQ(balance[savings], -40);
    // Each statement's closing balance equals what its account holds after the import, so one
    // figure fills both places of the expected sentence.
    for (const auto& [amount, account, name] :
         {std::tuple{-15.0, checking, "Checking"}, std::tuple{-40.0, savings, "Savings"}}) {
        const QString figure = Figure(amount, account);
        EXPECT_TRUE(
            message.contains(QStringLiteral("The statement's balance on %1: %2; the account %3 on that "
                                            "day: %2.")
                                 .arg(DayText(Ymd(2026, 3, 5)), figure, QString::fromLatin1(name))))
            << message.toStdString();
    }
    // Exactly one sentence per statement: a balance compared with the other card's account as well
    // would add more of them.
    EXPECT_EQ(message.count(QStringLiteral("The statement's balance on")), 2) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("They differ by"))) << message.toStdString();
}

// The savings download came first and booked the money as a plain credit; the checking QIF names
// it as a transfer to savings. The preview offers the checking side alone, checked, and says
// where the other side stands; the money is in savings once and leaves checking.
TEST_F(ImportGuiTest, QifTransferWhoseOtherSideIsBookedAddsOnlyItsOwnSide) {
    // Stored before the file is read, and without a source account: from the savings side it was
    // not known where the money came from.
    tavix::TTransaction credit;
    credit.date = tavix::ADate{Ymd(2026, 3, 1)};
    credit.targetAccount = savings;
    credit.amountIn = 100;
    credit.description = u"XFER FROM 0815";
    ASSERT_NE(db->AddTransaction(credit), 0u);
    const auto file = folder / "checking.qif";
    WriteBytes(file, "!Type:Bank\nD03/01/2026\nT-100.00\nPTransfer to savings\nL[Savings]\n^\n"
                     "D03/02/2026\nT-7.00\nPBank fee\n^\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         PickAccount(form, "Checking");
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yyyy"));
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                         const auto& rows = preview.Model()->Rows();
                         ASSERT_EQ(rows.size(), 2u);
                         // The file describes a transfer, but the row has lost its target. Keeping
                         // it would put a second 100 into savings beside the credit that is
                         // already there.
                         EXPECT_EQ(rows[0].transaction.sourceAccount, checking);
                         EXPECT_EQ(rows[0].transaction.targetAccount, 0u);
                         EXPECT_TRUE(rows[0].selected);
                         // A remark on a row that is checked nevertheless: it explains what was
                         // changed and does not hold the row back.
                         EXPECT_EQ(
                             preview.Model()->Text(0, TPreviewModel::kMark),
                             QStringLiteral("Transfer already booked in Savings: only this side is added"));
                         EXPECT_TRUE(preview.Model()->Text(1, TPreviewModel::kMark).isEmpty());
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 2"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Qif, file));
    responder.VerifyAllAnswered();
    // Savings keeps the single 100 of the stored credit. Checking pays the transfer's side and the
    // fee, -100 - 7 = -107.
    std::map<uint64_t, double> balance = Balances();
    EXPECT_DOUBLE_EQ(balance[savings], 100);
    EXPECT_DOUBLE_EQ(balance[checking], -107);
}

// A QIF download read once with its payees as payees and, the next time, with the payee into the
// notes (the dialog's first choice): the line both hold is found, not booked a second time.
TEST_F(ImportGuiTest, QifWithThePayeeInTheNotesFindsTheLineBookedWithItsPayee) {
    // The bank line of 30.00 is in both files; only the place for the payee changes between the
    // readings. The second file adds one new line, so each round books exactly one transaction.
    const struct {
        const char* name;
        std::string qif;
        int payeeChoice; // the item of CBPayee
        std::vector<bool> duplicate;
    } rounds[] = {
        {"the payee as a payee", "!Type:Bank\nD03/12/2026\nT-30.00\nPREWE\nMGroceries\n^\n", 5, {false}},
        {"the payee into the notes",
         "!Type:Bank\nD03/12/2026\nT-30.00\nPREWE\nMGroceries\n^\nD03/13/2026\nT-5.00\nPBakery\n^\n",
         4,
         {true, false}},
    };
    const auto file = folder / "giro.qif";
    // The first round books the line with its payee in the payee field; the second can find it
    // only because the first has run. The rounds may not be exchanged or run alone.
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        WriteBytes(file, round.qif);
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(
                QStringLiteral("FormImportFromQIF"),
                [&](QDialog& form) {
                    PickAccount(form, "Checking");
                    Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yyyy"));
                    Child<QComboBox>(form, "CBPayee")->setCurrentIndex(round.payeeChoice);
                    Click(form, "BtOK");
                })
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                             const auto& rows = preview.Model()->Rows();
                             ASSERT_EQ(rows.size(), round.duplicate.size());
                             for (std::size_t i = 0; i < rows.size(); ++i) {
                                 // Both flags are checked: that the line is recognised, and that
                                 // being recognised is what takes its check mark away.
                                 EXPECT_EQ(rows[i].duplicate, round.duplicate[i]) << i;
                                 EXPECT_EQ(rows[i].selected, !round.duplicate[i]) << i;
                             }
                         }))
            .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Qif, file));
        responder.VerifyAllAnswered();
    }
    // Three lines were read over the two rounds and two are stored, 30 + 5 spent. A second booking
    // of the common line would give -65.
    EXPECT_EQ(Stored().size(), 2u);
    EXPECT_DOUBLE_EQ(Balances()[checking], -35);
}

// Both blocks left on one account: the transfer between them names an account that exists, and
// the preview says it is the same one rather than that there is none of that name.
TEST_F(ImportGuiTest, QifBlocksOnOneAccountMarkTheTransferBetweenThemAsToItself) {
    // The two blocks describe one transfer of 50.00, each naming the other block. Neither name is
    // an account of the data base, so both lead wherever the dialog sends them.
    const auto file = folder / "one.qif";
    WriteBytes(file, "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\nD12/16/2026\nT-50.00\nL[Purse]\n^\n"
                     "!Account\nNPurse\nTCash\n^\n!Type:Cash\nD12/16/2026\nT50.00\nL[Girokonto]\n^\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         auto& dialog = static_cast<TFormImportFromQIF&>(form);
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yyyy"));
                         for (std::size_t i = 0; i < dialog.Blocks().size(); ++i)
                             dialog.AccountBox(i)->setCurrentIndex(
                                 dialog.AccountBox(i)->findText(QStringLiteral("Checking")));
                         Click(form, "BtOK"); // the preview is cancelled: the dialog stays open
                         Click(form, "BtCancel");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"),
                     Preview(
                         [&](TFormImportPreview& preview) {
                             const auto& rows = preview.Model()->Rows();
                             // With both sides in one account there is no transfer to join, so the
                             // two lines stay as separate rows, each with its own remark.
                             ASSERT_EQ(rows.size(), 2u);
                             for (int row = 0; row < 2; ++row) {
                                 const QString mark = preview.Model()->Text(row, TPreviewModel::kMark);
                                 // The name does lead to an account, the very one the line belongs
                                 // to. The remark about a missing account would send the user
                                 // looking for something that exists, so its absence is checked as
                                 // well.
                                 EXPECT_TRUE(mark.contains(QStringLiteral("is this account")))
                                     << mark.toStdString();
                                 EXPECT_FALSE(mark.contains(QStringLiteral("No account named")));
                                 EXPECT_FALSE(rows[row].selected);
                             }
                         },
                         false));
    ExpectNothingImported(responder, StatementKind::Qif, file);
}

// A file of several accounts whose names match none of the data base's: the second import of it
// offers each of its accounts where the first one went, so that the same file with the choices
// left as offered adds nothing, instead of booking the card's lines to the current account anew.
TEST_F(ImportGuiTest, EachAccountOfAFileIsOfferedWhereItWentLastTime) {
    // Four records, of which the transfer of 50.00 appears in both blocks and counts once: three
    // lines to book. The blocks' names match no account, so what the second round offers cannot
    // come from a comparison of names.
    const auto qif = folder / "two-blocks.qif";
    WriteBytes(qif, "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\nD12/16/2026\nT-50.00\nL[Purse]\n^\n"
                    "D12/15/2026\nT-9.00\nPBakery\n^\n"
                    "!Account\nNPurse\nTCash\n^\n!Type:Cash\nD12/16/2026\nT50.00\nL[Girokonto]\n^\n"
                    "D12/16/2026\nT-4.20\nPCoffee\n^\n");
    // QIF and OFX go through the same steps. `lines` is what the first import of each file books;
    // the second import of the same file has to book 0.
    const struct {
        StatementKind kind;
        QString file, form;
        std::size_t lines;
    } files[] = {
        {StatementKind::Qif, QString::fromStdString(qif.string()), QStringLiteral("FormImportFromQIF"), 3},
        {StatementKind::Ofx, DataFile("ofx/libofx/ofx-2.1.1-sect-16.5.3.2.ofx"),
         QStringLiteral("FormImportFromOFX"), 3},
    };
    for (const auto& statement : files) {
        SCOPED_TRACE(statement.form.toStdString());
        // Round 0 makes the choices and imports; round 1 touches no account box and checks what is
        // offered. The same responder script serves both, so the conditions on `round` are the
        // only difference.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            TTestResponder responder(FailTheTest());
            responder
                .ExpectModal(statement.form,
                             [&](QDialog& form) {
                                 // The OFX dialog has no date format box. The plain findChild is
                                 // used because Child would record its absence as a failure.
                                 if (auto* date = form.findChild<QComboBox*>(QStringLiteral("CBDateFormat")))
                                     date->setCurrentText(QStringLiteral("MM/dd/yyyy"));
                                 // Both dialogs have an AccountBox method, each in its own class,
                                 // so the lambda casts according to the kind of file being read.
                                 const auto box = [&](std::size_t i) {
                                     return statement.kind == StatementKind::Qif
                                                ? static_cast<TFormImportFromQIF&>(form).AccountBox(i)
                                                : static_cast<TFormImportFromOFX&>(form).AccountBox(i);
                                 };
                                 if (round == 0) {
                                     box(0)->setCurrentIndex(box(0)->findText(QStringLiteral("Checking")));
                                     box(1)->setCurrentIndex(box(1)->findText(QStringLiteral("Savings")));
                                 }
                                 // In round 0 this only confirms the choice just made. In round 1
                                 // it is the point of the test: the boxes must open on the
                                 // accounts of the confirmed first import.
                                 EXPECT_EQ(box(0)->currentText(), QStringLiteral("Checking"));
                                 EXPECT_EQ(box(1)->currentText(), QStringLiteral("Savings"));
                                 Click(form, "BtOK");
                             })
                .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                                 for (const auto& row : preview.Model()->Rows())
                                     EXPECT_EQ(row.selected, round == 0);
                             }))
                .ExpectMessage(
                    QStringLiteral("Transactions imported: %1").arg(round == 0 ? statement.lines : 0),
                    MessageButton::Ok);
            EXPECT_TRUE(RunStatementImport(nullptr, statement.kind, statement.file));
            responder.VerifyAllAnswered();
        }
    }
    // Account numbers stay out of the settings file.
    const std::filesystem::path ini = GetSettings()->File().Path();
    ASSERT_FALSE(ini.empty());
    std::ifstream in(ini, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Shows that the importer has written its section at all. Without this check the next one
    // would also pass on an empty file.
    EXPECT_NE(text.find("[OFXImport]"), std::string::npos);
    // This is an account number from the sample OFX file. The accounts are remembered between
    // imports, but the number itself must not be readable in the settings.
    EXPECT_EQ(text.find("123412341234"), std::string::npos);
}

// The same file is imported twice. The first time all three rows are new and checked; the second
// time all three are likely duplicates, so that confirming the preview books nothing.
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
                             // Only the second statement's account is chosen; the first keeps what
                             // the dialog offers. Two of the three lines have to end up in savings
                             // for the count at the end.
                             QComboBox* card = dialog.AccountBox(1);
                             card->setCurrentIndex(card->findText(QStringLiteral("Savings")));
                             if (round == 0) Screenshot(form, QStringLiteral("import_ofx_dialog"));
                             Click(form, "BtOK");
                         })
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                             // The summary's count and the marks of the rows have to tell the same
                             // story: 0 duplicates and every row checked, then 3 duplicates and
                             // none checked.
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
        // True means that the preview was confirmed, not that something was added: the second
        // round returns true as well, with 0 transactions imported.
        EXPECT_TRUE(RunStatementImport(nullptr, StatementKind::Ofx, file));
    }
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    // Source or target counts, so it does not matter whether a card line is a purchase or a
    // payment.
    std::size_t inSavings = 0;
    for (const auto& t : stored)
        inSavings += t.sourceAccount == savings || t.targetAccount == savings;
    EXPECT_EQ(inSavings, 2u);
}

// Goes as far as an open preview, where new categories and payees are already listed, and then
// turns back. Nothing may have reached the data base by then: not the undo list, not the saved
// bytes, not the import options.
TEST_F(ImportGuiTest, CancelLeavesTheDataBaseAsItWas) {
    // Saved before the import as the measure for the end. The import runs between the two calls of
    // Bytes, so any entry created for the preview's benefit would make the texts differ.
    const std::string before = Bytes("before.bin");
    const std::size_t steps = db->UndoStepCount();
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yy"));
                         Click(form, "BtOK"); // the preview is cancelled: the dialog stays open
                         // By now the preview has been opened and cancelled inside the click.
                         // Cancelling it leads back to the dialog, so the user can change an
                         // option; a second Cancel is needed to leave.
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
    // The undo count is checked beside the bytes because an empty step would make the user's next
    // Undo do nothing visible.
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_EQ(Bytes("after.bin"), before);
    // The options are kept only when an import is confirmed.
    EXPECT_EQ(GetSettings()->ReadString("QIFImport", "DateFormat", u"unset"), u"unset");
}

// Two visits to the same file. In the first the options are set by hand, kept as a profile, and
// the dialog is cancelled; in the second the profile alone has to bring them back, and the file is
// imported. The profile is thus independent of whether the import took place.
TEST_F(ImportGuiTest, CsvProfileIsSavedAndLoadedAgainAndImportsDebitsAsExpenses) {
    const QString file = DataFile("csv/kmymoney/SampleBankAccount.csv");
    // The name holds a closing bracket on purpose. Profiles are kept in sections named after them,
    // and a bare bracket would end the section's header early; the last check shows it stored as
    // %5D.
    const QString profile = QStringLiteral("My bank ]1");
    // Stands in for a click on a column's caption. The header's signal is emitted directly, which
    // brings up the type menu; the action carrying the role is then triggered. Triggering an
    // action from code does not close its menu, so the menu is hidden by hand.
    const auto chooseRole = [](TFormImportFromCSV& dialog, int column, int role) {
        auto* grid = Child<QTableView>(dialog, "PreviewGrid");
        grid->horizontalHeader()->sectionClicked(column);
        for (QAction* action : dialog.TypeMenu()->actions())
            if (action->data().toInt() == role) action->trigger();
        dialog.TypeMenu()->hide();
    };
    {
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(
            QStringLiteral("FormImportFromCSV"), CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                Child<QComboBox>(form, "CBDelimiter")->setCurrentText(QStringLiteral(","));
                Child<QSpinBox>(form, "EdSkipRows")->setValue(5);
                auto* accounts = Child<QComboBox>(form, "CBAccounts");
                accounts->setCurrentIndex(accounts->findText(QStringLiteral("Checking")));
                Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("dd MMM yyyy"));
                chooseRole(dialog, 0, 2);
                chooseRole(dialog, 1, 0);
                chooseRole(dialog, 2, 11);
                chooseRole(dialog, 3, 12);
                // The role is checked in the dialog's own list and, just below, in the caption the
                // user sees. The two could differ if the caption were not renewed after the
                // choice.
                EXPECT_EQ(dialog.Roles()[2], 11);
                EXPECT_EQ(
                    Child<QTableView>(form, "PreviewGrid")->model()->headerData(2, Qt::Horizontal).toString(),
                    QStringLiteral("Debit"));
                // The box is editable, so this types a name that is not in its list yet. The name
                // has to be there before the profile is saved.
                Child<QComboBox>(form, "CBProfile")->setCurrentText(profile);
                Click(form, "BtSaveProfile");
                Screenshot(form, QStringLiteral("import_csv_dialog"));
                Click(form, "BtCancel");
            }));
        EXPECT_FALSE(RunStatementImport(nullptr, StatementKind::Csv, file));
    }
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                         auto* profiles = Child<QComboBox>(form, "CBProfile");
                         // A profile that was not kept would leave the typed name without effect,
                         // and the checks below would then read the dialog's defaults.
                         ASSERT_GE(profiles->findText(profile), 0);
                         // Choosing the name is enough to load the profile: the delimiter, the
                         // first row and the column roles are checked right afterwards without
                         // being set.
                         profiles->setCurrentText(profile);
                         EXPECT_EQ(Child<QComboBox>(form, "CBDelimiter")->currentText(), QStringLiteral(","));
                         EXPECT_EQ(Child<QSpinBox>(form, "EdSkipRows")->value(), 5);
                         // The account is picked again, so the bookings below do not depend on
                         // what the box offers when it opens.
                         auto* accounts = Child<QComboBox>(form, "CBAccounts");
                         accounts->setCurrentIndex(accounts->findText(QStringLiteral("Checking")));
                         ASSERT_GE(dialog.Roles().size(), 4u);
                         EXPECT_EQ(dialog.Roles()[0], 2);
                         EXPECT_EQ(dialog.Roles()[3], 12);
                         Click(form, "BtOK");
                     }))
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         EXPECT_EQ(preview.Model()->Rows().size(), 4u);
                         Screenshot(preview, QStringLiteral("import_csv_preview"));
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 4"), MessageButton::Ok);
    EXPECT_TRUE(RunStatementImport(nullptr, StatementKind::Csv, file));
    // The file gives its debits in a column of their own. They have to become money leaving the
    // account, so each transaction has checking as its source, and the total of amountOut is the
    // file's total of debits.
    double sum = 0;
    for (const auto& t : Stored()) {
        EXPECT_EQ(t.sourceAccount, checking);
        sum += t.amountOut;
    }
    // Four doubles are added, so the total is compared within a small tolerance and not for
    // equality.
    EXPECT_NEAR(sum, 865.27, 1e-9);
    // The profile's section name carries the typed name encoded.
    EXPECT_EQ(GetSettings()->ReadString("CSVImportProfile_My bank %5D1", "Delimiter", u""), u",");
}

// A second user imports while one of the two accounts is read only. He must not be offered that
// account, and the category created for his line, with its parent, has to belong to him and not to
// the user the data base was set up with.
TEST_F(ImportGuiTest, AnotherUserImportsIntoHisAccountsAndOwnsWhatIsCreated) {
    auto user = std::make_unique<tavix::TUser>();
    user->name = u"Bob";
    const uint64_t bob = db->AddEntry(user, tavix::NewEntryId());
    // FindEntry needs the table as well as the id. A temporary account is made just to ask it for
    // its table.
    auto* stored = static_cast<tavix::TAccount*>(db->FindEntry(savings, tavix::TAccount().GetTable()));
    ASSERT_NE(stored, nullptr);
    // A copy is changed and stored back through StoreEntry, so the stored entry itself is not
    // altered behind the data base's back.
    auto readOnly = std::make_unique<tavix::TAccount>(*stored);
    readOnly->GetStrings(*db);
    readOnly->header.readOnly = 1;
    // StoreEntry takes a pointer to the base class by reference, and a unique_ptr of the derived
    // class does not bind to that. The copy is therefore moved into a variable of the base type
    // first.
    std::unique_ptr<tavix::TBaseEntry> entry = std::move(readOnly);
    ASSERT_TRUE(db->StoreEntry(entry));
    // The switch comes last: the preparations are made as the first user, and the import runs as
    // the second. The dialog's list of accounts and the owner of new entries depend on who is
    // current when it runs.
    ASSERT_TRUE(db->SetCurrentUser(bob));

    const auto file = folder / "shop.qif";
    // The category is a path of two levels, Food and below it Fresh, neither of which exists yet.
    // One line is enough to create both.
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
                         // A path that would be created is shown level by level and marked as new,
                         // so the user sees it before it is made.
                         EXPECT_EQ(preview.Model()->Text(0, TPreviewModel::kCategory),
                                   QStringLiteral("Food > Fresh (new)"));
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Qif, file));
    const auto imported = Stored();
    ASSERT_EQ(imported.size(), 1u);
    const tavix::TCategory* fresh = static_cast<const tavix::TCategory*>(
        db->FindEntry(imported[0].category, tavix::TCategory().GetTable()));
    // The transaction's category has to be a real entry by now: the preview only showed a planned
    // path, and the confirmed import has turned it into an id that can be looked up.
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->header.owner, bob);
    // The upper level is reached through the lower one's parentId. It was created in the same
    // import and needs the same owner.
    const tavix::TCategory* food =
        static_cast<const tavix::TCategory*>(db->FindEntry(fresh->parentId, tavix::TCategory().GetTable()));
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->header.owner, bob);
    // The line is an expense of 5.00, so the new top level hangs below the root of the expense
    // categories.
    EXPECT_EQ(food->parentId, static_cast<uint64_t>(tavix::kRootExpense));
}

// The dialog has to propose the semicolon and the decimal comma from the file itself. The user may
// still choose the point; then no amount can be read, and the rows say so and arrive unchecked,
// where a wrong figure would be booked without notice.
TEST_F(ImportGuiTest, CsvWithDecimalCommasIsReadWithTheMarksTheFileSuggests) {
    // A semicolon file of decimal commas once imported 1.25, 3.46 and 435.00, checked, without a word.
    const auto file = folder / "giro.csv";
    WriteBytes(file, "Datum;Text;Betrag\n01.02.2026;Miete;-1.250,00\n02.02.2026;Gehalt;3.456,78\n"
                     "03.02.2026;Brot;-4,35\n");
    const auto roles = [](TFormImportFromCSV& dialog) { ChooseDateDescriptionAmount(dialog); };
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(
            QStringLiteral("FormImportFromCSV"), CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                auto* grid = Child<QTableView>(form, "PreviewGrid");
                // Runs the model's consistency checks for as long as the object lives, so the
                // changes of format, first row and roles below are all watched.
                const TModelCheck check(grid->model());
                EXPECT_EQ(Child<QComboBox>(form, "CBDecimalSeparator")->currentText(), QStringLiteral(","));
                EXPECT_EQ(Child<QComboBox>(form, "CBDelimiter")->currentText(), QStringLiteral(";"));
                EXPECT_TRUE(Child<QLabel>(form, "LbStatus")->text().contains(QStringLiteral("Suggested")));
                Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("dd.MM.yyyy"));
                // The file has four rows, the first of them captions. Starting at row 2 leaves the
                // three bookings in the grid.
                Child<QSpinBox>(form, "EdSkipRows")->setValue(2);
                roles(dialog);
                EXPECT_EQ(grid->model()->rowCount(), 3);
                // The user may still choose the point: then no amount reads, and none is checked.
                Child<QComboBox>(form, "CBDecimalSeparator")->setCurrentText(QStringLiteral("."));
                // Each of the two OK clicks opens a preview of its own, and they are answered in
                // the order in which they are queued: the first, with the point, is cancelled, the
                // second, with the comma, is confirmed.
                Click(form, "BtOK");
                Child<QComboBox>(form, "CBDecimalSeparator")->setCurrentText(QStringLiteral(","));
                Click(form, "BtOK");
            }))
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview(
                                                              [](TFormImportPreview& preview) {
                                                                  const auto& rows = preview.Model()->Rows();
                                                                  ASSERT_EQ(rows.size(), 3u);
                                                                  for (const auto& row : rows) {
                                                                      // Read with the point, "-4,35" must not pass as 435
                                                                      // with a comma between its thousands. The row is
                                                                      // kept, marked unreadable and left unchecked.
                                                                      EXPECT_TRUE(row.amountUnreadable);
                                                                      EXPECT_FALSE(row.selected);
                                                                  }
                                                              },
                                                              false))
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         const auto& rows = preview.Model()->Rows();
                         ASSERT_EQ(rows.size(), 3u);
                         // The sign decides the side: -1.250,00 becomes 1250 going out and
                         // 3.456,78 becomes 3456.78 coming in. The points are taken as marks
                         // between thousands.
                         EXPECT_DOUBLE_EQ(rows[0].transaction.amountOut, 1250);
                         EXPECT_DOUBLE_EQ(rows[1].transaction.amountIn, 3456.78);
                         EXPECT_DOUBLE_EQ(rows[2].transaction.amountOut, 4.35);
                         for (const auto& row : rows)
                             EXPECT_TRUE(row.selected && !row.amountUnreadable);
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 3"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();
}

// A bank's statement of Windows-1252 text as it comes: weekdays before the dates, a memo quoted over
// two lines, a line of text carried on without an amount, "12,-" for twelve, a text holding an
// unquoted separator and two closing balances under the rows, one dated, the last without a line
// break after it. Only the lines that are transactions arrive checked, and only they are booked.
TEST_F(ImportGuiTest, CsvLinesThatAreNoTransactionsArriveUncheckedAndTheRestIsBooked) {
    const auto file = folder / "giro.csv";
    // The text is in Windows-1252, where E4 is ä, F6 is ö and 80 is the euro sign. The literal is
    // broken after an E4 because a hex escape takes in all hex digits that follow: the c of the
    // next word would otherwise become part of the number.
    WriteBytes(file, "Buchungstag;Empf\xe4nger;Verwendungszweck;Betrag\r\n"
                     "Wed 16.12.26;B\xe4"
                     "ckerei;\"Br\xf6tchen\r\nund Kuchen\";-3,50 \x80\r\n"
                     ";;Ref 4711;\r\n"
                     "Mon 14.12.26;Flohmarkt;Lampe;12,-\r\n"
                     "Fri 11.12.26;Shop;Ref; 12;-5,00\r\n"
                     ";Kontostand;;1.234,56 \x80\r\n"
                     "31.12.26;Saldo per 31.12.2026;;1.234,56 \x80");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("dd.MM.yy"));
                         Child<QSpinBox>(form, "EdSkipRows")->setValue(2);
                         // Sets the first three columns in the usual order; the next lines then
                         // correct the file's real layout, with notes in the third column and the
                         // amount in the fourth. The fifth column exists because one row has an
                         // unquoted separator in its text and so one field more.
                         ChooseDateDescriptionAmount(dialog);
                         ChooseRole(dialog, 2, ExportUtils::kRoleNotes);
                         ChooseRole(dialog, 3, ExportUtils::kRoleAmount);
                         ChooseRole(dialog, 4, ExportUtils::kRoleNone);
                         Click(form, "BtOK");
                     }))
        .ExpectModal(
            QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                const auto& rows = preview.Model()->Rows();
                ASSERT_EQ(rows.size(), 6u);
                // Given in the order of the rows: the bakery, the line with a reference only, the
                // flea market, the row with a field too many and the two closing balances. Only
                // the first and the third are bookings that could be read whole.
                const bool checked[] = {true, false, true, false, false, false};
                const char* remarks[] = {"",
                                         "Amount not readable",
                                         "",
                                         "More fields than the other rows",
                                         "No date of its own, Looks like a balance, not a booking",
                                         "Looks like a balance, not a booking"};
                // The remark is compared by its beginning. An empty expectation fits any remark,
                // so for the first and third row it is the check mark that carries the test.
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    SCOPED_TRACE(i);
                    EXPECT_EQ(rows[i].selected, checked[i]);
                    EXPECT_TRUE(preview.Model()
                                    ->Text(static_cast<int>(i), TPreviewModel::kMark)
                                    .startsWith(QString::fromUtf8(remarks[i])));
                }
                // The memo was quoted over two lines of the file. In the one-line cell the break
                // is shown as a space.
                EXPECT_EQ(preview.Model()->Text(0, TPreviewModel::kNotes),
                          QString::fromUtf8("Br\xc3\xb6tchen und Kuchen"));
                // The balance line was read right: it is counted apart, not as unreadable.
                EXPECT_TRUE(Summary(preview).endsWith(QStringLiteral("not readable: 2, balance lines: 2")))
                    << Summary(preview).toStdString();
            }))
        .ExpectMessage(QStringLiteral("Transactions: 6\nTransactions imported: 2"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();

    const std::vector<tavix::TTransaction> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    // Keyed by day, so the checks do not depend on the order in which the query returns the two.
    // The map holds pointers into `stored`, which must not be changed while they are used.
    std::map<int32_t, const tavix::TTransaction*> byDay;
    for (const tavix::TTransaction& t : stored)
        byDay[t.date.count] = &t;
    const tavix::TTransaction* bakery = byDay[Ymd(2026, 12, 16)];
    const tavix::TTransaction* lamp = byDay[Ymd(2026, 12, 14)];
    // operator[] gives a null pointer for a day without a booking, so both are asserted before
    // they are used.
    ASSERT_TRUE(bakery != nullptr && lamp != nullptr);
    // Both in the default account, the first of the list.
    EXPECT_NE(bakery->sourceAccount, 0u);
    EXPECT_EQ(bakery->targetAccount, 0u);
    EXPECT_DOUBLE_EQ(bakery->amountOut, 3.5);
    // The flea market's money came in and the bakery's went out; both belong to the same account,
    // so the target of the one equals the source of the other.
    EXPECT_EQ(lamp->targetAccount, bakery->sourceAccount);
    EXPECT_EQ(lamp->sourceAccount, 0u);
    // "12,-" is a way of writing twelve with no cents: the dash after the comma counts as zero and
    // is not a minus sign.
    EXPECT_DOUBLE_EQ(lamp->amountIn, 12);
}

// A German bank gives unsigned amounts, an "S"/"H" column for their sign and a currency column; no
// column type reads either, so the preview says which rows would be booked wrong.
TEST_F(ImportGuiTest, CsvSignAndCurrencyColumnsNoTypeReadsAreNamedInThePreview) {
    // The account gets a currency in this test because the note compares the file's currency
    // column with it.
    auto euro = std::make_unique<tavix::TCurrency>();
    euro->name = u"Euro";
    euro->SetCode(u"EUR");
    const uint64_t eur = db->AddEntry(euro, tavix::NewEntryId());
    auto* account = dynamic_cast<tavix::TAccount*>(db->FindEntry(checking, tavix::kTableGeneral));
    ASSERT_NE(account, nullptr);
    account->currencyId = eur;
    const auto file = folder / "umsaetze.csv";
    // Two lines of head, a blank line and the captions come before the bookings. The blank line is
    // no row, so the first booking is row 4, the number given to SetCsvStatement below.
    WriteBytes(file, "Kontonummer;123456\r\nZeitraum;01.02.2026 - 28.02.2026\r\n\r\n"
                     "Buchungstag;Verwendungszweck;Umsatz;Soll/Haben;W\xe4hrung\r\n"
                     "01.02.2026;Miete;1.250,00;S;EUR\r\n02.02.2026;Gehalt;3.456,78;H;EUR\r\n"
                     "03.02.2026;B\xe4"
                     "ckerei;4,35;S;EUR\r\n04.02.2026;Hotel;120,00;S;USD\r\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                         SetCsvStatement(form, dialog, "Checking", "dd.MM.yyyy", 4,
                                         {ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                                          ExportUtils::kRoleAmount});
                         // The preview is cancelled within this click. The dialog is still open
                         // afterwards and has to be left by its own Cancel.
                         Click(form, "BtOK");
                         Click(form, "BtCancel");
                     }))
        .ExpectModal(QStringLiteral("FormImportPreview"),
                     Preview(
                         [&](TFormImportPreview& preview) {
                             const auto& rows = preview.Model()->Rows();
                             ASSERT_EQ(rows.size(), 4u);
                             EXPECT_EQ(rows[2].transaction.description.Str(), u"B\u00E4ckerei");
                             // The rent is marked S, a debit, but its amount has no sign and the
                             // mark's column has no role. It is therefore read as money coming in,
                             // and the note has to warn of just that.
                             EXPECT_DOUBLE_EQ(rows[0].transaction.amountIn, 1250);
                             const QString note = Child<QLabel>(preview, "LbNote")->text();
                             EXPECT_TRUE(note.contains(QStringLiteral("Column 4 marks debits and credits")))
                                 << note.toStdString();
                             // Three rows carry an S: the rent, the bakery and the hotel. The
                             // salary with its H is right as it is and is not counted.
                             EXPECT_TRUE(
                                 note.contains(QStringLiteral("3 of its debits are shown as money in")));
                             // The file's days go up to the period's 28, and its bookings read as
                             // written. A warning about the date format would be a false one here.
                             EXPECT_FALSE(note.contains(QStringLiteral("date format")))
                                 << "the dates read the way the format has them";
                             // Columns are counted from 1. Only the hotel is in dollars; the three
                             // euro rows agree with the account and are not mentioned.
                             EXPECT_TRUE(note.contains(QStringLiteral("Column 5 names the currency of each "
                                                                      "amount: amounts in USD (1) are shown "
                                                                      "unconverted in EUR")))
                                 << note.toStdString();
                             Screenshot(preview, QStringLiteral("import-preview-unread-columns"));
                         },
                         false));
    ExpectNothingImported(responder, StatementKind::Csv, file);
}

// A bank that writes the month first, read with the day-first format a profile keeps: 03/15 does
// not read and is marked, but 03/04 reads as the 3rd of April; the preview says why.
TEST_F(ImportGuiTest, CsvDatesTheFormatReadsTheOtherWayRoundAreNamedInThePreview) {
    const auto file = folder / "us.csv";
    // The two dates are chosen to behave differently: 03/15 cannot be day first, as there is no
    // month 15, while 03/04 reads either way and gives a wrong day without any sign of it.
    WriteBytes(file, "Date;Payee;Amount\r\n03/15/2026;Rent;-1250.00\r\n03/04/2026;Coffee;-3.50\r\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(
            QStringLiteral("FormImportFromCSV"), CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                // This is what the fixture's settings keep. The test leaves the box as it is and
                // so relies on this start.
                EXPECT_EQ(Child<QComboBox>(form, "CBDateFormat")->currentText(), QStringLiteral("dd/MM/yy"));
                Child<QSpinBox>(form, "EdSkipRows")->setValue(2);
                ChooseDateDescriptionAmount(dialog);
                Click(form, "BtOK");
                Click(form, "BtCancel");
            }))
        .ExpectModal(QStringLiteral("FormImportPreview"),
                     Preview(
                         [&](TFormImportPreview& preview) {
                             const auto& rows = preview.Model()->Rows();
                             ASSERT_EQ(rows.size(), 2u);
                             // The row that cannot be read is the evidence for the order of day
                             // and month in the whole file, including the row below that seemed to
                             // read well.
                             EXPECT_TRUE(rows[0].dateUnreadable);
                             EXPECT_EQ(rows[1].transaction.date.count, Ymd(2026, 4, 3));
                             const QString note = Child<QLabel>(preview, "LbNote")->text();
                             // The note names both formats, the one that would read all the file's
                             // dates and the one in use, so the user knows what to change in the
                             // dialog.
                             EXPECT_TRUE(
                                 note.contains(QStringLiteral("The dates read only in the date format "
                                                              "MM/dd/yy: the format dd/MM/yy takes day "
                                                              "and month the other way round.")))
                                 << note.toStdString();
                         },
                         false));
    EXPECT_FALSE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();
}

// A US bank's statement none of whose dates has a day above 12, read with the day-first format the
// settings keep: nothing marks 03/04/2026 read as the 3rd of April, so the preview names the date
// and the day it is read as, and the user may go back and change the format. A file of dates that
// read as one day either way, or written with dots as only day-first dates are, says nothing.
TEST_F(ImportGuiTest, DatesNoneOfWhichTellsTheOrderOfDayAndMonthAreNamedInThePreview) {
    // The text ends after "as 3 " because the name of the month follows there. The year after it
    // is checked separately further down, so that no spelling of the month is fixed here.
    const QString said = QStringLiteral("No date of the file tells whether it writes the day or the month "
                                        "first: \"03/04/2026\" is read in the date format dd/MM/yy as 3 ");
    // Two files that need the note, one of each kind, and two that must not have it: 03/03 is the
    // same day in either order, and a date with dots is taken to be day first.
    const struct {
        const char* name;
        StatementKind kind;
        std::string bytes;
        bool named;
    } cases[] = {
        {"QIF", StatementKind::Qif, "!Type:Bank\nD03/04/2026\nT-7.50\nPBakery\n^\nD03/05/2026\nT-2.00\n^\n",
         true},
        {"CSV", StatementKind::Csv,
         "Date;Payee;Amount\r\n03/04/2026;Bakery;-7.50\r\n03/05/2026;Cafe;-2.00\r\n", true},
        {"QIF of days alike either way", StatementKind::Qif, "!Type:Bank\nD03/03/2026\nT-7.50\n^\n", false},
        {"QIF of dates with dots, written day first", StatementKind::Qif,
         "!Type:Bank\nD03.04.2026\nT-7.50\n^\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder / (c.kind == StatementKind::Qif ? "us.qif" : "us.csv");
        WriteBytes(file, c.bytes);
        // One script for both dialogs: they share the names of the date format box and the
        // buttons. Only the CSV dialog needs its first row and the roles of its columns.
        const auto inDialog = [&](QDialog& form) {
            EXPECT_EQ(Child<QComboBox>(form, "CBDateFormat")->currentText(), QStringLiteral("dd/MM/yy"));
            if (c.kind == StatementKind::Csv) {
                Child<QSpinBox>(form, "EdSkipRows")->setValue(2);
                ChooseDateDescriptionAmount(static_cast<TFormImportFromCSV&>(form));
            }
            Click(form, "BtOK");
            Click(form, "BtCancel");
        };
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(c.kind == StatementKind::Qif ? QStringLiteral("FormImportFromQIF")
                                                      : QStringLiteral("FormImportFromCSV"),
                         inDialog)
            .ExpectModal(QStringLiteral("FormImportPreview"),
                         Preview(
                             [&](TFormImportPreview& preview) {
                                 const auto& rows = preview.Model()->Rows();
                                 ASSERT_FALSE(rows.empty());
                                 const QString note = Child<QLabel>(preview, "LbNote")->text();
                                 // Compares both ways: the note has to be there for the doubtful
                                 // files and must be absent for the others.
                                 EXPECT_EQ(note.contains(said), c.named) << note.toStdString();
                                 if (c.named) {
                                     // Shows that the doubtful date was indeed read day first, as
                                     // the note says: 03/04/2026 is the 3rd of April here.
                                     EXPECT_EQ(rows[0].transaction.date.count, Ymd(2026, 4, 3));
                                     EXPECT_TRUE(note.contains(QStringLiteral("2026.")))
                                         << note.toStdString();
                                 }
                             },
                             false));
        ExpectNothingImported(responder, c.kind, file);
    }
}

// Goes through the reasons for which a CSV file gives no preview. In each case OK brings a
// message, the dialog stays open so that the user can correct something, and neither an undo step
// nor a transaction is left behind.
TEST_F(ImportGuiTest, CsvThatCannotBeImportedSaysWhyAndLeavesNoUndoStep) {
    struct Case {
        const char* name;
        std::string bytes;
        bool setRoles;
        const char* message;
    };
    // In the last case the row number is the reader's and not the line's. "a;b" is row 1, the
    // blank line is none, the quoted field over two lines makes row 2, and the row of separators
    // is row 3. That row has one field more than kMaxCsvFields, because n separators divide n + 1
    // fields.
    const Case cases[] = {
        {"every column none", "01/02/2026;Shop;-1.00\n", false,
         "Import failed\n\nNo column is set to: Date; Amount (or Debit, Credit, Price)"},
        {"an empty file", "", false, "Import failed\n\nThe file holds no rows"},
        {"blank lines only", "\n\r\n\n", false, "Import failed\n\nThe file holds no rows"},
        {"a first row beyond the rows", "01/02/2026;Shop;-1.00\n", true, "No row from the first row on"},
        // Blank lines are no rows; a quoted field over two lines is one.
        {"a row of more fields than any statement",
         "a;b\n\n\"x\ny\";c\n" + std::string(ExportUtils::kMaxCsvFields, ';') + "\nd;e\n", false,
         "Import failed\n\nRow 3 has more fields than any statement. Is the delimiter right?"},
    };
    const std::size_t steps = db->UndoStepCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder / "bad.csv";
        WriteBytes(file, c.bytes);
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromCSV"),
                         CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                             // The roles are needed to get past the complaint about missing
                             // columns. Only then does the first row, 5 in a file of a single row,
                             // become the reason for the refusal.
                             if (c.setRoles) {
                                 ChooseRole(dialog, 0, ExportUtils::kRoleDate);
                                 ChooseRole(dialog, 2, ExportUtils::kRoleAmount);
                                 Child<QSpinBox>(form, "EdSkipRows")->setValue(5);
                             }
                             Click(form, "BtOK");
                             // The message was shown and answered inside the click; the dialog
                             // must still be there.
                             EXPECT_TRUE(form.isVisible());
                             Click(form, "BtCancel");
                         }))
            .ExpectMessage(QString::fromLatin1(c.message), MessageButton::Ok);
        EXPECT_FALSE(Import(StatementKind::Csv, file));
        responder.VerifyAllAnswered();
    }
    // Compared once after all cases: a step left by any one of them would show in the sum.
    EXPECT_EQ(db->UndoStepCount(), steps);
    EXPECT_TRUE(Stored().empty());
}

// A quotation mark opens in the first row and has no partner. Read strictly it would take the rest
// of the file into one field; here the three rows survive, and the place is pointed out in the
// grid's cell, in the status line and in the preview's note.
TEST_F(ImportGuiTest, AQuoteThatNeverClosesIsShownInTheGridAndThePreview) {
    const auto file = folder / "quote.csv";
    WriteBytes(file, "01/02/2026;\"Shop;-1.00\n02/02/2026;Bakery;-2.00\n03/02/2026;Fuel;-3.00\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(
            QStringLiteral("FormImportFromCSV"), CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("dd/MM/yyyy"));
                auto* grid = Child<QTableView>(form, "PreviewGrid");
                ASSERT_EQ(grid->model()->rowCount(), 3); // the quote swallowed nothing
                EXPECT_TRUE(grid->model()
                                ->data(grid->model()->index(0, 1), Qt::ToolTipRole)
                                .toString()
                                .contains(QStringLiteral("never closes")));
                // The hint belongs to the cell with the open quotation mark alone; the same column
                // of the next row has none.
                EXPECT_FALSE(grid->model()->data(grid->model()->index(1, 1), Qt::ToolTipRole).isValid());
                // The status line counts rows from 1 as a user does, so it says row 1 where the
                // model has index 0.
                EXPECT_TRUE(Child<QLabel>(form, "LbStatus")->text().contains(QStringLiteral("row 1")));
                ChooseDateDescriptionAmount(dialog);
                Screenshot(form, QStringLiteral("import_csv_stray_quote"));
                Click(form, "BtOK");
                Click(form, "BtCancel");
            }))
        .ExpectModal(
            QStringLiteral("FormImportPreview"),
            Preview(
                [](TFormImportPreview& preview) {
                    EXPECT_EQ(preview.Model()->Rows().size(), 3u);
                    EXPECT_TRUE(
                        Child<QLabel>(preview, "LbNote")->text().contains(QStringLiteral("never closes")));
                },
                false));
    EXPECT_FALSE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();
}

// The file is long enough for both progress windows to appear: the one of the reading and the one
// that goes through the rows after OK. Cancelling either must leave the dialog open and usable,
// and nothing is imported.
TEST_F(ImportGuiTest, CancelStopsReadingTheFileAndReadingTheRows) {
    const auto file = folder / "long.csv";
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += "01/02/2026;Line " + std::to_string(i) + ";-1.00\n";
    WriteBytes(file, text);
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(
        QStringLiteral("FormImportFromCSV"), CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
            auto* grid = Child<QTableView>(form, "PreviewGrid");
            ASSERT_EQ(grid->model()->rowCount(), 60000);
            {
                // A new delimiter reads the file again; Cancel stops it and leaves the grid empty.
                const TCancelWhenShown cancel(form, "ReadProgress");
                // Changing the delimiter starts the new reading within this call. The canceller
                // above has to exist already, and the inner block ends its life before the file is
                // read again in full.
                Child<QComboBox>(form, "CBDelimiter")->setCurrentText(QStringLiteral(","));
                EXPECT_EQ(cancel.Cancelled(), 1);
            }
            // A reading that was stopped shows no rows at all. A part of the file in the grid
            // could be taken for the whole.
            EXPECT_EQ(grid->model()->rowCount(), 0);
            EXPECT_TRUE(Child<QLabel>(form, "LbStatus")->text().contains(QStringLiteral("stopped")));
            // No canceller is alive any more, so this reading runs to its end. Getting all 60000
            // rows back shows that a stopped reading leaves nothing behind that would hinder the
            // next one.
            Child<QComboBox>(form, "CBDelimiter")->setCurrentText(QStringLiteral(";"));
            ASSERT_EQ(grid->model()->rowCount(), 60000);
            // Date and amount are the roles without which OK refuses the file with a message. They
            // are set so that the click below gets as far as reading the rows.
            ChooseRole(dialog, 0, ExportUtils::kRoleDate);
            ChooseRole(dialog, 2, ExportUtils::kRoleAmount);
            {
                // OK reads every row; Cancel stops it before any preview, and the dialog stays.
                const TCancelWhenShown cancel(form, "RowsProgress");
                Click(form, "BtOK");
                // The responder has no preview queued in this test. Should the rows be read to the
                // end in spite of Cancel, the preview would come up unexpected.
                EXPECT_EQ(cancel.Cancelled(), 1);
            }
            EXPECT_TRUE(form.isVisible());
            Click(form, "BtCancel");
        }));
    ExpectNothingImported(responder, StatementKind::Csv, file);
}

// One line of -7,25 is read twice, first with the point and then with the comma. The choice in the
// dialog has to win over what the file suggested, and the choice of the confirmed import is kept
// in the settings.
TEST_F(ImportGuiTest, OfxDecimalOptionDecidesHowAmountsRead) {
    const auto file = folder / "comma.ofx";
    WriteBytes(file, "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM>"
                     "<BANKTRANLIST><STMTTRN><DTPOSTED>20260201<TRNAMT>-7,25<FITID>a</STMTTRN>"
                     "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromOFX"),
                     [&](QDialog& form) {
                         auto* decimal = Child<QComboBox>(form, "CBDecimalSeparator");
                         EXPECT_EQ(decimal->currentText(), QStringLiteral(",")); // as the file's amounts read
                         decimal->setCurrentText(QStringLiteral("."));
                         // Opens the first queued preview, in which the amount cannot be read.
                         // That preview is cancelled, so the box can be set back and OK clicked
                         // again.
                         Click(form, "BtOK");
                         decimal->setCurrentText(QStringLiteral(","));
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview(
                                                              [](TFormImportPreview& preview) {
                                                                  const auto& rows = preview.Model()->Rows();
                                                                  ASSERT_EQ(rows.size(), 1u);
                                                                  // With the point as decimal mark, "-7,25" is neither
                                                                  // a proper fraction nor a proper grouping of
                                                                  // thousands. It is marked and not booked as 725.
                                                                  EXPECT_TRUE(rows[0].amountUnreadable);
                                                                  EXPECT_FALSE(rows[0].selected);
                                                              },
                                                              false))
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         const auto& rows = preview.Model()->Rows();
                         ASSERT_EQ(rows.size(), 1u);
                         EXPECT_DOUBLE_EQ(rows[0].transaction.amountOut, 7.25);
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Ofx, file));
    responder.VerifyAllAnswered();
    // Kept after the confirmed round, and with its mark: the point of the cancelled round must not
    // have remained.
    EXPECT_EQ(GetSettings()->ReadString("OFXImport", "DecimalSeparator", u""), u",");
}

// The download ends in the middle of its second transaction. The complete first one can still be
// imported, but the user has to be told that something is missing.
TEST_F(ImportGuiTest, OfxCutShortSaysSoInThePreview) {
    const auto file = folder / "broken-off.ofx";
    // The text stops inside a tag, after the second transaction's date and before its amount.
    // Nothing of that transaction can be used.
    WriteBytes(file, "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                     "<BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>\r\n<STMTTRN>\r\n"
                     "<DTPOSTED>20261216\r\n<TRNAMT>-12.50\r\n<FITID>F1\r\n<NAME>Diner\r\n</STMTTRN>\r\n"
                     "<STMTTRN>\r\n<DTPOSTED>20261216\r\n<TRN");
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormImportFromOFX"), [&](QDialog& form) { Click(form, "BtOK"); })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         // The broken transaction gives no row, not even an unchecked one. The
                         // note is the only trace of it, which is why its wording is checked.
                         EXPECT_EQ(preview.Model()->Rows().size(), 1u);
                         const QString note = Child<QLabel>(preview, "LbNote")->text();
                         EXPECT_TRUE(note.contains(QStringLiteral("it was cut short"))) << note.toStdString();
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Ofx, file));
    responder.VerifyAllAnswered();
}

// Two downloads of overlapping periods in one file: the line both list is offered and booked once,
// and the preview says how many were left out.
TEST_F(ImportGuiTest, OfxOfTwoOverlappingStatementsBooksTheLineTheyShareOnce) {
    // Both statements list the 5.00 with the same day, id and name, and the second adds 7.00.
    // Booked once, the shared line makes 12 in all.
    EXPECT_DOUBLE_EQ(ImportTwoDownloadsSharingALine(
                         "overlapping.ofx",
                         "<STMTTRN><DTPOSTED>20261210<TRNAMT>-5.00<FITID>X1<NAME>Cafe</STMTTRN>\r\n",
                         "<STMTTRN><DTPOSTED>20261210<TRNAMT>-5.00<FITID>X1<NAME>Cafe</STMTTRN>\r\n"
                         "<STMTTRN><DTPOSTED>20261220<TRNAMT>-7.00<FITID>X2<NAME>Cafe</STMTTRN>\r\n"),
                     12);
}

// A card line pending in the first download of a file and posted two days later in the second,
// under its FITID: offered and booked once, and counted among the lines left out.
TEST_F(ImportGuiTest, OfxLinePendingInOneDownloadAndPostedInTheNextIsBookedOnce) {
    // The id P1 joins the two versions although day and name differ. Booked once they make 42.90 +
    // 7.00 = 49.90; taken as two payments, the sum would be 92.80.
    EXPECT_DOUBLE_EQ(
        ImportTwoDownloadsSharingALine(
            "pending.ofx",
            "<STMTTRN><DTPOSTED>20261210<TRNAMT>-42.90<FITID>P1<NAME>PENDING GROCER</STMTTRN>\r\n",
            "<STMTTRN><DTPOSTED>20261212<TRNAMT>-42.90<FITID>P1<NAME>GROCER 0815</STMTTRN>\r\n"
            "<STMTTRN><DTPOSTED>20261212<TRNAMT>-7.00<FITID>P2<NAME>Cafe</STMTTRN>\r\n"),
        49.9);
}

// The closing message holds the statement's own balance beside the account's on its day, and says
// when they differ: a line the bank left out of the download, or one already booked by hand.
TEST_F(ImportGuiTest, OfxLedgerBalanceIsHeldAgainstTheAccountAfterTheImport) {
    // The user's number format as a German one writes it, grouping included.
    Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
    // Set in the shell's settings first and passed on to the data base by the SetSettings call
    // below. Without that call, the figures from the data base would not follow the new marks.
    formats.DecimalSeparator = u',';
    formats.ThousandSeparator = u'.';
    db->SetSettings(DataBaseSettingsOfShell());
    // A currency whose symbol stands before its figures, where a sign would come after it.
    auto currency = std::make_unique<tavix::TCurrency>();
    // Name and symbol are both set. The expected differences further down, such as USD975,00, show
    // the symbol placed directly before the figure.
    currency->name = currency->symbol = u"USD";
    const uint64_t dollar = db->AddEntry(currency, tavix::NewEntryId());
    auto* account = dynamic_cast<tavix::TAccount*>(db->FindEntry(checking, tavix::kTableGeneral));
    ASSERT_NE(account, nullptr);
    account->currencyId = dollar;
    // Two lines, +1000.00 and -12.50, and a closing balance that the caller chooses. The available
    // balance of 5.00 after it is a decoy: the message has to use the ledger balance.
    const auto statement = [](const char* ledger) {
        return std::string("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                           "<BANKACCTFROM><ACCTID>5566</BANKACCTFROM><BANKTRANLIST>\r\n"
                           "<STMTTRN><DTPOSTED>20260301<TRNAMT>1000.00<FITID>D1<NAME>Deposit</STMTTRN>\r\n"
                           "<STMTTRN><DTPOSTED>20260302<TRNAMT>-12.50<FITID>D2<NAME>Diner</STMTTRN>\r\n"
                           "</BANKTRANLIST><LEDGERBAL><BALAMT>") +
               ledger +
               "<DTASOF>20260302</LEDGERBAL><AVAILBAL><BALAMT>5.00<DTASOF>20260302</AVAILBAL>"
               "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    };
    // The difference is written as a figure without a sign in the account's money format, with
    // the side that holds more in words.
    const struct {
        const char* name;
        const char* ledger;
        double amount; // as the file writes it, read without the locale
        double held;   // each round books the two lines once more
        bool differs;
        const char* difference; // as the message writes it
        const char* holds;
    } cases[] = {
        {"the balances agree", "987.50", 987.5, 987.5, false, "", ""},
        {"the second import booked the lines twice", "1000.00", 1000, 1975, true, "USD975,00", "more"},
        {"the bank's figure is higher", "5000.00", 5000, 2962.5, true, "USD2.037,50", "less"},
        {"a statement below zero", "-87300.00", -87300, 3950, true, "USD91.250,00", "more"},
        // The transactions written with the point, the balance with the comma: it reads only so.
        {"the balance written with the other decimal mark", "4937,50", 4937.5, 4937.5, false, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = ImportForTheClosingMessage(
            StatementKind::Ofx, "ledger.ofx", statement(c.ledger), ToAccount("Checking"),
            [](TFormImportPreview& preview) {
                // From the second round on, the lines arrive unchecked as duplicates. They are
                // checked again here so that the account grows and moves away from the statement's
                // balance.
                preview.Model()->SetAll(true); // the second round books them again
            },
            QStringLiteral("The statement's balance on"));
        // Built inside the loop from numbers and not from the file's text: "4937,50" and "987.50"
        // are written with different marks in the file but appear in the same format in the
        // message.
        const QString ledger = Figure(c.amount, checking);
        const QString held = Figure(c.held, checking);
        EXPECT_TRUE(
            message.contains(QStringLiteral(": %1; the account Checking on that day: %2.").arg(ledger, held)))
            << message.toStdString();
        // When the balances agree, the sentence about a difference must be missing altogether and
        // not appear with a difference of zero.
        EXPECT_EQ(message.contains(QStringLiteral("They differ by")), c.differs) << message.toStdString();
        if (c.differs) {
            EXPECT_TRUE(message.contains(
                QStringLiteral("They differ by %1: the account holds %2 than the statement; a line may be "
                               "missing or booked twice.")
                    .arg(QString::fromLatin1(c.difference), QString::fromLatin1(c.holds))))
                << message.toStdString();
        }
    }
}

// A closing balance that reads with neither decimal mark is named as the file writes it after the
// import, not dropped without a word.
TEST_F(ImportGuiTest, OfxLedgerBalanceThatDoesNotReadIsNamedAfterTheImport) {
    // The balance "1.234.5" fits neither reading: two points cannot both be decimal marks, and as
    // marks between thousands the last group is too short. The helper checks the expected sentence
    // itself, so its return value is not needed.
    ImportForTheClosingMessage(
        StatementKind::Ofx, "ledger.ofx",
        "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>5566</BANKACCTFROM>"
        "<BANKTRANLIST><STMTTRN><DTPOSTED>20260302<TRNAMT>-12,50<FITID>D2<NAME>Diner</STMTTRN>"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>1.234.5<DTASOF>20260302</LEDGERBAL>"
        "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>",
        [](QDialog& form) {
            // The suggestion comes from the transaction's -12,50, the amount that can be read.
            // ToAccount then gives a script, which is called at once on this form.
            EXPECT_EQ(Child<QComboBox>(form, "CBDecimalSeparator")->currentText(), QStringLiteral(","));
            ToAccount("Checking")(form);
        },
        [](TFormImportPreview&) {},
        QStringLiteral("The statement's balance for the account Checking could not be read: "
                       "\"1.234.5\" on \"20260302\"."));
}

// A file of two statements whose second gives its balance and no transactions: that balance is
// its own account's, never held against the account chosen for the first statement.
TEST_F(ImportGuiTest, OfxBalanceOfAStatementWithoutTransactionsIsNotHeldAgainstAnotherAccount) {
    // The second statement has another account number, 7788, a balance of 5000.00 and no lines.
    // The dialog is used with one account choice, made for the first statement's lines.
    const QString message = ImportForTheClosingMessage(
        StatementKind::Ofx, "ledger.ofx",
        "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>5566</BANKACCTFROM>"
        "<BANKTRANLIST><STMTTRN><DTPOSTED>20260302<TRNAMT>-12.50<FITID>D2<NAME>Diner</STMTTRN>"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>-12.50<DTASOF>20260302</LEDGERBAL>"
        "</STMTRS></STMTTRNRS><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>7788</BANKACCTFROM>"
        "<BANKTRANLIST></BANKTRANLIST><LEDGERBAL><BALAMT>5000.00<DTASOF>20260302</LEDGERBAL>"
        "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>",
        ToAccount("Checking"), [](TFormImportPreview&) {}, QStringLiteral("The statement's balance on"));
    // One sentence only, for the first account. Holding the 5000.00 against checking as well would
    // give a second one and report a difference that does not exist.
    EXPECT_EQ(message.count(QStringLiteral("The statement's balance on")), 1) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("They differ by"))) << message.toStdString();
}

// The checking account's QIF brought the transfer to savings; the savings bank's OFX lists that
// money as a credit naming no account, and a later download lists its interest once more, posted
// two days on under the same FITID. Both arrive unchecked as likely duplicates and nothing is
// booked twice.
TEST_F(ImportGuiTest, OfxCreditOfAStoredTransferAndALinePostedLaterAreLikelyDuplicates) {
    // Books the transfer from the other side first. Savings has then already received the 1000,
    // before its own bank's file is read.
    ImportCheckingQif("!Type:Bank\nD03/01/2026\nT-1,000.00\nPTransfer to savings\nL[Savings]\n^\n");

    // In both rounds the first row is known and the second is new. The first round meets the
    // stored transfer, although the bank's line names no account; the second meets the interest
    // booked in the first round, found by its id S2 in spite of the later day and the changed
    // name.
    const struct {
        const char* name;
        std::string file;
        std::vector<bool> duplicate; // per row
        int added;
    } rounds[] = {
        {"the savings statement",
         SavingsDownload(
             "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260301<TRNAMT>1000.00<FITID>S1<NAME>XFER 0815\r\n"
             "<STMTTRN><TRNTYPE>INT<DTPOSTED>20260302<TRNAMT>1.25<FITID>S2<NAME>INTEREST PENDING\r\n"),
         {true, false},
         1},
        {"the next download",
         SavingsDownload("<STMTTRN><TRNTYPE>INT<DTPOSTED>20260304<TRNAMT>1.25<FITID>S2<NAME>INTEREST\r\n"
                         "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260304<TRNAMT>-2.00<FITID>S3<NAME>FEE\r\n"),
         {true, false},
         1},
    };
    ImportRoundsToSavings(rounds, [](TFormImportPreview& preview, const auto& round) {
        // The flags are compared here and not the texts, because this test is about what is found,
        // while others check how it is worded.
        const auto& rows = preview.Model()->Rows();
        ASSERT_EQ(rows.size(), round.duplicate.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].duplicate, round.duplicate[i]) << i;
            EXPECT_EQ(rows[i].selected, !round.duplicate[i]) << i;
        }
        // One per round: the count in the summary must go with the one flagged row.
        EXPECT_TRUE(Summary(preview).contains(QStringLiteral("likely duplicates: 1")))
            << Summary(preview).toStdString();
    });
    // Savings has the transfer, the interest and the fee, once each: 1000 + 1.25 - 2. Booking
    // either duplicate would add 1000 or 1.25.
    std::map<uint64_t, double> balance = Balances();
    EXPECT_DOUBLE_EQ(balance[checking], -1000);
    EXPECT_DOUBLE_EQ(balance[savings], 1000 + 1.25 - 2);
}

// The checking account's QIF brought a transfer of 50 to savings on a Monday. The savings bank's
// OFX lists a gift of 50 that Monday and credits the transfer on Tuesday, naming checking: the
// Tuesday credit is the transfer's side, and the gift is booked. The next download re-sends the
// gift under its FITID corrected to 55: held back unchecked, with the amount booked shown.
TEST_F(ImportGuiTest, OfxCreditOfATransferTheDayAfterIsItsSideAndALineResentOrPostedCorrectedIsHeldBack) {
    // Puts 50 into savings on the 2nd. The gift of the same amount on the same day is the trap: by
    // day and amount alone it would be taken for this transfer.
    ImportCheckingQif("!Type:Bank\nD03/02/2026\nT-50.00\nPTransfer to savings\nL[Savings]\n^\n");

    // The figure in the remark is the amount already booked, 50, and not the corrected 55 that the
    // new download brings. The user can compare the two and decide.
    const QString booked = QStringLiteral("The bank's id is booked with %1").arg(Figure(50, savings));
    // Three downloads that build on each other. The first books the gift and the interest and
    // recognises the transfer; the second holds back the gift sent again as 55.00; the third holds
    // back the fee, pending at 2.00 and now 2.50. In each, one line that is new goes through.
    const MarkedRound rounds[] = {
        {"the savings statement",
         SavingsDownload(
             "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260302<TRNAMT>50.00<FITID>S1<NAME>GIFT FROM GRANDMA\r\n"
             "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260303<TRNAMT>50.00<FITID>S2<NAME>TRANSFER CHECKING "
             "0815\r\n"
             "<STMTTRN><TRNTYPE>INT<DTPOSTED>20260303<TRNAMT>0.10<FITID>S3<NAME>INTEREST\r\n"),
         {QString(), QStringLiteral("Likely duplicate"), QString()},
         2},
        {"the next download",
         SavingsDownload(
             "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260302<TRNAMT>55.00<FITID>S1<NAME>GIFT FROM GRANDMA\r\n"
             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260304<TRNAMT>-2.00<FITID>S4<NAME>FEE\r\n"),
         {QStringLiteral("Likely duplicate, ") + booked, QString()},
         1},
        // The fee was pending at 2.00 and is posted two days later at 2.50 under its id.
        {"the fee posted days later at its final amount",
         SavingsDownload("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260306<TRNAMT>-2.50<FITID>S4<NAME>FEE\r\n"
                         "<STMTTRN><TRNTYPE>INT<DTPOSTED>20260306<TRNAMT>0.20<FITID>S5<NAME>INTEREST\r\n"),
         {QStringLiteral("Likely duplicate, The bank's id is booked with %1").arg(Figure(2, savings)),
          QString()},
         1},
    };
    ImportMarkedRoundsToSavings(rounds);
    // Savings has the transfer of 50, the gift of 50, 0.10 and 0.20 of interest and the fee at
    // 2.00, its amount when first booked. The corrected amounts 55.00 and 2.50 stay out, since
    // their rows were left unchecked.
    std::map<uint64_t, double> balance = Balances();
    EXPECT_DOUBLE_EQ(balance[checking], -50);
    EXPECT_DOUBLE_EQ(balance[savings], 50 + 50 + 0.1 - 2 + 0.2);
}

// One download holding the pending and the posted statement of the card: the fuel payment held at
// 49.90 and charged at 50.00 two days later under its FITID arrives once checked, at 50.00, the
// pending line unchecked beside it with the amount it was posted at; read again, nothing is new.
// Where the pending statement alone was imported before, the posted line finds the booked pending
// one and is held with the amount booked: nothing is booked twice.
TEST_F(ImportGuiTest, OfxLinePendingInOneStatementAndPostedInTheNextIsBookedOnce) {
    // Puts lines into a statement of the one savings account. Calling it twice gives the pending
    // and the posted statement of the same account, which `download` below wraps into one file.
    const auto statement = [](const std::string& lines) {
        return "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>7788<ACCTTYPE>SAVINGS</"
               "BANKACCTFROM><BANKTRANLIST>\r\n" +
               lines + "</BANKTRANLIST></STMTRS></STMTTRNRS>";
    };
    const auto download = [](const std::string& statements) {
        return "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1>" + statements +
               "</BANKMSGSRSV1></OFX>\r\n";
    };
    // The day is the two digits after 202603, so the lines lie in March 2026, and the minus sign
    // is put before the amount here. Amounts are therefore passed without a sign.
    const auto line = [](const char* day, const char* amount, const char* id, const char* name) {
        return std::string("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>202603") + day + "<TRNAMT>-" + amount +
               "<FITID>" + id + "<NAME>" + name + "\r\n";
    };
    // Four lines that make three rows: the bakery is the same in both statements and is offered
    // once. The fuel payment keeps both its rows, since the pending and the posted amount differ.
    const std::string both = download(
        statement(line("02", "49.90", "C7", "FUEL PENDING") + line("02", "3.00", "C8", "BAKERY")) +
        statement(line("02", "3.00", "C8", "BAKERY") + line("04", "50.00", "C7", "FUEL STATION 12")));
    // Used twice below: alone, to book the pending line, and then in a file together with its
    // posting.
    const std::string laterPending = statement(line("10", "49.90", "D7", "FUEL PENDING"));
    // The remark of the pending row names the amount at which the line was posted later, 50.00, so
    // the user sees which of the two rows counts.
    const QString held =
        QStringLiteral("Likely duplicate, Posted later in this file with %1").arg(Figure(50, savings));
    const QString duplicate = QStringLiteral("Likely duplicate");
    // The order matters twice: the second round reads the first one's file again, and the fourth
    // needs the pending line booked by the third. There the posted row is held back too, because
    // 49.90 is already in the account under the same id.
    const MarkedRound rounds[] = {
        {"read first", both, {held, QString(), QString()}, 2},
        {"read again", both, {held, duplicate, duplicate}, 0},
        {"a pending statement alone", download(laterPending), {QString()}, 1},
        {"then with its posting",
         download(laterPending + statement(line("12", "50.00", "D7", "FUEL STATION 12"))),
         {held,
          QStringLiteral("Likely duplicate, The bank's id is booked with %1").arg(Figure(49.9, savings))},
         0},
    };
    ImportMarkedRoundsToSavings(rounds);
    // The first file leaves 50.00 and 3.00 spent, together 53. The later pending payment adds its
    // 49.90 and is not replaced by the 50.00 of its posting.
    EXPECT_DOUBLE_EQ(Balances()[savings], -53 - 49.9);
}

// The checking account's QIF, read with the dialog's choices (the payee into the notes), and then
// the same bank's OFX, whose NAME holds the payee: the grocer's line is found by the payee's name
// and arrives unchecked; a payment of the day and amount to another payee is booked.
TEST_F(ImportGuiTest, OfxOfLinesAQifBroughtWithThePayeeInTheNotesFindsThemByThePayeesName) {
    // The dialog's payee option is left as it opens, so the payee's name ends up in the notes and
    // not in the payee field. That is the state the OFX import has to cope with.
    ImportCheckingQif("!Type:Bank\nD03/02/2026\nT-23.40\nPREWE Markt\nMWocheneinkauf\n^\n");
    const auto file = folder / "checking.ofx";
    // Two payments of the same day and amount. Only the name can tell which of them the QIF import
    // has already booked.
    WriteBytes(file, "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                     "<BANKACCTFROM><ACCTID>0815</BANKACCTFROM><BANKTRANLIST>\r\n"
                     "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260302<TRNAMT>-23.40<FITID>R1<NAME>REWE MARKT"
                     "<MEMO>Kartenzahlung\r\n"
                     "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260302<TRNAMT>-23.40<FITID>R2<NAME>ALDI SUED\r\n"
                     "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n");
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormImportFromOFX"), ToAccount("Checking"))
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         const auto& rows = preview.Model()->Rows();
                         ASSERT_EQ(rows.size(), 2u);
                         // The name is written in capitals here and was not in the QIF file, so
                         // the comparison must not depend on case.
                         EXPECT_EQ(preview.Model()->Text(0, TPreviewModel::kMark).toStdString(),
                                   "Likely duplicate");
                         EXPECT_FALSE(rows[0].selected);
                         EXPECT_TRUE(rows[1].selected);
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Ofx, file));
    responder.VerifyAllAnswered();
    // Two payments of 23.40 make 46.80: the one from the QIF file and the one to the other payee.
    // All three would make 70.20.
    EXPECT_DOUBLE_EQ(Balances()[checking], -46.8);
}

// A German giro statement with a booking date and a value date, a head and a closing balance line:
// the balance line is never booked, not by Select all nor by its own mark, and its figure is held
// against the account once the import is in. A second import of the file books nothing and shows
// the same balance.
TEST_F(ImportGuiTest, CsvClosingBalanceIsHeldAgainstTheAccountAndNeverBooked) {
    // The three bookings add up to 2500.00 - 800.00 - 465.44 = 1234.56, the closing balance when
    // the statement is right. The last line has its date only inside the text of the first column.
    const auto statement = [](const char* closing) {
        return std::string("Girokonto;DE12 5001 0517 0648 4898 90\r\n"
                           "Zeitraum;01.12.2026 - 16.12.2026\r\n"
                           "Buchungstag;Valuta;Verwendungszweck;Betrag;W\xe4hrung\r\n"
                           "01.12.2026;30.11.2026;Gehalt Dezember;2.500,00;EUR\r\n"
                           "02.12.2026;03.12.2026;Miete Wohnung;-800,00;EUR\r\n"
                           "15.12.2026;14.12.2026;REWE Markt;-465,44;EUR\r\n"
                           "Kontostand am 16.12.2026;;;") +
               closing + ";EUR\r\n";
    };
    // The second case reads the same bookings again with a closing figure that is 100.00 higher.
    // Nothing is booked then, but the comparison with the account has to be made all the same.
    const struct {
        const char* name;
        const char* closing;
        double amount;
        bool selectAll;
        int added;
        const char* differs; // the side of the account that holds more, "" when they agree
    } cases[] = {{"first import: the balances agree", "1.234,56", 1234.56, true, 3, ""},
                 {"again, with a bank's figure 100 higher: nothing is booked, the difference shows",
                  "1.334,56", 1334.56, false, 0, "less"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = ImportForTheClosingMessage(
            StatementKind::Csv, "giro.csv", statement(c.closing),
            CsvStatement("Checking", "dd.MM.yyyy", 4,
                         {ExportUtils::kRoleDate, ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                          ExportUtils::kRoleAmount}),
            [&](TFormImportPreview& preview) {
                const auto& rows = preview.Model()->Rows();
                ASSERT_EQ(rows.size(), 4u);
                const int last = 3;
                // The row is recognised by its words. What follows tries each way of checking it:
                // the Select all button, setting the cell's check state and toggling the row.
                EXPECT_TRUE(rows[last].balanceNamed);
                // Pressed in the first round only. In the second round it would check the three
                // duplicates again and they would be booked twice.
                if (c.selectAll) Click(preview, "BtSelectAll");
                const QModelIndex mark = preview.Model()->index(last, TPreviewModel::kCheck);
                // A refused change has to be reported as false, the way a Qt model tells its view
                // that nothing was set.
                EXPECT_FALSE(preview.Model()->setData(mark, Qt::Checked, Qt::CheckStateRole));
                preview.Model()->Toggle(last);
                EXPECT_FALSE(rows[last].selected);
                EXPECT_TRUE(Summary(preview).endsWith(QStringLiteral("balance lines: 1")))
                    << Summary(preview).toStdString();
                // Two date columns: the note says which of them is booked.
                const QString note = Child<QLabel>(preview, "LbNote")->text();
                // Both the booking date and the value date have the role Date. The note tells
                // which one is used, since the file gives no sign of which the user meant.
                EXPECT_TRUE(note.contains(QStringLiteral(
                    "Columns 1, 2 are all set to Date: of a row's dates the one furthest right")))
                    << note.toStdString();
            },
            QStringLiteral("The statement's balance on"));
        EXPECT_TRUE(
            message.contains(QStringLiteral("Transactions: 4\nTransactions imported: %1").arg(c.added)))
            << message.toStdString();
        // The day is that of the closing line, 16 December, taken from its text. The last booking
        // is a day or two earlier, so using that one's date would show here.
        const QString day = DayText(Ymd(2026, 12, 16));
        const QString stated = Figure(c.amount, checking);
        // The same in both rounds: the second import adds nothing, so the account still holds
        // 1234.56.
        const QString held = Figure(1234.56, checking);
        EXPECT_TRUE(
            message.contains(QStringLiteral("The statement's balance on %1: %2; the account Checking on "
                                            "that day: %3.")
                                 .arg(day, stated, held)))
            << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("They differ by")), *c.differs != '\0')
            << message.toStdString();
        if (*c.differs != '\0') {
            // 1334.56 - 1234.56 = 100, and the account holds less than the statement. The figure
            // itself has no sign; the word gives the direction.
            EXPECT_TRUE(message.contains(QStringLiteral("They differ by %1: the account holds %2 than")
                                             .arg(Figure(100, checking), QString::fromLatin1(c.differs))))
                << message.toStdString();
        }
    }
    // Only the bookings, on the dates of the column furthest right: the value dates.
    const std::vector<tavix::TTransaction> stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    std::set<int32_t> days;
    for (const tavix::TTransaction& t : stored)
        days.insert(t.date.count);
    // The three value dates. With the booking dates the set would hold 1, 2 and 15 December, so
    // this shows which column was used; a set makes the check independent of the query's order.
    EXPECT_EQ(days, (std::set<int32_t>{Ymd(2026, 11, 30), Ymd(2026, 12, 3), Ymd(2026, 12, 14)}));
}

// A statement of two accounts, one block after the other, each between its opening and closing
// balance: no balance line is booked, each account's closing balance is held against it, and the
// currency note counts only the bookings.
TEST_F(ImportGuiTest, CsvOfTwoAccountBlocksHoldsEachClosingBalanceAgainstItsAccount) {
    auto euro = std::make_unique<tavix::TCurrency>();
    euro->name = u"Euro";
    euro->SetCode(u"EUR");
    const uint64_t eur = db->AddEntry(euro, tavix::NewEntryId());
    // Each account gets the balance that its block begins with. The opening lines are not booked,
    // so without this the closing balances could not agree.
    for (const auto& [id, opening] : {std::pair{checking, 1000.0}, std::pair{savings, 5000.0}}) {
        auto* account = dynamic_cast<tavix::TAccount*>(db->FindEntry(id, tavix::kTableGeneral));
        ASSERT_NE(account, nullptr);
        account->currencyId = eur;
        account->initialBalance = opening;
    }
    const QString message = ImportForTheClosingMessage(
        StatementKind::Csv, "two-accounts.csv",
        "Konto;Buchungstag;Text;Betrag;W\xe4hrung\r\n"
        "Checking;01.12.2026;Anfangssaldo;1.000,00;USD\r\n"
        "Checking;02.12.2026;Hotel New York;-120,00;USD\r\n"
        "Checking;15.12.2026;Gehalt;2.500,00;EUR\r\n"
        "Checking;16.12.2026;Endsaldo;3.380,00;USD\r\n"
        "Savings;01.12.2026;Anfangssaldo;5.000,00;EUR\r\n"
        "Savings;10.12.2026;Zinsen;1,25;EUR\r\n"
        "Savings;16.12.2026;Endsaldo;5.001,25;EUR\r\n",
        CsvStatement("Checking", "dd.MM.yyyy", 2,
                     {ExportUtils::kRoleAccount, ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                      ExportUtils::kRoleAmount}),
        [&](TFormImportPreview& preview) {
            const auto& rows = preview.Model()->Rows();
            ASSERT_EQ(rows.size(), 7u);
            for (std::size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ(rows[i].balanceNamed, i == 0 || i == 3 || i == 4 || i == 6) << i;
            const QString note = Child<QLabel>(preview, "LbNote")->text();
            // Three lines in the file carry USD, but two of them are balances of the first block.
            // Only the hotel would be booked, so the note has to say 1.
            EXPECT_TRUE(note.contains(QStringLiteral("amounts in USD (1) are shown unconverted")))
                << note.toStdString();
        },
        QStringLiteral("The statement's balance on"));
    EXPECT_TRUE(message.contains(QStringLiteral("Transactions: 7\nTransactions imported: 3")))
        << message.toStdString();
    const QString day = DayText(Ymd(2026, 12, 16));
    // Checking: 1000 - 120 + 2500 = 3380. Savings: 5000 + 1.25 = 5001.25. Each agrees with its own
    // block, so one figure serves for both places in the sentence.
    for (const auto& [name, id, amount] :
         {std::tuple{"Checking", checking, 3380.0}, std::tuple{"Savings", savings, 5001.25}}) {
        const QString figure = Figure(amount, id);
        EXPECT_TRUE(message.contains(
            QStringLiteral("The statement's balance on %1: %2; the account %3 on that day: %2.")
                .arg(day, figure, QString::fromLatin1(name))))
            << name << ": " << message.toStdString();
    }
    EXPECT_FALSE(message.contains(QStringLiteral("They differ by"))) << message.toStdString();
    // Seven lines less four balances. Had an opening or closing line been booked, the figures
    // above would be off as well.
    EXPECT_EQ(Stored().size(), 3u);
}

// The file is in dollars, and the first account chosen for it is in euros. OK is refused with a
// message and no preview; with the dollar account the same dialog goes on. Each of the two
// currencies has to exist and be assigned before the dialog opens.
TEST_F(ImportGuiTest, OfxInAnotherCurrencyThanTheAccountIsRefusedUntilAnAccountOfItsCurrencyIsChosen) {
    const uint64_t euro = AddCurrency(u"EUR"), dollar = AddCurrency(u"USD");
    for (const auto& [id, money] : {std::pair{checking, euro}, std::pair{savings, dollar}}) {
        auto* account = dynamic_cast<tavix::TAccount*>(db->FindEntry(id, tavix::kTableGeneral));
        ASSERT_NE(account, nullptr);
        account->currencyId = money;
    }
    const auto file = folder / "dollars.ofx";
    WriteBytes(file,
               "OFXHEADER:100\r\nDATA:OFXSGML\r\nCHARSET:1252\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
               "<CURDEF>USD\r\n<BANKACCTFROM><ACCTID>77</BANKACCTFROM><BANKTRANLIST>\r\n<STMTTRN>\r\n"
               "<DTPOSTED>20261231120000.000[-5:EST]\r\n<TRNAMT>-12.50\r\n<FITID>F1\r\n<NAME>Diner\r\n"
               "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromOFX"),
                     [&](QDialog& form) {
                         auto* account = Child<QComboBox>(form, "CBAccounts");
                         account->setCurrentIndex(account->findText(QStringLiteral("Checking")));
                         // Brings the message about the two currencies, which is queued before the
                         // preview. The dialog stays open, so the account can be changed in it.
                         Click(form, "BtOK");
                         EXPECT_TRUE(Stored().empty()) << "nothing is filed from a refused statement";
                         account->setCurrentIndex(account->findText(QStringLiteral("Savings")));
                         Click(form, "BtOK");
                     })
        .ExpectMessage(QStringLiteral("The statement is in USD, the account Checking in EUR"),
                       MessageButton::Ok)
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview({}))
        .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Ofx, file));
    responder.VerifyAllAnswered();
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].sourceAccount, savings);
    EXPECT_DOUBLE_EQ(stored[0].amountOut, 12.5);
    // The file's time is noon in a zone five hours behind UTC. The booking keeps the day as the
    // bank wrote it, the 31st.
    EXPECT_EQ(stored[0].date.count, Ymd(2026, 12, 31));
}

TEST_F(ImportGuiTest, FilesWithoutByteOrderMarkAreReadInTheCodePageOfTheSettings) {
    // A Russian household's code page; "\xcc\xee\xeb\xee\xea\xee" is "Молоко" in it. An OFX file that
    // declares its own code page is read in that one.
    ASSERT_TRUE(GetSettings()->WriteString("Settings", "AnsiCodePage", u"windows-1251"));
    // The first three cases hold the same word in the same bytes and must read alike. The OFX one
    // also declares 1251, so it agrees with the settings; the last one declares 1252 and has to be
    // read in that, although the settings say otherwise.
    const struct {
        const char* name;
        StatementKind kind;
        const char* form;
        const char* bytes;
        const char* description; // UTF-8
    } cases[] = {
        {"milk.csv", StatementKind::Csv, "FormImportFromCSV", "01/02/26;\xcc\xee\xeb\xee\xea\xee;-1.50\r\n",
         "Молоко"},
        {"milk.qif", StatementKind::Qif, "FormImportFromQIF",
         "!Type:Bank\r\nD01/02/26\r\nT-1.50\r\nM\xcc\xee\xeb\xee\xea\xee\r\n^\r\n", "Молоко"},
        {"milk.ofx", StatementKind::Ofx, "FormImportFromOFX",
         "OFXHEADER:100\r\nDATA:OFXSGML\r\nCHARSET:1251\r\n\r\n<OFX><STMTRS><BANKACCTFROM><ACCTID>1</"
         "BANKACCTFROM>"
         "<BANKTRANLIST><STMTTRN><DTPOSTED>20260102<TRNAMT>-1.50<NAME>\xcc\xee\xeb\xee\xea\xee</STMTTRN>"
         "</BANKTRANLIST></STMTRS></OFX>\r\n",
         "Молоко"},
        {"cafe.ofx", StatementKind::Ofx, "FormImportFromOFX",
         "OFXHEADER:100\r\nDATA:OFXSGML\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n<OFX><STMTRS><"
         "BANKACCTFROM>"
         "<ACCTID>1</BANKACCTFROM><BANKTRANLIST><STMTTRN><DTPOSTED>20260102<TRNAMT>-1.50<NAME>Caf\xe9 "
         "M\xfcller"
         "</STMTTRN></BANKTRANLIST></STMTRS></OFX>\r\n",
         "Café Müller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written as bytes, so the file has neither a byte order mark nor any conversion on its
        // way to the disk.
        WriteBytes(folder / c.name, c.bytes);
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(
                QString::fromLatin1(c.form),
                [&](QDialog& form) {
                    if (c.kind == StatementKind::Csv) {
                        auto& dialog = static_cast<TFormImportFromCSV&>(form);
                        // The delimiter and the decimal mark are set by hand, so that the file's
                        // reading depends on the code page alone. The one row is data and not
                        // captions, which is why the first row is left as it is.
                        Child<QComboBox>(form, "CBDelimiter")->setCurrentText(QStringLiteral(";"));
                        Child<QComboBox>(form, "CBDecimalSeparator")->setCurrentText(QStringLiteral("."));
                        ChooseDateDescriptionAmount(dialog);
                    }
                    if (c.kind == StatementKind::Qif)
                        Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("MM/dd/yy"));
                    Click(form, "BtOK");
                    Click(form, "BtCancel");
                })
            .ExpectModal(QStringLiteral("FormImportPreview"),
                         Preview(
                             [&](TFormImportPreview& preview) {
                                 const auto& rows = preview.Model()->Rows();
                                 ASSERT_EQ(rows.size(), 1u);
                                 // Compared as UTF-8, so that a failure prints readable text in
                                 // the test's output.
                                 EXPECT_EQ(
                                     QString::fromStdU16String(rows[0].transaction.description).toStdString(),
                                     c.description);
                                 EXPECT_DOUBLE_EQ(rows[0].transaction.amountOut, 1.5);
                             },
                             false));
        EXPECT_FALSE(Import(c.kind, folder / c.name));
        responder.VerifyAllAnswered();
    }
}

// The amounts use a comma for the decimals and points between the thousands. The dialog has to
// offer the comma by itself; only the date format is set by hand.
TEST_F(ImportGuiTest, QifOffersTheDecimalMarkItsAmountsReadWith) {
    // A German bank's QIF: decimal commas and points between the thousands, a card section.
    const auto file = folder / "karte.qif";
    // The second record has no closing ^ before the file ends and still counts. The literals are
    // broken after F6 and E4 because the letters that follow are hex digits and would be drawn
    // into the escape.
    WriteBytes(file, "!Type:CCard\r\nD31.12.2026\r\nT-1.234,56\r\nU-1.234,56\r\nPM\xf6"
                     "belhaus\r\n^\r\n"
                     "D15.12.2026\r\nT-12,50\r\nPB\xe4"
                     "cker\r\n");
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromQIF"),
                     [&](QDialog& form) {
                         EXPECT_EQ(Child<QComboBox>(form, "CBDecimalSeparator")->currentText(),
                                   QStringLiteral(","));
                         Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("dd.MM.yyyy"));
                         Click(form, "BtOK");
                     })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         const auto& rows = preview.Model()->Rows();
                         ASSERT_EQ(rows.size(), 2u);
                         // -1.234,56 is 1234.56 going out. Read with the point as decimal mark the
                         // amount would not be a number at all.
                         EXPECT_DOUBLE_EQ(rows[0].transaction.amountOut, 1234.56);
                         EXPECT_DOUBLE_EQ(rows[1].transaction.amountOut, 12.5);
                         EXPECT_EQ(rows[1].transaction.date.count, Ymd(2026, 12, 15));
                         for (const auto& row : rows)
                             EXPECT_TRUE(row.selected);
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 2"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Qif, file));
    responder.VerifyAllAnswered();
}

// The program's own QIF export writes the month first; read back with the day-first pattern a
// user keeps, 03/04 would be the 3rd of April. The file's later days tell the order, and the
// dialog offers it as it offers the decimal mark.
TEST_F(ImportGuiTest, QifOffersTheOrderOfDayAndMonthItsDatesReadIn) {
    // Two dates with different tasks: the 15th can only be read month first and tells the order,
    // and the 4th of March is the one that would go wrong without it.
    std::vector<ExportUtils::ExportLine> lines(2);
    lines[0].date = Ymd(2026, 3, 4);
    lines[1].date = Ymd(2026, 3, 15);
    for (ExportUtils::ExportLine& line : lines) {
        line.account = u"Checking";
        line.amount = -7.5;
        line.description = u"Bakery";
    }
    std::string bytes;
    // With default options the writer gives QIF. The file under test is thus the program's own
    // output and not a text written to suit the importer.
    ASSERT_TRUE(ExportUtils::EncodeStatement(ExportUtils::WriteStatement(lines, {}),
                                             ExportUtils::kEncodingUtf8, "windows-1252", bytes));
    const auto file = folder / "export.qif";
    WriteBytes(file, bytes);
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(
            QStringLiteral("FormImportFromQIF"),
            [&](QDialog& form) {
                // The pattern is the one of the settings with day and month exchanged, so
                // separators and the length of the year stay as the user has them.
                EXPECT_EQ(Child<QComboBox>(form, "CBDateFormat")->currentText(), QStringLiteral("MM/dd/yy"))
                    << "the settings' dd/MM/yy, its day and month swapped";
                Click(form, "BtOK");
            })
        .ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                         const auto& rows = preview.Model()->Rows();
                         ASSERT_EQ(rows.size(), 2u);
                         // The 4th of March and not the 3rd of April: the order learned from the
                         // second date is applied to the first.
                         EXPECT_EQ(rows[0].transaction.date.count, Ymd(2026, 3, 4));
                         EXPECT_EQ(rows[1].transaction.date.count, Ymd(2026, 3, 15));
                     }))
        .ExpectMessage(QStringLiteral("Transactions imported: 2"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Qif, file));
    responder.VerifyAllAnswered();
}

// Walks through each dialog with the Tab key and compares the names of the widgets met. The order
// expected is the one on the screen, ending with OK and Cancel; a widget added to a dialog has to
// be added here at its place.
TEST_F(ImportGuiTest, TabGoesDownTheFormThenToOkAndCancel) {
    WriteBytes(folder / "tab.qif", "!Type:Bank\nD01/02/26\nT-1\n^\n");
    WriteBytes(folder / "tab.ofx",
               "<OFX><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST><STMTTRN>"
               "<TRNAMT>-1</STMTTRN></BANKTRANLIST></STMTRS></OFX>\n");
    const struct {
        const char* name;
        StatementKind kind;
        const char* form;
        std::vector<std::string> chain;
    } cases[] = {
        {"tab.qif",
         StatementKind::Qif,
         "FormImportFromQIF",
         {"CBAccounts", "CBDateFormat", "CBDecimalSeparator", "CBCheckNum", "CBPayee", "CBEncoding",
          "CBDuplicates", "CBSkipOpeningBalance", "BtOK", "BtCancel"}},
        {"tab.ofx",
         StatementKind::Ofx,
         "FormImportFromOFX",
         {"CBAccounts", "CBDecimalSeparator", "CBTransactionID", "CBCheckNum", "CBEncoding", "CBDuplicates",
          "BtOK", "BtCancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QString::fromLatin1(c.form), [&](QDialog& form) {
            form.activateWindow();
            // Focus exists only in an active window, so the keys must wait until the window system
            // has made the dialog active.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            Child<QComboBox>(form, "CBAccounts")->setFocus();
            std::vector<std::string> chain;
            // The name is noted before the key is pressed, so the first entry is the field that
            // was given the focus, and as many steps are made as names are expected.
            for (std::size_t i = 0; i < c.chain.size(); ++i) {
                QWidget* focused = QApplication::focusWidget();
                // An editable box takes the focus in its line edit.
                while (focused != nullptr && focused->objectName().isEmpty())
                    focused = focused->parentWidget();
                chain.push_back(focused != nullptr ? focused->objectName().toStdString() : std::string());
                // With the focus lost there is nothing to send the key to. Leaving the loop gives
                // a shorter chain, and the comparison below then shows where it broke off.
                if (QApplication::focusWidget() == nullptr) break;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            EXPECT_EQ(chain, c.chain);
            Click(form, "BtCancel");
        });
        EXPECT_FALSE(Import(c.kind, folder / c.name));
        responder.VerifyAllAnswered();
    }
}

// Files that can be opened but hold nothing to book. For each of them the message has to say what
// was found instead, the dialog stays open, and no undo step is left.
TEST_F(ImportGuiTest, FilesWithNothingToImportSayWhatTheyHoldAndLeaveNoUndoStep) {
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        StatementKind kind;
        const char* form;
        const char* message;
    };
    // The binary case gives its length, 10, explicitly: the bytes end in zeros, at the first of
    // which a plain literal would be cut off. It is also written in two pieces because the E after
    // \x7F would be taken as another hex digit.
    const Case cases[] = {
        {"an empty QIF", "empty.qif", "", StatementKind::Qif, "FormImportFromQIF",
         "The file holds no QIF transactions"},
        {"a binary QIF", "binary.qif",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         StatementKind::Qif, "FormImportFromQIF", "The file holds no QIF transactions"},
        {"an investment-only OFX", "invest.ofx",
         "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST><BUYSTOCK><INVBUY><TOTAL>-100"
         "</INVBUY></BUYSTOCK></INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>",
         StatementKind::Ofx, "FormImportFromOFX", "The file holds an investment statement"},
        {"an account-list OFX", "accounts.ofx",
         "<OFX><SIGNUPMSGSRSV1><ACCTINFOTRNRS><ACCTINFORS><ACCTINFO><DESC>Checking</ACCTINFO></ACCTINFORS>"
         "</ACCTINFOTRNRS></SIGNUPMSGSRSV1></OFX>",
         StatementKind::Ofx, "FormImportFromOFX", "The file holds a list of accounts"},
        {"an OFX statement without transactions", "none.ofx",
         "<OFX><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST></BANKTRANLIST></STMTRS></OFX>",
         StatementKind::Ofx, "FormImportFromOFX", "The statement holds no transactions"},
        {"an OFX cut inside its first transaction", "cut.ofx",
         "<OFX><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST><STMTTRN><DTPOSTED>2026",
         StatementKind::Ofx, "FormImportFromOFX", "The file ends inside its list of transactions"},
    };
    const std::size_t steps = db->UndoStepCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder / c.file;
        WriteBytes(file, c.bytes);
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QString::fromLatin1(c.form),
                         [&](QDialog& form) {
                             Click(form, "BtOK");
                             // The refusal was answered inside the click above and returns to the
                             // dialog, so another file's options could still be tried.
                             EXPECT_TRUE(form.isVisible());
                             Click(form, "BtCancel");
                         })
            .ExpectMessage(QStringLiteral("Import failed\n\n") + QString::fromLatin1(c.message),
                           MessageButton::Ok);
        EXPECT_FALSE(Import(c.kind, file));
        responder.VerifyAllAnswered();
    }
    EXPECT_EQ(db->UndoStepCount(), steps);
}

// The extension counts before the kind chosen in the menu: a .qif picked as CSV is read as QIF.
// Upper case makes no difference, and an extension that says nothing, such as .dat, leaves the
// choice as it was. No data base is needed, hence the plain TEST.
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

// Works on the preview alone, with candidates made by hand, and then commits what came back. It
// shows the path of the marks: from the candidates into the model, through the buttons and the
// check column, and back into the candidates on OK.
TEST_F(ImportGuiTest, PreviewMarksTogglesAndSelectAll) {
    // A row whose date could not be read arrives unchecked; the check column, Select all and Clear
    // all change the marks that go back on OK, and only the checked row is imported.
    std::vector<ExportUtils::TImportCandidate> candidates(3);
    // Rows on the 1st, 2nd and 3rd of March with 10, 11 and 12 going out, named Row 1 to Row 3. No
    // two are alike, so none can pass for a duplicate of another.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto& t = candidates[i].transaction;
        t.date = tavix::ADate{Ymd(2026, 3, static_cast<int>(i) + 1)};
        t.sourceAccount = checking;
        t.amountOut = 10.0 + static_cast<double>(i);
        t.description = u"Row " + std::u16string(1, static_cast<char16_t>(u'1' + i));
    }
    // The reader would set both of these for a date it cannot read. Here there is no file, so they
    // are set by hand.
    candidates[2].dateUnreadable = true;
    candidates[2].selected = false;
    ExportUtils::TPendingPaths paths(*db);
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                              // A reference to the model's own rows, so the checks after each
                              // click see the current marks without asking again.
                              auto& rows = preview.Model()->Rows();
                              EXPECT_FALSE(rows[2].selected);
                              EXPECT_EQ(preview.Model()->Text(2, TPreviewModel::kMark),
                                        QStringLiteral("Date not readable"));
                              Click(preview, "BtSelectAll");
                              // Select all includes the row whose date was not readable: the
                              // remark warns the user but does not forbid the row, unlike the
                              // balance lines of a CSV statement.
                              EXPECT_TRUE(rows[2].selected);
                              Click(preview, "BtClearAll");
                              EXPECT_FALSE(rows[0].selected);
                              auto* grid = preview.Grid();
                              const QModelIndex cell = preview.Model()->index(1, TPreviewModel::kCheck);
                              // Checks the second row alone, by the same call a view makes when
                              // its check box is clicked. After Clear all it is the only one,
                              // which the summary has to follow.
                              EXPECT_TRUE(preview.Model()->setData(cell, Qt::Checked, Qt::CheckStateRole));
                              grid->scrollTo(cell);
                              EXPECT_TRUE(Summary(preview).contains(QStringLiteral("checked: 1")));
                          }));
    TFormImportPreview preview(nullptr);
    // Blocks until the script above has confirmed the window, so the responder has to be filled
    // first. The marks are written back into `candidates`, which the next lines read.
    ASSERT_TRUE(preview.Execute(candidates, true, paths));
    EXPECT_FALSE(candidates[0].selected);
    EXPECT_TRUE(candidates[1].selected);
    EXPECT_FALSE(candidates[2].selected);
    const std::size_t steps = db->UndoStepCount();
    // All three candidates are handed over, and the commit itself leaves out the unchecked ones:
    // it counts 3 but adds 1, in one undo step.
    const auto result = ExportUtils::CommitCandidates(*db, paths, candidates);
    EXPECT_EQ(result.candidates, 3u);
    EXPECT_EQ(result.added, 1u);
    EXPECT_EQ(db->UndoStepCount(), steps + 1);
}

// One stored transaction can account for one line of a file. Of three equal lines the first is
// therefore taken as the duplicate, and the other two are new purchases.
TEST_F(ImportGuiTest, PreviewUnchecksOneLinePerStoredTransaction) {
    // Three equal coffees against one stored coffee: the preview marks one line as the likely
    // duplicate and leaves the other two checked, as the tested rule does. Qt's model checks run
    // over the rows while the marks change.
    const auto coffee = [&] {
        // One function makes both the stored transaction and the candidates, so they are equal in
        // each field that might be compared.
        tavix::TTransaction t;
        t.date = tavix::ADate{Ymd(2026, 3, 2)};
        t.sourceAccount = checking;
        t.amountOut = 3.2;
        t.description = u"Coffee";
        return t;
    };
    // Stored before the preview is opened, as it is the only thing the candidates can be
    // duplicates of. They carry no flag themselves; the mark on the first one is made when the
    // preview is executed.
    ASSERT_NE(db->AddTransaction(coffee()), 0u);
    std::vector<ExportUtils::TImportCandidate> candidates(3);
    for (auto& candidate : candidates)
        candidate.transaction = coffee();
    ExportUtils::TPendingPaths paths(*db);
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(QStringLiteral("FormImportPreview"), Preview([](TFormImportPreview& preview) {
                              TModelCheck check(preview.Model());
                              EXPECT_TRUE(Summary(preview).contains(QStringLiteral("checked: 2")));
                              EXPECT_TRUE(Summary(preview).contains(QStringLiteral("likely duplicates: 1")));
                              EXPECT_EQ(preview.Model()->Text(0, TPreviewModel::kMark),
                                        QStringLiteral("Likely duplicate"));
                              EXPECT_EQ(preview.Model()->Text(1, TPreviewModel::kMark), QString());
                              Click(preview, "BtClearAll");
                              Click(preview, "BtSelectAll");
                              // Select all has just checked the duplicate too; this takes its mark
                              // away again, which gives the state the test ends with: the first
                              // row out, the others in.
                              preview.Model()->Toggle(0);
                              // Hands the model its own rows once more, so the checks also run
                              // over an exchange of the whole list. The marks are part of the rows
                              // and have to come through.
                              preview.Model()->SetRows(preview.Model()->Rows());
                          }));
    TFormImportPreview preview(nullptr);
    ASSERT_TRUE(preview.Execute(candidates, true, paths));
    EXPECT_FALSE(candidates[0].selected);
    EXPECT_TRUE(candidates[1].selected);
    EXPECT_TRUE(candidates[2].selected);
}

} // namespace

namespace {

// The preview of a statement that holds every kind of row it draws: an uncleared expense with a
// known category, a cleared income, a reconciled transfer, a split line below zero naming a
// category the import would create, a likely duplicate and a line whose date did not read. The
// account and category pictures are numbered squares, so a cell's picture is known by its index.
class PreviewDrawingTest : public ImportGuiTest {
protected:
    // Twelve pictures are drawn with their own index on them, so a picture is told by its number.
    // Checking gets number 3 and the category Food number 5, while savings keeps the default 0.
    // The settings hold only a pointer to this list, so it must live as long as previews are
    // drawn.
    PreviewDrawingTest() : icons(QSize(24, 24)) {
        for (int i = 0; i < 12; ++i)
            icons.Add(DrawPlaceholderIcon(QSize(24, 24), i));
        GetSettings()->CategoriesIcons24 = &icons;
        auto* account = static_cast<tavix::TAccount*>(db->FindEntry(checking, tavix::TAccount().GetTable()));
        account->icon = 3;
        auto category = std::make_unique<tavix::TCategory>();
        category->parentId = tavix::kRootExpense;
        category->name = u"Food";
        category->icon = 5;
        food = db->AddEntry(category, tavix::NewEntryId());
    }
    // Runs before the member `icons` is destroyed and before the base class frees the settings,
    // which are the only moments at which the pointer can still be taken back.
    ~PreviewDrawingTest() override { GetSettings()->CategoriesIcons24 = nullptr; }

    // Gives the six kinds of row in a fixed order, and the tests refer to them by index. The paths
    // object takes up the new categories and must be the one given to the preview afterwards,
    // since the ids in the rows come from it. A long text can be added to descriptions and notes
    // to make the columns wide.
    std::vector<ExportUtils::TImportCandidate> Candidates(ExportUtils::TPendingPaths& paths,
                                                          const std::u16string& longText = {}) {
        std::vector<ExportUtils::TImportCandidate> rows(6);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto& t = rows[i].transaction;
            t.date = tavix::ADate{Ymd(2026, 3, static_cast<int>(i) + 1)};
            // The status decides the picture in the cleared column: 1 is drawn as cleared, the 0
            // set for the expense as uncleared, and the 2 of the transfer as reconciled.
            t.status = 1;
            t.description = u"Line " + std::u16string(1, static_cast<char16_t>(u'1' + i)) + longText;
        }
        auto& expense = rows[0].transaction;
        expense.sourceAccount = checking;
        expense.amountOut = 12.5;
        expense.category = food;
        expense.status = 0;
        auto& income = rows[1].transaction;
        income.targetAccount = savings;
        income.amountIn = 100;
        income.comment = u"Salary\r\nDecember" + longText; // quoted across a line break
        auto& transfer = rows[2].transaction;
        transfer.sourceAccount = checking;
        transfer.targetAccount = savings;
        transfer.amountOut = transfer.amountIn = 50;
        transfer.status = 2;
        auto& split = rows[3].transaction;
        split.sourceAccount = checking;
        // Money going out with a negative amount, such as a refund among the lines of a split. It
        // has to stay in the column of withdrawals and be drawn as a figure below zero.
        split.amountOut = -3;
        split.splitId = 7;
        // Does not create anything in the data base: the path gets an id with which the row can be
        // shown, and the entries are made when the import is confirmed.
        split.category = paths.Resolve(tavix::kRootTransactions, u"Food:Fresh");
        rows[4].transaction.sourceAccount = checking;
        rows[4].transaction.amountOut = 1;
        // The colon divides the levels, and a backslash before it makes it part of the name. The
        // path has two levels, "Tax: 2026" and "Fees"; without the backslash there would be three.
        rows[4].transaction.category = paths.Resolve(tavix::kRootTransactions, u"Tax\\: 2026:Fees");
        rows[4].duplicate = true;
        rows[4].selected = false;
        rows[5].transaction.sourceAccount = checking;
        rows[5].dateUnreadable = true;
        rows[5].selected = false;
        return rows;
    }

    // Shows the preview over the candidates, hands it to `look` and confirms it; the candidates
    // come back as the preview left them.
    std::vector<ExportUtils::TImportCandidate>
    ShowPreview(const std::function<void(TFormImportPreview&)>& look, const std::u16string& longText = {}) {
        // The paths come first because the candidates are made with their help and the preview
        // needs them to name the new categories. The script is queued before Execute, which
        // returns only when it has confirmed the window.
        ExportUtils::TPendingPaths paths(*db);
        auto candidates = Candidates(paths, longText);
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QStringLiteral("FormImportPreview"), Preview(look));
        TFormImportPreview preview(nullptr);
        EXPECT_TRUE(preview.Execute(candidates, false, paths));
        return candidates;
    }

    ImageList icons;
    uint64_t food = 0;
};

// The picture a cell draws: its index in the cell's own list, or -1 for none; the list is told
// by its size (16 the preview's own pictures, 24 the accounts' and categories').
struct DrawnPicture {
    // With 0 and -1 an empty DrawnPicture means that the cell draws none, so the expected values
    // can be written as {}. The size tells the two picture lists apart, since the same index may
    // occur in both.
    int size = 0;
    int index = -1;
    bool operator==(const DrawnPicture&) const = default;
};

// A cell can draw several pictures side by side, and `which` picks one of them. No list, or too
// few pictures, gives the empty value and not an error, so that a missing picture can be compared
// like any other.
DrawnPicture PictureOf(const VTUtils::VTColumn& cell, std::size_t which = 0) {
    if (cell.Images == nullptr || cell.Icons.size() <= which) return {};
    return {cell.Images->Width(), static_cast<int>(cell.Icons[which])};
}

// Found by gtest when a comparison fails; without it the message would show the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const DrawnPicture& picture) {
    return out << picture.size << "px #" << picture.index;
}

} // namespace

// Looks at the cells as data, before anything is painted: for chosen cells of the six rows the
// picture, the text and the flag for amounts below zero. It also checks which columns are shown at
// all.
TEST_F(PreviewDrawingTest, EachCellDrawsItsPictureTextAndMarks) {
    using M = TPreviewModel;
    struct Case {
        int row;
        int column;
        DrawnPicture picture;
        const char* text;
        bool negative = false;
    };
    // Each entry is one cell. The texts are compared by their beginning, so an empty text in the
    // table fits whatever the cell says, and such entries rest on their picture. Savings is
    // expected with picture 0 because its icon was never set.
    const Case cases[] = {
        {0, M::kCheck, {16, M::kIconCheck}, ""},
        {4, M::kCheck, {}, ""}, // a likely duplicate arrives unchecked
        {0, M::kDescription, {16, M::kIconExpense}, "Line 1"},
        {1, M::kDescription, {16, M::kIconIncome}, "Line 2"},
        {2, M::kDescription, {16, M::kIconTransfer}, "Line 3"},
        {0, M::kWithdrawAccount, {24, 3}, "Checking"},
        {1, M::kWithdrawAccount, {}, ""},
        {1, M::kTargetAccount, {24, 0}, "Savings"},
        {0, M::kCategory, {24, 5}, "Food"},
        {3, M::kCategory, {16, M::kIconNew}, "Food > Fresh (new)"},
        {4, M::kCategory, {16, M::kIconNew}, "Tax: 2026 > Fees (new)"},
        {0, M::kWithdrawAmount, {}, "12.50"},
        {3, M::kWithdrawAmount, {}, "-3.00", true},
        {1, M::kWithdrawAmount, {}, ""}, // an income takes nothing from an account
        {0, M::kCleared, {16, M::kIconUncleared}, ""},
        {1, M::kCleared, {16, M::kIconCleared}, ""},
        {2, M::kCleared, {16, M::kIconReconciled}, ""},
        {4, M::kMark, {16, M::kIconDuplicate}, "Likely duplicate"},
        {5, M::kMark, {16, M::kIconUnreadable}, "Date not readable"},
        {5, M::kDate, {}, ""},
        {1, M::kNotes, {}, "Salary December"},
    };
    ShowPreview([&](TFormImportPreview& preview) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
            const VTUtils::VTColumn cell = preview.Model()->Cell(c.row, c.column);
            EXPECT_EQ(PictureOf(cell), c.picture);
            EXPECT_TRUE(preview.Model()->Text(c.row, c.column).startsWith(QString::fromUtf8(c.text)))
                << preview.Model()->Text(c.row, c.column).toStdString();
            // Only the split line of -3.00 sets the flag. It is what the painter turns into the
            // red of the register, which the next test looks for in the picture.
            EXPECT_EQ(cell.Negative, c.negative);
        }
        // The note lists the paths to create as the cells show them.
        EXPECT_TRUE(Child<QLabel>(preview, "LbNote")
                        ->text()
                        .endsWith(QStringLiteral("Food > Fresh, Tax: 2026 > Fees")))
            << Child<QLabel>(preview, "LbNote")->text().toStdString();
        // A split line shows its kind, then the split picture with the group's number beside it.
        const VTUtils::VTColumn split = preview.Model()->Cell(3, M::kDescription);
        // The two pictures of the cell are asked for one by one: first that of an expense, then
        // that of a split.
        EXPECT_EQ(PictureOf(split, 0), (DrawnPicture{16, M::kIconExpense}));
        EXPECT_EQ(PictureOf(split, 1), (DrawnPicture{16, M::kIconSplit}));
        // Only the columns that some row fills are shown, and both amounts always.
        const auto* grid = preview.Grid();
        // None of the six rows has anything in these columns. A column full of blanks would only
        // take room from the others.
        for (int column : {M::kFamilyMember, M::kPayee, M::kProject, M::kCustom1, M::kFavourite, M::kCustom2})
            EXPECT_TRUE(grid->isColumnHidden(column)) << column;
        for (int column : {M::kWithdrawAmount, M::kTargetAmount, M::kCleared, M::kMark})
            EXPECT_FALSE(grid->isColumnHidden(column)) << column;
        Screenshot(preview, QStringLiteral("import_preview_drawn"));
    });
}

TEST_F(PreviewDrawingTest, ThePaintedGridShowsTheMarksAndTheRedOfAmountsBelowZero) {
    // Read from the grid's own picture: the check mark is painted in checked rows only, the
    // amount below zero in the register's red and no other amount in it, and every cell has its
    // silver line along the top.
    using M = TPreviewModel;
    ShowPreview([&](TFormImportPreview& preview) {
        QTableView* grid = preview.Grid();
        // The selected row is drawn in the highlight colour, which could be counted as one of the
        // colours searched for or hide them.
        grid->clearSelection();
        grid->setCurrentIndex({});
        const QImage shot = grid->viewport()->grab().toImage();
        // Counts the pixels of a cell that pass the test for a colour. The bounds are inclusive
        // because QRect's bottom and right are the last row and column that belong to the
        // rectangle.
        const auto count = [&](const QRect& rect, auto test) {
            int n = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    n += test(shot.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        const auto cellRect = [&](int row, int column) {
            // Drawn in a little from each edge, so the lines between the cells are not counted
            // with their contents.
            return grid->visualRect(preview.Model()->index(row, column)).adjusted(1, 1, -2, -2);
        };
        // Bounds and not one exact colour: the edges of a drawn mark and of letters are smoothed,
        // which mixes them with the background.
        const auto greenish = [](const QColor& c) {
            return c.green() > 90 && c.red() < 120 && c.blue() < 120;
        };
        const auto maroon = [](const QColor& c) { return c.red() > 90 && c.green() < 60 && c.blue() < 60; };
        // A handful of pixels is enough as proof that something is painted; how many there are
        // depends on the font and the style. For the cell that must be empty the count has to be
        // exactly 0.
        EXPECT_GT(count(cellRect(0, M::kCheck), greenish), 5);
        EXPECT_EQ(count(cellRect(4, M::kCheck), greenish), 0);
        EXPECT_GT(count(cellRect(3, M::kWithdrawAmount), maroon), 5);
        EXPECT_EQ(count(cellRect(0, M::kWithdrawAmount), maroon), 0);
        const QRect date = grid->visualRect(preview.Model()->index(1, M::kDate));
        // One point in the middle of the cell's upper edge and one in the middle of its right
        // edge. The whole rectangle is used here, since its border is just what the other checks
        // leave out.
        EXPECT_EQ(shot.pixelColor(date.center().x(), date.top()), QColor(192, 192, 192));
        EXPECT_EQ(shot.pixelColor(date.right(), date.center().y()), QColor(192, 192, 192));
    });
}

// Plays through the ways of changing a mark with mouse and keyboard. Only the check column reacts
// to a click; elsewhere a click just moves to the row, and the space bar then acts on that row.
TEST_F(PreviewDrawingTest, ClicksInTheCheckColumnAndTheSpaceBarFlipTheMarks) {
    using M = TPreviewModel;
    const auto candidates = ShowPreview([&](TFormImportPreview& preview) {
        QTableView* grid = preview.Grid();
        // visualRect gives coordinates of the viewport, so the click has to go to the viewport and
        // not to the grid, which also holds the captions.
        const auto click = [&](int row, int column) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(preview.Model()->index(row, column)).center());
        };
        // Reads the mark from what the cell would draw and not from the row's flag, so a model
        // that changed the flag but not the picture would be noticed.
        const auto checked = [&](int row) {
            return PictureOf(preview.Model()->Cell(row, M::kCheck)).index == M::kIconCheck;
        };
        click(4, M::kCheck);
        EXPECT_TRUE(checked(4)) << "the duplicate is checked again by the user";
        // Four rows arrive checked, the first four; with the duplicate they are five.
        EXPECT_TRUE(Summary(preview).contains(QStringLiteral("checked: 5")))
            << Summary(preview).toStdString();
        click(4, M::kCheck);
        EXPECT_FALSE(checked(4));
        click(0, M::kDescription); // elsewhere in the row: the mark stays
        EXPECT_TRUE(checked(0));
        // Goes to the first row, because the click before has made it the current one. The mark
        // changes although the current column is the description.
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_FALSE(checked(0));
        click(2, M::kCheck);
    });
    // The first row was taken out by the space bar and the third by a click. The duplicate was
    // switched on and off again, and the last row with its unreadable date was never touched.
    const bool expected[] = {false, true, false, true, false, false};
    for (std::size_t i = 0; i < candidates.size(); ++i)
        EXPECT_EQ(candidates[i].selected, expected[i]) << i;
}

// Opens the preview with texts far wider than the window and checks how the room is shared out.
// The remarks in the last column take what is left, both at the start and after the window has
// been made wider.
TEST_F(PreviewDrawingTest, AtItsDefaultSizeTheColumnsFitAndTheLastTakesTheRest) {
    // Long texts want every column at its widest; the preview still opens with every shown column
    // inside the grid and the remarks at its right edge, without a horizontal scroll bar.
    using M = TPreviewModel;
    ShowPreview(
        [&](TFormImportPreview& preview) {
            QApplication::processEvents(); // the scroll bars follow the widths once the events have run
            QTableView* grid = preview.Grid();
            QHeaderView* header = grid->horizontalHeader();
            const int room = grid->viewport()->width();
            // The columns together are exactly as wide as the space for them: any less would leave
            // a gap at the right, any more would bring up the scroll bar checked below.
            EXPECT_EQ(header->length(), room);
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(header->sectionViewportPosition(M::kMark) + header->sectionSize(M::kMark), room);
            // Figures are shown whole: the dates and amounts keep the width they were measured for.
            for (int column : {M::kDate, M::kWithdrawAmount, M::kTargetAmount, M::kCleared})
                EXPECT_EQ(header->sectionSize(column),
                          preview.WantedWidths()[static_cast<std::size_t>(column)])
                    << column;
            // Columns that have to give way still keep a width at which something can be seen.
            // Hidden ones have no width and are left out.
            for (int column = 0; column < M::kColumnCount; ++column) {
                if (!grid->isColumnHidden(column)) {
                    EXPECT_GE(header->sectionSize(column), 30) << column;
                }
            }
            // The remarks follow the window's width.
            const int remarks = header->sectionSize(M::kMark);
            // The 100 pixels added to the window must arrive in the last column undiminished, so
            // no other column may change with the window.
            preview.resize(preview.width() + 100, preview.height());
            QApplication::processEvents();
            EXPECT_EQ(header->sectionSize(M::kMark), remarks + 100);
            Screenshot(preview, QStringLiteral("import_preview_long_texts"));
        },
        u" with a very long text that no column shows whole at first sight");
}

// The window's width is worked out from the columns and bounded by the screen. The test does not
// assume a particular screen: it takes the branch that fits the one it is run on.
TEST_F(PreviewDrawingTest, OpensAsWideAsItsColumnsWantWhereTheScreenAllows) {
    // Run on a screen wide enough for every column as well as on a narrow one: the names are shown
    // whole where the screen has the room, and the window never leaves the screen. The width an
    // earlier preview was left at is no bound when these rows want more.
    GetSettings()->WriteInteger("ImportPreview", "WindowWidth", 600);
    ShowPreview([&](TFormImportPreview& preview) {
        QApplication::processEvents();
        const int screen = QApplication::primaryScreen()->availableSize().width();
        // The window's own minimum width may be more than a very small screen has, and then it is
        // the minimum that holds.
        EXPECT_LE(preview.width(), std::max(screen, preview.minimumWidth()));
        int wanted = 0;
        for (const int width : preview.WantedWidths())
            wanted += width;
        QHeaderView* header = preview.Grid()->horizontalHeader();
        // The margin of 100 leaves room for what surrounds the columns in the window. With the sum
        // just below the screen's width it would be uncertain which of the two branches applies.
        if (wanted + 100 <= screen) {
            for (int column = 0; column < TPreviewModel::kColumnCount; ++column) {
                if (preview.Grid()->isColumnHidden(column)) continue;
                EXPECT_GE(header->sectionSize(column),
                          preview.WantedWidths()[static_cast<std::size_t>(column)])
                    << column;
            }
        } else {
            // When the columns want more than there is, the window uses the full width and does
            // not stop short of it.
            EXPECT_EQ(preview.width(), screen);
        }
        Screenshot(preview, QStringLiteral("import_preview_wide"));
    });
}

// Checks the calculation by itself, without a window. A wanted width of 0 stands for a hidden
// column, which stays at 0; the last column that is shown takes up any remainder.
TEST(PreviewColumnsTest, DefaultWidthsFitTheRoomWithTheLastColumnTakingTheRest) {
    struct Case {
        const char* name;
        std::vector<int> wanted;
        std::vector<int> least;
        int room;
        std::vector<int> widths;
    };
    // With widths of 30, 300, 100 and 200 the columns want 630 and get 400. The two widest are
    // brought down to a common width: 400 - 30 - 100 = 270, so 135 each, while the narrow ones are
    // left alone. With 401 there is 1 left over, and the last column gets it. If even the least
    // widths do not fit, they are kept and the room is exceeded.
    const Case cases[] = {
        {"room to spare goes to the last", {30, 100, 0, 80}, {30, 50, 0, 40}, 400, {30, 100, 0, 270}},
        {"a hidden last column leaves the last shown one",
         {30, 100, 80, 0},
         {30, 50, 40, 0},
         400,
         {30, 100, 270, 0}},
        {"too wide: the widest give way first",
         {30, 300, 100, 200},
         {30, 100, 50, 60},
         400,
         {30, 135, 100, 135}},
        {"the last column takes what rounding leaves",
         {30, 300, 100, 200},
         {30, 100, 50, 60},
         401,
         {30, 135, 100, 136}},
        {"never below the least widths", {30, 300, 100, 200}, {30, 100, 50, 60}, 100, {30, 100, 50, 60}},
        {"nothing shown", {0, 0}, {0, 0}, 300, {0, 0}},
        {"one column takes it all", {0, 50}, {0, 20}, 300, {0, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> widths = FitPreviewColumns(c.wanted, c.least, c.room);
        EXPECT_EQ(widths, c.widths);
    }
}

// A CSV of blocks without an account column goes whole to the chosen account. Two periods of
// that account, the column titles between, hold each block's closing balance against the account
// on its day; blocks that do not follow on from each other are several accounts', and none is held
// against this one. A block whose opening balance and bookings miss its closing balance says so.
TEST_F(ImportGuiTest, CsvBlocksWithoutAnAccountColumnAreCheckedEachAgainstItsOwnBookings) {
    // `held` lists the sentences expected for balances that are compared with the account, and
    // `unheld` counts those that are only reported. In the short block, 1000.00 - 23.45 gives
    // 976.55, not the 986.55 stated, so it has to be called incomplete. The account's own figure
    // there is -23.45, as the opening balance is not booked.
    const struct {
        const char* name;
        const char16_t* account;
        const char* file;
        // Held against the account: the day of December (of November when negative), the
        // statement's balance and the account's.
        std::vector<std::tuple<int, double, double>> held;
        int unheld;
        bool blockDisagrees;
        // A default, so that the cases with the usual three columns need not repeat them. The last
        // case replaces it with separate columns for debit and credit.
        std::vector<int32_t> roles = {ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                                      ExportUtils::kRoleAmount};
    } cases[] = {
        {"two periods of one account",
         u"Periods",
         "Buchungstag;Text;Betrag\r\n"
         "02.11.2026;Miete;-400,00\r\n30.11.2026;Gehalt;600,00\r\n30.11.2026;Endsaldo;200,00\r\n"
         "Buchungstag;Text;Betrag\r\n"
         "01.12.2026;Miete;-400,00\r\n15.12.2026;Gehalt;600,00\r\n15.12.2026;Endsaldo;400,00\r\n",
         {{-30, 200.0, 200.0}, {15, 400.0, 400.0}},
         0,
         false},
        {"two accounts, one block after the other",
         u"Blocks",
         "Buchungstag;Text;Betrag\r\n"
         "01.12.2026;Anfangssaldo;1.000,00\r\n02.12.2026;REWE Markt;-23,45\r\n"
         "16.12.2026;Endsaldo;976,55\r\n"
         "Buchungstag;Text;Betrag\r\n"
         "01.12.2026;Anfangssaldo;5.000,00\r\n10.12.2026;Zinsen;1,25\r\n16.12.2026;Endsaldo;5.001,25\r\n",
         {},
         2,
         false},
        {"a block that misses its closing balance",
         u"Short",
         "Buchungstag;Text;Betrag\r\n"
         "01.12.2026;Anfangssaldo;1.000,00\r\n02.12.2026;REWE Markt;-23,45\r\n"
         "16.12.2026;Endsaldo;986,55\r\n",
         {{16, 986.55, -23.45}},
         0,
         true},
        // A line with both a debit and a credit is booked as its debit, and so it is summed.
        {"a line with a debit and a credit",
         u"Both",
         "Buchungstag;Text;Soll;Haben\r\n"
         "01.12.2026;Anfangssaldo;;100,00\r\n02.12.2026;Kauf;30,00;40,00\r\n03.12.2026;Miete;10,00;\r\n"
         "16.12.2026;Endsaldo;;60,00\r\n",
         {{16, 60.0, -40.0}},
         0,
         false,
         {ExportUtils::kRoleDate, ExportUtils::kRoleDescription, ExportUtils::kRoleDebit,
          ExportUtils::kRoleCredit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh account for each case: the balances compared would otherwise include the
        // bookings of the cases before.
        const uint64_t account = AddAccount(c.account);
        const QString name = QString::fromStdU16String(c.account);
        // Holds the bytes of the name. The dialog's script keeps only a pointer to them, so this
        // variable has to live until Import has returned.
        const QByteArray picked = name.toUtf8();
        const auto file = folder / "blocks.csv";
        WriteBytes(file, c.file);
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromCSV"),
                         CsvStatement(picked.constData(), "dd.MM.yyyy", 2, c.roles))
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview({}))
            .ExpectMessage(QStringLiteral("The statement's balance on"), MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Csv, file));
        responder.VerifyAllAnswered();
        const QString message = responder.Asked().back().text;
        for (const auto& [day, stated, held] : c.held) {
            // A negative day stands for November: -30 is the 30th of November and 15 the 15th of
            // December.
            const QString date = DayText(day < 0 ? Ymd(2026, 11, -day) : Ymd(2026, 12, day));
            EXPECT_TRUE(
                message.contains(QStringLiteral("The statement's balance on %1: %2; the account %3 on "
                                                "that day: %4.")
                                     .arg(date, Figure(stated, account), name, Figure(held, account))))
                << message.toStdString();
        }
        // Counts all sentences that compare with the account, so that one too many is noticed as
        // well as one missing.
        EXPECT_EQ(message.count(QStringLiteral("on that day:")), static_cast<qsizetype>(c.held.size()))
            << message.toStdString();
        EXPECT_EQ(message.count(QStringLiteral("it is held against no account")), c.unheld)
            << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("A line of the block may be unreadable or missing")),
                  c.blockDisagrees)
            << message.toStdString();
    }
}

// The register's CSV export of an account, written with the marks of the user's settings as the
// export window writes it, read back through the CSV import into an empty account: every line
// comes back with its date, its amount to the cent and its description, and the total is the same.
TEST_F(ImportGuiTest, ARegistersCsvExportImportsBackWholeIntoAnEmptyAccount) {
    const DayCount first = Ymd(2026, 3, 1);
    // Books one line of 1 March plus `day`. Account 0 means that the side is outside the books,
    // and its amount is then 0; a transfer has the amount on both sides.
    const auto add = [&](int day, uint64_t source, uint64_t target, double amount, const char16_t* text) {
        tavix::TTransaction t;
        t.date = tavix::ADate{first + day};
        t.sourceAccount = source;
        t.targetAccount = target;
        t.amountOut = source != 0 ? amount : 0;
        t.amountIn = target != 0 ? amount : 0;
        t.description = text;
        t.status = tavix::kTransactionCleared;
        ASSERT_NE(db->AddTransaction(t), 0u);
    };
    // The lines are chosen for what can go wrong on the way through a file: quotation marks, a
    // line break and both separators in the text, a text that begins like a formula, an amount of
    // zero, very large amounts with and without cents, and a sum that carries rounding noise, 0.1
    // + 0.2.
    add(0, 0, checking, 1e12, u"Twelve \"zeros\"; and\r\na second line");
    add(1, checking, 0, 1e9 + 0.01, u"Semi;colon, comma");
    add(2, checking, 0, 1234.56, u"=1+2");
    add(3, 0, checking, 0, u"Nothing");
    add(4, checking, savings, 12.34, u"To savings");
    add(5, savings, checking, 0.01, u"A cent back");
    add(6, checking, 0, 0.1 + 0.2, u"Sum noise");
    // The split brings two parts, 10.10 and 20.20, which are exported as a line each. With the
    // seven single lines they make the nine expected below.
    tavix::TSplit split;
    split.date = tavix::ADate{first + 7};
    split.status = tavix::kTransactionCleared;
    split.description = u"Weekly shop";
    for (const double amount : {10.1, 20.2}) {
        tavix::TTransaction part;
        part.date = split.date;
        part.sourceAccount = checking;
        part.amountOut = amount;
        part.description = u"Part";
        split.parts.push_back(part);
    }
    ASSERT_TRUE(db->AddSplit(split));

    std::vector<tavix::TTransaction> exported;
    // Limited to checking. The two transfers with savings are therefore seen from this side, and
    // the one account's lines are all that the export contains.
    tavix::TTransactionQuery query;
    query.firstDay = tavix::ADate{first};
    query.lastDay = tavix::ADate{first + 30};
    query.accounts = {checking};
    db->QueryTransactions(exported, db->defaultCurrency, query);
    for (tavix::TTransaction& t : exported)
        t.GetStrings(*db);
    const std::vector<ExportUtils::ExportLine> lines =
        ExportUtils::MakeExportLines(*db, exported, {checking});
    ASSERT_EQ(lines.size(), 9u);

    struct Marks {
        const char* name;
        char16_t decimal;
        char16_t thousands;
        const char16_t* datePattern;
        const char* importDates;
    };
    // Two users' formats: the point with month first, and the comma with day first. The second
    // writes its years with two digits and is read back with the four-digit pattern, so the import
    // has to accept the short year there.
    const Marks cases[] = {{"point", u'.', u',', u"MM/dd/yyyy", "MM/dd/yyyy"},
                           {"comma", u',', u'.', u"dd.MM.yy", "dd.MM.yyyy"}};
    for (const Marks& marks : cases) {
        SCOPED_TRACE(marks.name);
        const std::string copyName = std::string("Copy ") + marks.name;
        // Each round imports into an empty account of its own. In one that already held the lines,
        // they would arrive as likely duplicates and unchecked.
        const uint64_t copy = AddAccount(QString::fromStdString(copyName).toStdU16String().c_str());
        Settings::TFormatSettings& formats = GetSettings()->FormatSettings;
        formats.DecimalSeparator = marks.decimal;
        formats.ThousandSeparator = marks.thousands;
        formats.ShortDatePattern = marks.datePattern;
        ExportUtils::ExportOptions options;
        options.format = ExportUtils::ExportFormat::Csv;
        options.formats = formats;
        options.datePattern = formats.ShortDatePattern;
        // With a decimal comma the fields are divided by semicolons, so the amounts need not be
        // quoted.
        options.separator = formats.DecimalSeparator == u',' ? u';' : u',';
        options.captions = {u"Date",     u"Account", u"Transfer account", u"Description",
                            u"Category", u"Payee",   u"Family member",    u"Project",
                            u"Tags",     u"Amount",  u"Status",           u"Comment"};
        std::string bytes;
        ASSERT_TRUE(ExportUtils::EncodeStatement(ExportUtils::WriteStatement(lines, options),
                                                 ExportUtils::kEncodingUtf8, "windows-1252", bytes));
        const auto file = folder / (std::string("register-") + marks.name + ".csv");
        WriteBytes(file, bytes);

        // Of the twelve columns three are read: date, description and amount. The others are given
        // no role explicitly, as the roles are handed out by position. The transfer account is
        // among them, so the lines come back as plain income and expenses of the one account.
        std::vector<int> roles(12, ExportUtils::kRoleNone);
        roles[0] = ExportUtils::kRoleDate;
        roles[3] = ExportUtils::kRoleDescription;
        roles[9] = ExportUtils::kRoleAmount;
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromCSV"),
                         CsvStatement(copyName.c_str(), marks.importDates, 2, roles))
            .ExpectModal(
                QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                    for (const auto& row : preview.Model()->Rows())
                        EXPECT_TRUE(row.selected && !row.amountUnreadable && !row.dateUnreadable)
                            << QString::fromStdU16String(row.transaction.description.Str()).toStdString();
                }))
            .ExpectMessage(QStringLiteral("Transactions imported: 9"), MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Csv, file));
        responder.VerifyAllAnswered();

        std::vector<tavix::TTransaction> back;
        // The same query with the account exchanged, so both lists cover the same days.
        query.accounts = {copy};
        db->QueryTransactions(back, db->defaultCurrency, query);
        // Asserted before the loop, which pairs the lines by index. The pairing relies on both
        // queries returning the days in the same order.
        ASSERT_EQ(back.size(), lines.size());
        double exportedTotal = 0, importedTotal = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            back[i].GetStrings(*db);
            SCOPED_TRACE(QString::fromStdU16String(lines[i].description).toStdString());
            EXPECT_EQ(back[i].date.count, lines[i].date);
            // Within a tenth of a cent: the text holds the amount to the cent, while the stored
            // 0.1 + 0.2 is not exactly 0.30.
            EXPECT_NEAR(back[i].netAmount, lines[i].amount, 0.001);
            EXPECT_EQ(back[i].description.Str(), lines[i].description);
            exportedTotal += lines[i].amount;
            importedTotal += back[i].netAmount;
        }
        // The lines were compared one by one already; the total is the figure the user would look
        // at in the register.
        EXPECT_NEAR(importedTotal, exportedTotal, 0.001);
    }
}

// The CSV statement by keys alone, as a typist goes: Tab follows the options as they stand, the
// account is chosen by its first letters, each column's role from the grid by the menu key or
// Shift+F10 and the arrows, Space marks the rows in the preview and Enter books.
TEST_F(ImportGuiTest, CsvDialogAndPreviewByKeysAlone) {
    const auto file = folder / "keys.csv";
    WriteBytes(file, "Datum;Text;Betrag\n16.12.2026;Miete;-500,00\n17.12.2026;Gehalt;2.000,00\n"
                     "18.12.2026;REWE;-12,50\n");
    // Gives the name of the widget that has the keys. The inner parts of Qt's widgets have no name
    // of their own, so the search goes up to the first parent that has one.
    const auto focusedName = [] {
        QWidget* focused = QApplication::focusWidget();
        // An editable box takes the focus in its line edit.
        while (focused != nullptr && focused->objectName().isEmpty())
            focused = focused->parentWidget();
        return focused != nullptr ? focused->objectName().toStdString() : std::string();
    };
    // While a menu is open the keys belong to it and not to the field behind it, so an open pop-up
    // goes first. The key is translated into an event for that widget, as the window system would
    // do it.
    const auto key = [](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget()
                                                                       : QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << code;
        QTest::keyClick(target, static_cast<Qt::Key>(code), modifiers);
    };
    const auto type = [](const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
    };
    std::vector<std::string> chain;
    std::vector<int32_t> roles;
    std::string focusAfterMenu;
    TTestResponder responder(FailTheTest());
    responder
        .ExpectModal(QStringLiteral("FormImportFromCSV"),
                     CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                         form.activateWindow();
                         ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                         Child<QComboBox>(form, "CBProfile")->setFocus();
                         // A full round through the twelve stops, noting each before Tab is
                         // pressed. Nothing is changed on the way, and the comparison is made
                         // after the import, when a failure can no longer leave the dialog open.
                         for (int i = 0; i < 12; ++i) {
                             chain.push_back(focusedName());
                             key(Qt::Key_Tab);
                         }
                         Child<QComboBox>(form, "CBProfile")->setFocus();
                         // Three steps from the profile, past the button that saves it and the
                         // encoding, to the account. The steps follow the chain checked above, so
                         // a new field in the dialog changes the count here as well.
                         key(Qt::Key_Tab);
                         key(Qt::Key_Tab);
                         key(Qt::Key_Tab);
                         // Typing in the list selects the entry that begins with these letters,
                         // Savings.
                         type("Sav");
                         key(Qt::Key_Tab);
                         type("dd.MM.yyyy");
                         key(Qt::Key_Tab);
                         type(";");
                         key(Qt::Key_Tab);
                         type(",");
                         key(Qt::Key_Tab);
                         type("2");
                         key(Qt::Key_Tab);
                         key(Qt::Key_Space);
                         // The option is on when the dialog opens, so one press switches it off
                         // and the next one on again. The import below runs with it on.
                         EXPECT_FALSE(Child<QCheckBox>(form, "CBDuplicates")->isChecked());
                         key(Qt::Key_Space);
                         key(Qt::Key_Tab);
                         ASSERT_EQ(focusedName(), "PreviewGrid");
                         // Date, then Name one column on, then Amount by the other key.
                         const struct {
                             int open;
                             Qt::KeyboardModifiers modifiers;
                             int downs;
                         } columns[] = {{Qt::Key_Menu, Qt::NoModifier, 3},
                                        {Qt::Key_Menu, Qt::NoModifier, 1},
                                        {Qt::Key_F10, Qt::ShiftModifier, 4}};
                         // For each column the menu is opened by a key, the arrow goes down the
                         // given number of entries, and Return chooses. The counts follow the
                         // order of the entries in the menu.
                         for (std::size_t i = 0; i < std::size(columns); ++i) {
                             if (i > 0) key(Qt::Key_Right);
                             key(columns[i].open, columns[i].modifiers);
                             // Without the menu the arrow keys would move through the grid and
                             // Return would confirm the dialog, so the test stops here if it has
                             // not opened.
                             ASSERT_TRUE(dialog.TypeMenu()->isVisible()) << i;
                             for (int down = 0; down < columns[i].downs; ++down)
                                 key(Qt::Key_Down);
                             key(Qt::Key_Return);
                             EXPECT_FALSE(dialog.TypeMenu()->isVisible()) << i;
                             form.activateWindow();
                             ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                         }
                         // The test platform leaves no window active after a pop-up: the
                         // dialog's own focus is what comes back when it is active again.
                         form.activateWindow();
                         ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                         // The keys have to come back to the grid when the menu closes, otherwise
                         // a typist would have to find the way back after each column.
                         focusAfterMenu = focusedName();
                         roles = dialog.Roles();
                         // Return in the grid confirms the dialog, just as a click on OK would.
                         // The roles were copied before it, as the dialog is closed afterwards.
                         key(Qt::Key_Return);
                     }))
        .ExpectModal(QStringLiteral("FormImportPreview"),
                     [&](QDialog& form) {
                         // Written out and not made with Preview, because that helper ends with a
                         // mouse click on the button.
                         auto& preview = static_cast<TFormImportPreview&>(form);
                         // The keys go where the preview has its focus.
                         const auto in = [&](int code) {
                             // The window's own focus widget is asked for, which is known even
                             // when the window is not the active one, while QApplication's would
                             // be null then.
                             QWidget* target = preview.focusWidget();
                             ASSERT_NE(target, nullptr) << code;
                             QTest::keyClick(target, static_cast<Qt::Key>(code));
                         };
                         ASSERT_NE(preview.focusWidget(), nullptr);
                         EXPECT_EQ(preview.focusWidget()->objectName(), QStringLiteral("PreviewGrid"));
                         // The first row out, all in by the button, the first out again, then Enter.
                         in(Qt::Key_Space);
                         EXPECT_FALSE(preview.Model()->Rows()[0].selected);
                         in(Qt::Key_Tab);
                         // The first stop after the grid has to be the Select all button: Space is
                         // pressed on it next.
                         EXPECT_EQ(preview.focusWidget()->objectName(), QStringLiteral("BtSelectAll"));
                         in(Qt::Key_Space);
                         EXPECT_TRUE(preview.Model()->Rows()[0].selected);
                         in(Qt::Key_Backtab);
                         in(Qt::Key_Space);
                         // Confirms from the grid. The first row has been taken out again, so two
                         // of the three lines are booked.
                         in(Qt::Key_Return);
                     })
        .ExpectMessage(QStringLiteral("Transactions imported: 2"), MessageButton::Ok);
    EXPECT_TRUE(Import(StatementKind::Csv, file));
    responder.VerifyAllAnswered();
    EXPECT_EQ(chain,
              (std::vector<std::string>{"CBProfile", "BtSaveProfile", "CBEncoding", "CBAccounts",
                                        "CBDateFormat", "CBDelimiter", "CBDecimalSeparator", "EdSkipRows",
                                        "CBDuplicates", "PreviewGrid", "BtOK", "BtCancel"}));
    ASSERT_GE(roles.size(), 3u);
    // Only the first three roles are compared: these are the columns that were set by the keys.
    EXPECT_EQ(std::vector<int32_t>(roles.begin(), roles.begin() + 3),
              (std::vector<int32_t>{ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                                    ExportUtils::kRoleAmount}));
    EXPECT_EQ(focusAfterMenu, "PreviewGrid");
    const std::vector<tavix::TTransaction> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    // The account was chosen by its first letters alone; that both lines are in savings shows that
    // the choice took effect.
    for (const tavix::TTransaction& t : stored)
        EXPECT_TRUE(t.sourceAccount == savings || t.targetAccount == savings);
}

// Enter books from every field of the CSV dialog, Escape leaves it from every field, and after a
// cancelled preview the keys are back in the field they left.
TEST_F(ImportGuiTest, CsvDialogEnterBooksAndEscapeLeavesFromEveryField) {
    const auto file = folder / "keys.csv";
    WriteBytes(file, "16.12.2026;Miete;-500,00\n");
    // The fields are those of the dialog apart from its OK and Cancel buttons, which have a
    // meaning of their own for Return. The save button is among them: Return on it has to confirm
    // the dialog as well.
    for (const char* field :
         {"CBProfile", "BtSaveProfile", "CBEncoding", "CBAccounts", "CBDateFormat", "CBDelimiter",
          "CBDecimalSeparator", "EdSkipRows", "CBDuplicates", "PreviewGrid"}) {
        SCOPED_TRACE(field);
        // Both are filled in while the dialog is open and compared after it has closed. They serve
        // as addresses only and must not be used to reach the widgets then.
        QWidget* back = nullptr;
        QWidget* left = nullptr;
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(
            QStringLiteral("FormImportFromCSV"), CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                form.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                ChooseDateDescriptionAmount(dialog);
                Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("dd.MM.yyyy"));
                // Into the field from another, as the keys come to it.
                Child<QWidget>(form, "BtCancel")->setFocus();
                // The focus is first put on Cancel so that it really moves into the field, also
                // when the field is the one that the dialog opens with.
                Child<QWidget>(form, field)->setFocus();
                left = QApplication::focusWidget();
                // Opens the preview, which the script cancels, before the call returns. The window
                // is then made active again, since a window without activation has no focus to
                // check.
                QTest::keyClick(left, Qt::Key_Return);
                form.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                back = QApplication::focusWidget();
                ASSERT_NE(back, nullptr);
                // Sent to the field that has the keys now. It has to close the dialog even from an
                // editable box or the grid, which handle keys themselves.
                QTest::keyClick(back, Qt::Key_Escape);
            }));
        responder.ExpectModal(QStringLiteral("FormImportPreview"), Preview({}, false));
        EXPECT_FALSE(Import(StatementKind::Csv, file));
        responder.VerifyAllAnswered();
        // The same widget and not only the same field: for an editable box the focus lies in its
        // line edit, and it has to return there.
        EXPECT_EQ(back, left);
    }
    EXPECT_TRUE(Stored().empty());
}

// After an import by keys, its owner window has the keys again, in the widget that had them.
TEST_F(ImportGuiTest, TheOwnerHasTheKeysAgainAfterTheImport) {
    const auto file = folder / "keys.csv";
    WriteBytes(file, "16.12.2026;Miete;-500,00\n");
    QWidget owner;
    auto* field = new QLineEdit(&owner);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    field->setFocus();
    // First an import that is cancelled in the dialog, then one that goes through the preview and
    // the closing message. The focus has to return after one window as well as after three.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(
            QStringLiteral("FormImportFromCSV"), CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                ChooseDateDescriptionAmount(dialog);
                Child<QComboBox>(form, "CBDateFormat")->setCurrentText(QStringLiteral("dd.MM.yyyy"));
                Click(form, confirm ? "BtOK" : "BtCancel");
            }));
        // The preview and the message appear only in the confirmed round. Queued in the other,
        // they would be reported as not answered.
        if (confirm)
            responder.ExpectModal(QStringLiteral("FormImportPreview"), Preview({}))
                .ExpectMessage(QStringLiteral("Transactions imported: 1"), MessageButton::Ok);
        // Called with the owner as the parent, whereas the fixture's Import passes none. Without a
        // parent there would be no window to give the keys back to.
        EXPECT_EQ(RunStatementImport(&owner, StatementKind::Csv, QString::fromStdString(file.string())),
                  confirm);
        responder.VerifyAllAnswered();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));
        // The very field that had the focus before, and not just any widget of the owner.
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
}

// The QIF and OFX dialogs open with the keys in their top field, the account, as the CSV dialog
// opens with them in its top field, the profile.
TEST_F(ImportGuiTest, EachDialogOpensWithTheKeysInItsTopField) {
    WriteBytes(folder / "top.qif", "!Type:Bank\nD01/02/26\nT-1\n^\n");
    WriteBytes(folder / "top.ofx",
               "<OFX><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST><STMTTRN>"
               "<TRNAMT>-1</STMTTRN></BANKTRANLIST></STMTRS></OFX>\n");
    WriteBytes(folder / "top.csv", "16.12.2026;Miete;-500,00\n");
    const struct {
        const char* name;
        StatementKind kind;
        const char* form;
        const char* top;
    } cases[] = {
        {"top.qif", StatementKind::Qif, "FormImportFromQIF", "CBAccounts"},
        {"top.ofx", StatementKind::Ofx, "FormImportFromOFX", "CBAccounts"},
        {"top.csv", StatementKind::Csv, "FormImportFromCSV", "CBProfile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestResponder responder(FailTheTest());
        responder.ExpectModal(QString::fromLatin1(c.form), [&](QDialog& form) {
            // The form is asked and not the application, so the check holds even when the window
            // has not become active yet.
            QWidget* focused = form.focusWidget();
            // An editable box takes the focus in its line edit.
            while (focused != nullptr && focused->objectName().isEmpty())
                focused = focused->parentWidget();
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->objectName(), QString::fromLatin1(c.top));
            Click(form, "BtCancel");
        });
        EXPECT_FALSE(Import(c.kind, folder / c.name));
        responder.VerifyAllAnswered();
    }
}

// A bank that writes its amounts unsigned beside "S" and "H": the column set to the marks books
// the debits as money out, and no note calls the column unread; the same file again finds every
// line booked. The dash it writes for a mark left out is no debit: that line waits unticked.
TEST_F(ImportGuiTest, CsvMarkColumnSetToItsTypeBooksDebitsAsMoneyOutOnce) {
    const auto file = folder / "umsaetze.csv";
    // Four ways of marking: S for a debit, H and + for credits, and a dash. The dash could pass
    // for a minus sign, which is why it has a line of its own.
    WriteBytes(file, "Buchungstag;Verwendungszweck;Umsatz;Soll/Haben\r\n"
                     "01.02.2026;Miete;1.250,00;S\r\n02.02.2026;Gehalt;3.456,78;H\r\n"
                     "03.02.2026;Tankstelle;4,35;-\r\n04.02.2026;Erstattung;12,00;+\r\n");
    // Runs the same import for the first and the second time. Only the marks and the number booked
    // differ, and both follow from `first`.
    const auto importOnce = [&](bool first) {
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromCSV"),
                         CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                             SetCsvStatement(form, dialog, "Checking", "dd.MM.yyyy", 2,
                                             {ExportUtils::kRoleDate, ExportUtils::kRoleDescription,
                                              ExportUtils::kRoleAmount, ExportUtils::kRoleDebitCreditMark});
                             EXPECT_EQ(dialog.Roles()[3], ExportUtils::kRoleDebitCreditMark);
                             auto* grid = Child<QTableView>(form, "PreviewGrid");
                             EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(),
                                       QStringLiteral("Debit/credit mark"));
                             Click(form, "BtOK");
                         }))
            .ExpectModal(QStringLiteral("FormImportPreview"), Preview([&](TFormImportPreview& preview) {
                             const auto& rows = preview.Model()->Rows();
                             ASSERT_EQ(rows.size(), 4u);
                             // The rent marked S is the only amount going out. The line with the
                             // dash is read as money in, 4.35, but stays unchecked, because its
                             // mark says nothing certain about the side.
                             const double out[] = {1250, 0, 0, 0}, in[] = {0, 3456.78, 4.35, 12};
                             for (std::size_t i = 0; i < rows.size(); ++i) {
                                 SCOPED_TRACE(i);
                                 EXPECT_DOUBLE_EQ(rows[i].transaction.amountOut, out[i]);
                                 EXPECT_DOUBLE_EQ(rows[i].transaction.amountIn, in[i]);
                                 // In the first round all but the line with the dash are checked.
                                 // In the second round the three booked lines are found again, and
                                 // the fourth still waits.
                                 EXPECT_EQ(rows[i].selected, first && i != 2);
                             }
                             EXPECT_FALSE(Child<QLabel>(preview, "LbNote")
                                              ->text()
                                              .contains(QStringLiteral("marks debits and credits")));
                         }))
            .ExpectMessage(first ? QStringLiteral("Transactions: 4\nTransactions imported: 3")
                                 : QStringLiteral("Transactions: 4\nTransactions imported: 0"),
                           MessageButton::Ok);
        EXPECT_TRUE(Import(StatementKind::Csv, file));
        responder.VerifyAllAnswered();
    };
    // The order gives the test its sense: the second call needs the bookings of the first.
    importOnce(true);
    importOnce(false);
    // -1250 + 3456.78 + 12: the fuel line of 4.35 is missing because it was not checked. With the
    // mark unread, the rent would have been added and not taken off.
    double balance = 0;
    for (const auto& t : Stored()) {
        if (t.targetAccount == checking) balance += t.amountIn;
        if (t.sourceAccount == checking) balance -= t.amountOut;
    }
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_NEAR(balance, -1250 + 3456.78 + 12, 1e-9);
}

// The register's export of a euro and a dollar account names each line's account: taken into the
// euro account alone, the note says the dollars would stay unconverted; with the column set to
// Account each line goes to its own account, where it is booked already.
TEST_F(ImportGuiTest, AnExportOfAccountsInTwoCurrenciesSaysSoUntilItsAccountColumnIsRead) {
    const uint64_t eur = AddCurrency(u"EUR"), usd = AddCurrency(u"USD");
    // The accounts are looked up and changed in place. They need different currencies, as the note
    // is about amounts of one shown in the other.
    dynamic_cast<tavix::TAccount*>(db->FindEntry(checking, tavix::kTableGeneral))->currencyId = eur;
    dynamic_cast<tavix::TAccount*>(db->FindEntry(savings, tavix::kTableGeneral))->currencyId = usd;
    const auto add = [&](uint64_t source, double amount, const char16_t* text) {
        tavix::TTransaction t;
        t.date = tavix::ADate{Ymd(2026, 3, 2)};
        t.sourceAccount = source;
        t.amountOut = amount;
        t.description = text;
        ASSERT_NE(db->AddTransaction(t), 0u);
    };
    add(checking, 12.5, u"Bakery");
    add(savings, 1234.56, u"Hotel");
    // Read from the data base, so the file made from it describes bookings that exist. Imported
    // properly, it must therefore bring nothing new.
    std::vector<tavix::TTransaction> exported = Stored();
    for (tavix::TTransaction& t : exported)
        t.GetStrings(*db);
    ExportUtils::ExportOptions options;
    options.format = ExportUtils::ExportFormat::Csv;
    options.captions = {u"Date",     u"Account", u"Transfer account", u"Description",
                        u"Category", u"Payee",   u"Family member",    u"Project",
                        u"Tags",     u"Amount",  u"Status",           u"Comment"};
    std::string bytes;
    // With no accounts named, the lines of both accounts are exported. The account column is then
    // the only thing in the file that tells them apart.
    ASSERT_TRUE(ExportUtils::EncodeStatement(
        ExportUtils::WriteStatement(ExportUtils::MakeExportLines(*db, exported, {}), options),
        ExportUtils::kEncodingUtf8, "windows-1252", bytes));
    const auto file = folder / "register.csv";
    WriteBytes(file, bytes);

    // The round without the account column goes first and is cancelled, so it leaves nothing
    // behind. The second is confirmed, yet books nothing either; both can therefore expect the
    // same two transactions.
    for (const bool accountColumn : {false, true}) {
        SCOPED_TRACE(accountColumn);
        std::vector<int> roles(12, ExportUtils::kRoleNone);
        roles[0] = ExportUtils::kRoleDate;
        roles[1] = accountColumn ? ExportUtils::kRoleAccount : ExportUtils::kRoleNone;
        roles[3] = ExportUtils::kRoleDescription;
        roles[9] = ExportUtils::kRoleAmount;
        TTestResponder responder(FailTheTest());
        responder
            .ExpectModal(QStringLiteral("FormImportFromCSV"),
                         CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
                             SetCsvStatement(form, dialog, "Checking", "yyyy-MM-dd", 2, roles);
                             Click(form, "BtOK");
                             // Without the account column the preview is cancelled and the dialog
                             // comes back, so it has to be left here. With it the import is
                             // confirmed, and the dialog closes by itself.
                             if (!accountColumn) Click(form, "BtCancel");
                         }))
            .ExpectModal(QStringLiteral("FormImportPreview"),
                         Preview(
                             [&](TFormImportPreview& preview) {
                                 const auto& rows = preview.Model()->Rows();
                                 ASSERT_EQ(rows.size(), 2u);
                                 const QString note = Child<QLabel>(preview, "LbNote")->text();
                                 EXPECT_EQ(note.contains(QStringLiteral(
                                               "Column 2 names accounts: amounts of accounts in USD (1) are "
                                               "shown unconverted in EUR. Set it to Account")),
                                           !accountColumn)
                                     << note.toStdString();
                                 // The hotel belongs to savings. Without its column read, it would
                                 // go to checking, the account chosen in the dialog.
                                 EXPECT_EQ(rows[1].transaction.sourceAccount,
                                           accountColumn ? savings : checking);
                                 // Each line is booked already in its own account.
                                 EXPECT_FALSE(rows[0].selected);
                                 // The hotel taken into checking is unknown there and would be
                                 // booked as 1234.56 euros. Sent to its own account it meets the
                                 // original and is held back.
                                 EXPECT_EQ(rows[1].selected, !accountColumn);
                             },
                             accountColumn));
        if (accountColumn)
            responder.ExpectMessage(QStringLiteral("Transactions: 2\nTransactions imported: 0"),
                                    MessageButton::Ok);
        EXPECT_EQ(Import(StatementKind::Csv, file), accountColumn);
        responder.VerifyAllAnswered();
        // Neither round may add to the two transactions the test began with.
        EXPECT_EQ(Stored().size(), 2u);
    }
}

// A column of one-letter marks is narrow; the type chosen for it is shown whole in its caption.
TEST_F(ImportGuiTest, AColumnWidensToTheTypeChosenForIt) {
    const auto file = folder / "marks.csv";
    WriteBytes(file, "01.02.2026;Miete;1.250,00;S\r\n");
    TTestResponder responder(FailTheTest());
    responder.ExpectModal(
        QStringLiteral("FormImportFromCSV"), CsvForm([&](QDialog& form, TFormImportFromCSV& dialog) {
            auto* grid = Child<QTableView>(form, "PreviewGrid");
            QHeaderView* header = grid->horizontalHeader();
            // Two types with long names, one after the other, so that the column has to fit the
            // new caption after each change and not only the first time.
            for (const int role : {ExportUtils::kRoleDebitCreditMark, ExportUtils::kRoleWithdrawAccount}) {
                ChooseRole(dialog, 3, role);
                // The size hint is what the header needs to show its caption whole; the contents
                // of the column, a single letter, would ask for much less.
                EXPECT_GE(header->sectionSize(3), header->sectionSizeHint(3))
                    << header->model()->headerData(3, Qt::Horizontal).toString().toStdString();
            }
            Click(form, "BtCancel");
        }));
    ExpectNothingImported(responder, StatementKind::Csv, file);
}

// The commands around users, passwords and files, driven through their dialogs over a small data
// base: Set password, Extra fields, Users, Reconciliation, Export, Print and the synchronisation.

#include "AppTestSupport.h"

#include "FileReplace.h"
#include "NewEntries.h"
#include "QifReader.h"
#include "ScreenshotFolder.h"
#include "UnitExport.h"
#include "UnitExtraFields.h"
#include "UnitPasswordCheck.h"
#include "UnitReconcile.h"
#include "UnitSynchronization.h"
#include "UnitTextInput.h"
#include "UnitUsers.h"
#include "UserAccounts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

using tavix::ADate;

// Shared ground for the tests below. A test queues its dialog answers in a TTestResponder, starts
// the window on the small data base and triggers a menu action; that call runs the queued handlers
// while the modal forms are open and comes back once they are closed. What has to be answered is
// therefore queued before the click or trigger that causes it, and checks on the data base follow
// after it.
class ToolCommands : public AppTest {
protected:
    // A data base with an account Checking (100 at the start) and, in the test's month, two
    // cleared expenses and a cleared income before today, an uncleared expense and a cleared
    // expense after today; and the users Ann, who owns one of them, and Bob.
    std::filesystem::path MakeFixture() {
        // Builds the file through a data base object of its own and closes it again, so that the
        // window later opens a finished file from disk. The ids handed out here stay good after
        // reopening, which is why the tests can look entries up by them.
        const auto path = MakeDataBase(folder / "Home.lgd");
        TDataBase db;
        EXPECT_EQ(db.Open(path), DataBaseResult::Done);
        db.SetCurrentUser(0);
        db.BeginUndoStep(tavix::kUndoAdd);
        auto account = std::make_unique<tavix::TAccount>();
        account->name = u"Checking";
        account->currencyId = db.dataBaseHeader.defaultCurrencyId;
        account->initialBalance = 100;
        // AddEntry gives back the id under which the entry is stored. It is kept in the fixture
        // because the transactions below refer to the account by id.
        checking = db.AddEntry(account, tavix::NewEntryId());
        // The register opens on the account chosen last.
        db.defaultAccount = checking;
        // Set in the header as well as in the field above, since the header is the part that
        // carries the default currency and the data base id along with it.
        db.dataBaseHeader.defaultAccountId = checking;
        for (const char16_t* name : {u"Ann", u"Bob"}) {
            auto user = std::make_unique<tavix::TUser>();
            user->name = name;
            (name == std::u16string(u"Ann") ? ann : bob) = db.AddEntry(user, tavix::NewEntryId());
        }
        // One row for each transaction, in the order of `ids`: 0 Groceries, 1 Fuel, 2 Refund, 3
        // Kiosk, 4 Later. Status 0 is uncleared and 1 is cleared; reconciliation later turns a 1
        // into a 2. The expected arrays further down rely on this order, so a new row belongs at
        // the end.
        const struct {
            int day;
            double out;
            double in;
            std::uint8_t status;
            const char16_t* description;
        } lines[] = {{2, 10, 0, 1, u"Groceries"},
                     {5, 20, 0, 1, u"Fuel"},
                     {8, 0, 50, 1, u"Refund"},
                     {9, 5, 0, 0, u"Kiosk"},
                     {20, 7, 0, 1, u"Later"}};
        for (const auto& line : lines) {
            tavix::TTransaction t;
            t.date = ADate::FromYmd(kTestYear, 2, line.day); // months count from 0
            // An expense has Checking as its source and an income has it as its target; the other
            // side stays 0, meaning no account. Groceries (10 out, 0 in) gets source Checking and
            // target 0, Refund (0 out, 50 in) the reverse.
            t.sourceAccount = line.out > 0 ? checking : 0;
            t.targetAccount = line.in > 0 ? checking : 0;
            t.amountOut = line.out;
            t.amountIn = line.in;
            t.status = line.status;
            t.description = line.description;
            // Fuel on the 5th is the one entry that belongs to Ann. The Users test counts on it:
            // its delete question speaks of 1 entry, and the owner is checked through ids[1].
            if (line.day == 5) t.SetAccess(0, 0, ann);
            ids.push_back(db.AddTransaction(t));
        }
        // Saving and closing are checked here so that a broken fixture shows up at its source and
        // not as a puzzling failure in the window.
        EXPECT_EQ(db.Save(true), DataBaseResult::Done);
        EXPECT_EQ(db.Close(true), DataBaseResult::Done);
        return path;
    }

    // Opened as the administrator: the data base has users, so the prompt asks who opens it.
    static void AnswerLogInAsAdministrator(TTestResponder& dialogs) {
        // Has to be queued before the data base is opened, because the prompt appears during the
        // opening. It expects the administrator to be preselected and confirms with an empty
        // password, so it suits a data base whose administrator has none.
        dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
            auto& prompt = static_cast<TFormPasswordCheck&>(form);
            EXPECT_EQ(prompt.CbUser->currentText(), QStringLiteral("Administrator"));
            QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        });
    }

    TFormMain& StartWithFixture(TTestResponder& dialogs) {
        // The log-in answer comes first, since Start opens the file and with it the prompt before
        // it returns.
        AnswerLogInAsAdministrator(dialogs);
        TFormMain& main = Start({PathToQString(MakeFixture())});
        // The register fills itself from posted messages, a few rounds deep.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        // The reference is to the window the fixture holds, so it is good until `window` is reset.
        return main;
    }

    // The other copy of the data base to synchronise with, in a folder of its own that exists.
    std::filesystem::path StickCopy() const {
        // Only the folder is created, not the file. The tests check later that the first
        // synchronisation writes the file itself.
        const auto copy = folder / "Stick" / "Home.lgd";
        std::filesystem::create_directories(copy.parent_path());
        return copy;
    }
    // The synchronisation form, handed to `answer` once the command opens it.
    static void ExpectSynchronizationForm(TTestResponder& dialogs,
                                          std::function<void(TFormSynchronization&)> answer) {
        // `answer` is captured by value because the handler runs after this function has returned.
        // The cast relies on the form name given here matching the form's class.
        dialogs.ExpectModal(QStringLiteral("FormSynchronization"), [answer](QDialog& dialog) {
            answer(static_cast<TFormSynchronization&>(dialog));
        });
    }
    // The settings key of the open data base's other copy.
    std::string SyncKey() { return std::to_string(Db().dataBaseHeader.dataBaseId); }

    // Stores a changed copy of a transaction of the open data base.
    void Change(std::uint64_t id, const std::function<void(tavix::TTransaction&)>& change) {
        // The id must name a transaction that exists, as the result of FindEntry is dereferenced
        // without a check. Working on a copy leaves the stored entry alone until StoreEntry
        // replaces it.
        auto copy = std::make_unique<tavix::TTransaction>(
            static_cast<const tavix::TTransaction&>(*Db().FindEntry(id, tavix::kTableTransactions)));
        copy->GetStrings(Db());
        copy->LoadTags(Db());
        // Runs after the texts and tags were loaded, so that what the caller sets is the last word
        // and the rest of the entry is stored as it was.
        change(*copy);
        // Opens an undo step of its own, so a call is undone separately from the changes before
        // it.
        Db().BeginUndoStep(tavix::kUndoAdd);
        EXPECT_TRUE(Db().StoreEntry(copy));
    }

    // Looks the entry up afresh on each call, so it shows the state after a command or an undo.
    // The id must exist, as in Change.
    std::uint8_t StatusOf(std::uint64_t id) {
        return static_cast<const tavix::TTransaction&>(*Db().FindEntry(id, tavix::kTableTransactions)).status;
    }

    // Fills in the prompt for a new password, recognised by its visible repeat field, but does not
    // press OK; callers do that, so they can take a screenshot or queue a message in between.
    // Without a hint the hint field must be hidden, as it is for a user's password; with one it
    // must be visible, as for the password of the data base.
    static void TypeNewPassword(QDialog& form, const QString& password, const QString& repeat,
                                std::optional<QString> hint = std::nullopt) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        EXPECT_TRUE(prompt.EdRepeat->isVisible());
        EXPECT_EQ(prompt.EdHint->isVisible(), hint.has_value());
        QTest::keyClicks(prompt.EdPassword, password);
        QTest::keyClicks(prompt.EdRepeat, repeat);
        if (hint) {
            // Cleared first, so that the typed hint replaces what the field already holds instead
            // of being added to it.
            prompt.EdHint->clear();
            QTest::keyClicks(prompt.EdHint, *hint);
        }
    }

    // Filled by MakeFixture and 0 until then. 0 is no valid entry here: as an account it means
    // none, as a user the administrator.
    std::uint64_t checking = 0, ann = 0, bob = 0;
    std::vector<std::uint64_t> ids;
};

// Walks one data base through the life of its password: none, "Secret", a refused change, removal,
// reopening. The parts build on each other, so their order cannot be changed.
TEST_F(ToolCommands, PasswordIsSetChangedOnlyWithTheOldOneAndRemoved) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);

    // The form is queued before the message because they appear in that order. There is no old
    // password yet, so the prompt for the new one comes up straight away.
    dialogs
        .ExpectModal(QStringLiteral("FormPasswordCheck"),
                     [](QDialog& form) {
                         TypeNewPassword(form, QStringLiteral("Secret"), QStringLiteral("Secret"),
                                         QStringLiteral("the usual"));
                         ExpectScreenshot(form, QStringLiteral("password-new.png"));
                         QTest::mouseClick(static_cast<TFormPasswordCheck&>(form).BtOk, Qt::LeftButton);
                     })
        .ExpectMessage(QStringLiteral("The password is set"), MessageButton::Ok);
    main.Action("BtSetPassword")->trigger();
    // User 0 is the administrator, whose password the Set password command handles.
    EXPECT_TRUE(Db().CheckPassword(0, u"Secret"));
    // The hint is kept among the custom field names, at index 4, and not in a place of its own.
    EXPECT_EQ(Db().GetCustomFieldName(4), u"the usual");

    // A wrong old password is refused; Cancel then changes nothing.
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        EXPECT_FALSE(prompt.EdRepeat->isVisible()) << "the old password is asked once";
        EXPECT_EQ(prompt.LbHint->text(), QStringLiteral("the usual"));
        // Queued from inside the handler because the message appears while the prompt is still
        // open, on the click on OK below.
        dialogs.ExpectMessage(QStringLiteral("Invalid password!"), MessageButton::Ok);
        // Differs from the stored password in the case of one letter, so the refusal also shows
        // that case counts.
        QTest::keyClicks(prompt.EdPassword, QStringLiteral("secret"));
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        // The prompt is still open after the refusal, which is why Cancel can be clicked at all.
        QTest::mouseClick(prompt.BtCancel, Qt::LeftButton);
    });
    main.Action("BtSetPassword")->trigger();
    EXPECT_TRUE(Db().CheckPassword(0, u"Secret"));

    // Two different texts are refused; two empty fields remove the password once confirmed.
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
        QTest::keyClicks(static_cast<TFormPasswordCheck&>(form).EdPassword, QStringLiteral("Secret"));
        QTest::mouseClick(static_cast<TFormPasswordCheck&>(form).BtOk, Qt::LeftButton);
    });
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        // Matched by a part of the message, here one word, so the rest of the sentence may change
        // without breaking the test.
        dialogs.ExpectMessage(QStringLiteral("differ"), MessageButton::Ok);
        TypeNewPassword(form, QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("the usual"));
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        EXPECT_TRUE(prompt.isVisible()) << "the prompt waits for two equal texts";
        EXPECT_TRUE(prompt.EdPassword->text().isEmpty());
        // OK is pressed again without typing. The refusal above emptied the fields, so this counts
        // as two empty texts and leads to the question and then to the confirmation, in that
        // order.
        dialogs.ExpectMessage(QStringLiteral("Remove the password?"), MessageButton::Yes)
            .ExpectMessage(QStringLiteral("no password now"), MessageButton::Ok);
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
    });
    main.Action("BtSetPassword")->trigger();
    EXPECT_EQ(Db().GetPassword(), u"");

    // The file opens again without a password: only who opens it is asked.
    main.Action("BtSave")->trigger();
    // Copied before OpenDataBase runs, so that the path does not depend on the data base that is
    // being replaced.
    const auto path = Db().FileName();
    // Ann and Bob still exist, so the prompt comes up although the password is gone.
    AnswerLogInAsAdministrator(dialogs);
    main.OpenDataBase(path, false);
    EXPECT_TRUE(Db().IsOpen());
}

TEST_F(ToolCommands, ExtraFieldsAreRenamedAndNeedANameEach) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // Field 0 is the control: it must keep this name while field 1 is renamed, and again after the
    // cancelled change.
    const std::u16string before = Db().GetCustomFieldName(0);
    dialogs.ExpectModal(QStringLiteral("FormExtraFields"), [&](QDialog& form) {
        auto& fields = static_cast<TFormExtraFields&>(form);
        // The array counts from 0 but the default names count from 1, so index 1 shows number 2.
        EXPECT_EQ(fields.EdNames[1]->text(), QStringLiteral("Custom field #2"));
        fields.EdNames[1]->clear();
        // An empty name is refused with this message and the form stays open, so the same form can
        // be corrected and confirmed below.
        dialogs.ExpectMessage(QStringLiteral("needs a name"), MessageButton::Ok);
        QTest::mouseClick(fields.BtOk, Qt::LeftButton);
        EXPECT_TRUE(fields.isVisible());
        // The blanks at both ends, the semicolon and the quotes are there on purpose: trimming or
        // separating by one of these characters would change the name and fail the comparison
        // after the dialog.
        QTest::keyClicks(fields.EdNames[1], QStringLiteral(" Tax deductible; \"yes\" "));
        ExpectScreenshot(form, QStringLiteral("extra-fields.png"));
        QTest::mouseClick(fields.BtOk, Qt::LeftButton);
    });
    main.Action("BtExtraFields")->trigger();
    EXPECT_EQ(Db().GetCustomFieldName(1), u" Tax deductible; \"yes\" ") << "kept as typed";
    EXPECT_EQ(Db().GetCustomFieldName(0), before);

    // Confirmed as it opened, a name with its spaces is no change.
    dialogs.ExpectModal(QStringLiteral("FormExtraFields"), [](QDialog& form) {
        auto& fields = static_cast<TFormExtraFields&>(form);
        EXPECT_EQ(fields.EdNames[1]->text(), QStringLiteral(" Tax deductible; \"yes\" "));
        QTest::mouseClick(fields.BtOk, Qt::LeftButton);
    });
    // The form is run directly instead of through the menu action, because the return value of
    // Execute, which tells whether something changed, is what is checked.
    TFormExtraFields again(&main);
    EXPECT_FALSE(again.Execute(Db())) << "nothing changed";

    dialogs.ExpectModal(QStringLiteral("FormExtraFields"), [](QDialog& form) {
        auto& fields = static_cast<TFormExtraFields&>(form);
        // Typed into the filled field without clearing it, so the name differs from the stored one
        // when Cancel is clicked.
        QTest::keyClicks(fields.EdNames[0], QStringLiteral(" changed"));
        QTest::mouseClick(fields.BtCancel, Qt::LeftButton);
    });
    main.Action("BtExtraFields")->trigger();
    EXPECT_EQ(Db().GetCustomFieldName(0), before);
}

TEST_F(ToolCommands, UsersAreAddedRenamedGivenPasswordsAndRemovedKeepingTheirEntries) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // Queues an answer for the next text prompt. The text is captured by value because the handler
    // runs later than this call; selecting everything first makes the typed text replace a name
    // already shown, as when renaming.
    const auto answerText = [&](const QString& text) {
        dialogs.ExpectModal(QStringLiteral("FormTextInput"), [text](QDialog& form) {
            auto& input = static_cast<TFormTextInput&>(form);
            input.EdText->selectAll();
            QTest::keyClicks(input.EdText, text);
            QTest::mouseClick(input.BtOk, Qt::LeftButton);
        });
    };
    // Set inside the handler from the new list row and read after the window is closed, to check
    // Carla's password.
    std::uint64_t carl = 0;
    dialogs.ExpectModal(QStringLiteral("FormUsers"), [&](QDialog& form) {
        auto& users = static_cast<TFormUsers&>(form);
        // Administrator, Ann and Bob. A failing ASSERT here leaves only this handler, not the
        // test, so the checks after the trigger still run.
        ASSERT_EQ(users.LvUsers->count(), 3);
        EXPECT_EQ(users.LvUsers->item(0)->text(), QStringLiteral("Administrator"));
        EXPECT_FALSE(users.BtDelete->isEnabled()) << "the administrator stays";
        EXPECT_FALSE(users.BtRename->isEnabled());

        // The answer is queued first because the click on Add opens the text prompt and does not
        // return before it is closed.
        answerText(QStringLiteral("Carl"));
        QTest::mouseClick(users.BtAdd, Qt::LeftButton);
        ASSERT_EQ(users.LvUsers->count(), 4);
        EXPECT_EQ(users.LvUsers->currentItem()->text(), QStringLiteral("Carl"));
        // The row carries the user's id in its user data. The id stays the same through the
        // renaming below, so the password can be checked by it.
        carl = users.LvUsers->currentItem()->data(Qt::UserRole).toULongLong();

        answerText(QStringLiteral("Carla"));
        QTest::mouseClick(users.BtRename, Qt::LeftButton);
        EXPECT_EQ(users.LvUsers->currentItem()->text(), QStringLiteral("Carla"));

        dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& prompt) {
            // No hint is passed, so this also checks that the hint field is hidden for a user's
            // password.
            TypeNewPassword(prompt, QStringLiteral("carla's"), QStringLiteral("carla's"));
            QTest::mouseClick(static_cast<TFormPasswordCheck&>(prompt).BtOk, Qt::LeftButton);
        });
        QTest::mouseClick(users.BtPassword, Qt::LeftButton);

        // Moves the selection from Carla to Ann, which decides whom Delete acts on.
        users.SelectUser(ann);
        ExpectScreenshot(form, QStringLiteral("users.png"));
        // The count comes from the data: of the five transactions only Fuel belongs to Ann.
        dialogs.ExpectMessage(QStringLiteral("The 1 entries the user owns stay"), MessageButton::Yes);
        QTest::mouseClick(users.BtDelete, Qt::LeftButton);
        EXPECT_EQ(users.LvUsers->count(), 3);
        QTest::mouseClick(users.BtClose, Qt::LeftButton);
    });
    main.Action("BtUsers")->trigger();

    EXPECT_TRUE(Db().CheckPassword(carl, u"carla's"));
    EXPECT_EQ(Db().FindEntry(ann, tavix::kTableGeneral), nullptr);
    // The entry is not deleted with its owner but passes to 0, the administrator.
    EXPECT_EQ(Db().FindEntry(ids[1], tavix::kTableTransactions)->header.owner, 0u) << "Ann's entry stays";

    // Saved and opened again, the others still log in and see the entry.
    main.Action("BtSave")->trigger();
    TDataBase reopened;
    ASSERT_EQ(reopened.Open(Db().FileName()), DataBaseResult::Done);
    // With false the administrator is left out of the list, so of Administrator, Bob and Carla two
    // remain.
    std::vector<tavix::TUser> users;
    reopened.GetUsers(users, false);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].name, u"Bob");
    EXPECT_EQ(users[1].name, u"Carla");
    // Bob did not own the entry, yet finds it after logging in; for Ann's id, which no longer
    // exists, the log-in below is refused.
    EXPECT_TRUE(reopened.SetCurrentUser(bob));
    EXPECT_NE(reopened.FindEntry(ids[1], tavix::kTableTransactions), nullptr);
    EXPECT_FALSE(reopened.SetCurrentUser(ann));
}

// Two empty fields for a user's password remove it only when the administrator says so: a slip of
// the Enter key emptied it without a word.
TEST_F(ToolCommands, AUsersPasswordIsRemovedOnlyOnceConfirmed) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // Set directly, not through the dialog, so that the test starts with a password to lose.
    ASSERT_TRUE(SetUserPassword(Db(), bob, u"bob's"));
    // Queues the prompt left empty and the question that follows it, with the given answer. Called
    // once for No and once for Yes, each time before the Password button is clicked.
    const auto emptyFieldsConfirmed = [&](MessageButton answer) {
        dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
            // Both texts are empty strings, so no key is sent and the fields stay as they opened;
            // the hint takes its default of none.
            TypeNewPassword(form, {}, {});
            QTest::mouseClick(static_cast<TFormPasswordCheck&>(form).BtOk, Qt::LeftButton);
        });
        dialogs.ExpectMessage(QStringLiteral("Remove the password of \"Bob\"?"), answer);
    };
    dialogs.ExpectModal(QStringLiteral("FormUsers"), [&](QDialog& form) {
        auto& users = static_cast<TFormUsers&>(form);
        users.SelectUser(bob);
        emptyFieldsConfirmed(MessageButton::No);
        QTest::mouseClick(users.BtPassword, Qt::LeftButton);
        // An empty password is accepted for a user who has none, so this pair tells a kept
        // password from a removed one.
        EXPECT_FALSE(Db().CheckPassword(bob, u"")) << "No keeps his password";
        EXPECT_TRUE(Db().CheckPassword(bob, u"bob's"));

        emptyFieldsConfirmed(MessageButton::Yes);
        QTest::mouseClick(users.BtPassword, Qt::LeftButton);
        EXPECT_TRUE(Db().CheckPassword(bob, u""));

        // Without a password there is nothing to lose: nothing is asked.
        dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& prompt) {
            TypeNewPassword(prompt, {}, {});
            QTest::mouseClick(static_cast<TFormPasswordCheck&>(prompt).BtOk, Qt::LeftButton);
        });
        // Only the prompt is queued this time, no question. Bob's password was removed by the Yes
        // above, so the steps depend on their order.
        QTest::mouseClick(users.BtPassword, Qt::LeftButton);
        QTest::mouseClick(users.BtClose, Qt::LeftButton);
    });
    main.Action("BtUsers")->trigger();
    // Makes sure that the questions queued above were really asked; without it, a question that no
    // longer appears could go unnoticed.
    dialogs.VerifyAllAnswered();
}

// Enter on a user in the list renames him, as a double click does; the window's default button
// ("Close") had taken the key and shut the window. Escape still closes it.
TEST_F(ToolCommands, EnterOnAUserRenamesHimAndLeavesTheWindowOpen) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    dialogs.ExpectModal(QStringLiteral("FormUsers"), [&](QDialog& form) {
        auto& users = static_cast<TFormUsers&>(form);
        // Key presses and focus need the active window, and a window may become active a little
        // after it is shown, so the handler waits for it before it checks the focus.
        ASSERT_TRUE(QTest::qWaitFor([&form] { return QApplication::activeWindow() == &form; }));
        EXPECT_EQ(QApplication::focusWidget(), users.LvUsers);
        // On the administrator, who keeps his name, Enter does nothing.
        QTest::keyClick(users.LvUsers, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        // End goes to the last row. The list runs Administrator, Ann, Bob, so this picks Bob.
        QTest::keyClick(users.LvUsers, Qt::Key_End);
        ASSERT_EQ(users.LvUsers->currentItem()->text(), QStringLiteral("Bob"));
        dialogs.ExpectModal(QStringLiteral("FormTextInput"), [](QDialog& input) {
            ASSERT_TRUE(QTest::qWaitFor([&input] { return QApplication::activeWindow() == &input; }));
            auto& text = static_cast<TFormTextInput&>(input);
            EXPECT_EQ(text.EdText->text(), QStringLiteral("Bob"));
            text.EdText->selectAll();
            QTest::keyClicks(text.EdText, QStringLiteral("Robert"));
            QTest::keyClick(text.EdText, Qt::Key_Return);
        });
        // The Enter key of the number pad is a different key code from Return, which was used on
        // the administrator above; the list has to handle it as well.
        QTest::keyClick(users.LvUsers, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(users.LvUsers->currentItem()->text(), QStringLiteral("Robert"));
        // Escape is sent to the list, which has the focus, and must still reach the window and
        // close it.
        QTest::keyClick(users.LvUsers, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    main.Action("BtUsers")->trigger();
    dialogs.VerifyAllAnswered();
    std::vector<tavix::TUser> users;
    Db().GetUsers(users, false);
    ASSERT_EQ(users.size(), 2u);
    // The same id under a new name: renaming changes the user in place and does not replace him by
    // a new one.
    EXPECT_EQ(users[1].header.id, bob);
    EXPECT_EQ(users[1].name, u"Robert");
}

TEST_F(ToolCommands, ReconciliationMarksTheClearedEntriesAndIsUndoneInOneStep) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // Fills in the form except for OK. The balance is cleared first, so that a second call
    // replaces the earlier figure instead of adding digits to it.
    const auto choose = [&](TFormReconcile& form, const QString& balance) {
        form.CbAccount->setCurrentIndex(form.CbAccount->findText(QStringLiteral("Checking")));
        // QDate counts months from 1, so 3 is March here, the same month as the 2 in the fixture's
        // dates. The 15th lies after Kiosk on the 9th and before Later on the 20th.
        form.EdDate->setDate(QDate(kTestYear, 3, 15));
        form.EdStatementBalance->clear();
        QTest::keyClicks(form.EdStatementBalance, balance);
    };
    // A statement that does not agree is questioned; No keeps the dialog open.
    dialogs.ExpectModal(QStringLiteral("FormReconcile"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormReconcile&>(dialog);
        EXPECT_TRUE(form.LbDifference->text().isEmpty()) << "no statement balance typed yet";
        // OK without a statement balance brings this message and leaves the form open, so the test
        // can go on to fill it in.
        dialogs.ExpectMessage(QStringLiteral("Type the balance"), MessageButton::Ok);
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
        choose(form, QStringLiteral("119"));
        // The starting balance and the cleared entries up to the 15th: 100 - 10 - 20 + 50 = 120.
        // Kiosk is uncleared and Later is dated after the statement, so neither counts.
        EXPECT_TRUE(form.LbClearedBalance->text().contains(QStringLiteral("120")));
        // Statement minus cleared balance: 119 - 120 = -1.
        EXPECT_TRUE(form.LbDifference->text().contains(QStringLiteral("-1")));
        // Groceries, Fuel and Refund are the three entries that will be marked.
        EXPECT_TRUE(form.LbCount->text().endsWith(QStringLiteral(": 3")));
        dialogs.ExpectMessage(QStringLiteral("differs from the cleared balance"), MessageButton::No);
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        choose(form, QStringLiteral("120"));
        ExpectScreenshot(dialog, QStringLiteral("reconciliation.png"));
        // Now the statement agrees with the cleared balance, so no question is queued and the form
        // closes at once.
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
    });
    main.Action("BtMenuReconciliation")->trigger();
    // In the order of `ids`: the three counted entries become 2, Kiosk stays uncleared at 0, and
    // Later stays cleared at 1 because its date is past the statement.
    const std::uint8_t expected[] = {2, 2, 2, 0, 1};
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(StatusOf(ids[i]), expected[i]) << i;

    main.BtEditClick();
    EXPECT_EQ(main.BtUndo->text(), QStringLiteral("Undo reconciliation"));
    // A single undo must bring back all three entries, so the marking has to be stored as one undo
    // step.
    main.BtUndo->trigger();
    // Back to the statuses of the fixture: 0 for Kiosk at index 3, 1 for the others.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(StatusOf(ids[i]), i == 3 ? 0 : 1) << i;
    EXPECT_NE(main.BtUndo->text(), QStringLiteral("Undo reconciliation"));
}

// The statement date is typed as in the editors: figures in the order of the user's date pattern,
// the year taken from the date shown; the figures and the marking follow the typed day.
TEST_F(ToolCommands, ReconciliationTakesATypedStatementDate) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // Set before the dialog opens, which takes its date pattern from the settings.
    GetSettings()->FormatSettings.ShortDatePattern = u"dd.MM.yyyy";
    dialogs.ExpectModal(QStringLiteral("FormReconcile"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormReconcile&>(dialog);
        form.CbAccount->setCurrentIndex(form.CbAccount->findText(QStringLiteral("Checking")));
        form.EdDate->setFocus(Qt::TabFocusReason);
        // Day 5, month 3, no year. Leaving the field with Tab completes the date with the year
        // already shown.
        QTest::keyClicks(form.EdDate, QStringLiteral("5.3."));
        QTest::keyClick(form.EdDate, Qt::Key_Tab);
        EXPECT_EQ(form.EdDate->date(), QDate(kTestYear, 3, 5));
        EXPECT_EQ(form.EdDate->text(),
                  QLocale().toString(QDate(kTestYear, 3, 5), form.EdDate->displayFormat()));
        // Groceries and Fuel only: 100 - 10 - 20.
        EXPECT_TRUE(form.LbClearedBalance->text().contains(QStringLiteral("70")))
            << form.LbClearedBalance->text().toStdString();
        // Refund on the 8th now lies after the statement date, so two entries remain instead of
        // the three at the 15th.
        EXPECT_TRUE(form.LbCount->text().endsWith(QStringLiteral(": 2")))
            << form.LbCount->text().toStdString();
        form.EdStatementBalance->clear();
        // Equal to the cleared balance, so OK closes the form without a question.
        QTest::keyClicks(form.EdStatementBalance, QStringLiteral("70"));
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
    });
    main.Action("BtMenuReconciliation")->trigger();
    // Unlike in the test before, Refund at index 2 keeps its 1, since the typed date leaves it
    // out; Groceries and Fuel become 2.
    const std::uint8_t expected[] = {2, 2, 1, 0, 1};
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(StatusOf(ids[i]), expected[i]) << i;
}

// The statement date shows in the user's date pattern from the settings, as the lists write dates,
// not in the system's short form ("05.03.24" under de_DE), and is typed in that pattern's order.
TEST_F(ToolCommands, TheStatementDateShowsInTheUsersDatePattern) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    const QString year = QString::number(kTestYear);
    // A slash in the pattern stands for the separator from the settings, so "dd/MM/yy" with a dot
    // shows 05.03. and the year, while a hyphen is shown as it is: "d-MMM-yyyy" keeps its hyphens
    // although the separator is a slash. The row that types "27-3-5" spells out the year, so it
    // has to fit kTestYear.
    const struct {
        const char16_t* pattern;
        char16_t separator;
        const char* typed;
        QString shown;
    } cases[] = {
        {u"dd.MM.yyyy", u'.', "5.3.", "05.03." + year},
        {u"MM/dd/yyyy", u'/', "3/5", "03/05/" + year},
        {u"dd/MM/yy", u'.', "5.3", "05.03." + year.right(2)},
        {u"yyyy-MM-dd", u'-', "27-3-5", year + "-03-05"},
        {u"d-MMM-yyyy", u'/', "5.3", "5-" + QLocale().monthName(3, QLocale::ShortFormat) + "-" + year},
    };
    // The settings are changed while the window is open and a new dialog must follow them, so no
    // case may depend on the pattern of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.pattern).toStdString());
        GetSettings()->FormatSettings.ShortDatePattern = c.pattern;
        GetSettings()->FormatSettings.DateSeparator = c.separator;
        dialogs.ExpectModal(QStringLiteral("FormReconcile"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormReconcile&>(dialog);
            form.EdDate->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(form.EdDate, QString::fromLatin1(c.typed));
            QTest::keyClick(form.EdDate, Qt::Key_Tab);
            EXPECT_EQ(form.EdDate->date(), QDate(kTestYear, 3, 5));
            EXPECT_EQ(form.EdDate->text(), c.shown);
            // Cancel leaves the transactions unmarked, so the cases do not affect each other.
            QTest::mouseClick(form.BtCancel, Qt::LeftButton);
        });
        main.Action("BtMenuReconciliation")->trigger();
        dialogs.VerifyAllAnswered();
    }
}

TEST_F(ToolCommands, ExportWritesTheRegistersTransactionsThatTheQifReaderReadsBack) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // Given without an extension. The form adds the one of the chosen format, and the file is read
    // back below as out.qif.
    const QString file = PathToQString(folder / "out");
    dialogs.ExpectModal(QStringLiteral("FormExport"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormExport&>(dialog);
        // Shows that the form received the transactions of the register; the exact number is not
        // checked here.
        EXPECT_FALSE(form.LbCount->text().endsWith(QStringLiteral(": 0")));
        form.CbFormat->setCurrentIndex(0);
        form.CbEncoding->setCurrentIndex(1); // UTF-16 LE
        ExpectScreenshot(dialog, QStringLiteral("export.png"));
        // The file choice and the success message both come up during the click on OK, so both are
        // queued before it, in this order.
        dialogs.ExpectSaveFile(file).ExpectMessage(QStringLiteral("transactions written to"),
                                                   MessageButton::Ok);
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
    });
    main.Action("BtExport")->trigger();

    ExportUtils::QifContent content;
    // Left at its defaults: the reader is not told that the file is UTF-16.
    ExportUtils::StatementOptions options;
    ASSERT_EQ(ExportUtils::ParseQifFile(folder / "out.qif", options, content),
              ExportUtils::StatementResult::Ok);
    // Keyed by the name of the transaction, which works because the fixture's descriptions all
    // differ.
    std::map<std::u16string, double> amounts;
    for (const auto& record : content.records)
        if (record.StatementAccount == u"Checking") amounts[record.Name] = record.Amount;
    // Expenses come back negative and incomes positive: 10 out is -10 and 50 in is 50.
    const std::map<std::u16string, double> before{
        {u"Groceries", -10}, {u"Fuel", -20}, {u"Refund", 50}, {u"Kiosk", -5}};
    // Looking up a missing name creates it with 0. No expected amount is 0, so a transaction that
    // was not exported fails the comparison.
    for (const auto& [name, amount] : before)
        EXPECT_EQ(amounts[name], amount) << std::string(name.begin(), name.end());
    // The fallback of 0 differs from the chosen index 1, so a setting that was not written would
    // be noticed.
    EXPECT_EQ(GetSettings()->ReadInteger("FormExport", "Encoding", 0), 1) << "the choice is kept";
}

// The file the Export command writes from the register, as CSV (format 1) or text (2), in the
// encoding of the given index, with the messages it answers.
std::string ExportedBytes(TFormMain& main, TTestResponder& dialogs, const std::filesystem::path& path,
                          int format, int encoding, std::function<void()> expectBeforeSave = {}) {
    // The name the form will write to, with the extension it adds itself. It is built on a copy,
    // because concat changes the path it is called on.
    const auto written = std::filesystem::path(path).concat(format == 1 ? ".csv" : ".txt");
    // Removes the result of an earlier call, so that the bytes returned come from this export. If
    // nothing is written the file is missing and the result is an empty string.
    std::filesystem::remove(written);
    dialogs.ExpectModal(QStringLiteral("FormExport"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormExport&>(dialog);
        form.CbFormat->setCurrentIndex(format);
        form.CbEncoding->setCurrentIndex(encoding);
        // A caller that passes expectBeforeSave takes over the whole list of answers, the file
        // choice and success message included; they are not queued here as well.
        if (expectBeforeSave) {
            expectBeforeSave();
        } else {
            dialogs.ExpectSaveFile(PathToQString(path))
                .ExpectMessage(QStringLiteral("transactions written to"), MessageButton::Ok);
        }
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
        // After a cancelled export the form is still open and would keep the trigger below from
        // returning, so it is closed here. After a successful one it has already gone.
        if (form.isVisible()) form.reject();
    });
    main.Action("BtExport")->trigger();
    dialogs.VerifyAllAnswered();
    std::ifstream file(written, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A plain user's export holds what his register shows: the tag another user hides from him is
// left out. The CSV separator follows the decimal mark, so that no amount falls into two cells.
TEST_F(ToolCommands, CsvExportShowsOnlyWhatTheUserSeesAndSeparatesByTheDecimalMark) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // Cy's tags on the groceries: one he shares, one he hides from the others.
    Db().BeginUndoStep(tavix::kUndoAdd);
    // A third user as owner, so that the private tag belongs neither to the administrator nor to
    // Bob, the two who export.
    auto cy = std::make_unique<tavix::TUser>();
    cy->name = u"Cy";
    const std::uint64_t owner = Db().AddEntry(cy, tavix::NewEntryId());
    std::vector<std::uint64_t> tags;
    for (const char16_t* name : {u"Shared", u"Private"}) {
        const std::uint8_t hidden = name == std::u16string(u"Private") ? 1 : 0;
        tags.push_back(AddCategoryBelow(Db(), tavix::kRootTags, name, {.hidden = hidden, .owner = owner}));
    }
    Change(ids[0], [&](tavix::TTransaction& t) { t.tags = tags; });
    // In the user column 0 stands for the administrator and any other value for Bob, whose real id
    // is known only at run time. The administrator's tag cell is in quotes because the list
    // "Shared, Private" holds the separator itself; Bob's single tag needs none.
    const struct {
        const char* name;
        char16_t decimal;
        std::uint64_t user;
        const char* header;
        const char* groceries; // the cells from the tags to the amount
        bool privateTag;
    } cases[] = {
        {"administrator, decimal point", u'.', 0, "Date,Account,", "\"Shared, Private\",-10.00,", true},
        {"plain user, decimal point", u'.', 1, "Date,Account,", ",Shared,-10.00,", false},
        {"plain user, decimal comma", u',', 1, "Date;Account;", ";Shared;-10,00;", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetSettings()->FormatSettings.DecimalSeparator = c.decimal;
        // The thousands mark is set to the other character, so the two marks differ in every case.
        GetSettings()->FormatSettings.ThousandSeparator = c.decimal == u',' ? u'.' : u',';
        // Switched under the open window, so the same export command runs with the rights of
        // another user.
        Db().SetCurrentUser(c.user == 0 ? 0 : bob);
        const std::string bytes = ExportedBytes(main, dialogs, folder / "out", 1, 0);
        EXPECT_NE(bytes.find(c.header), std::string::npos) << bytes;
        EXPECT_NE(bytes.find(c.groceries), std::string::npos) << bytes;
        // Searched in the whole file and not just in the groceries line, so the hidden tag may not
        // show up in another place either.
        EXPECT_EQ(bytes.find("Private") != std::string::npos, c.privateTag) << bytes;
    }
    Db().SetCurrentUser(0);
}

// Texts the system code page cannot hold are counted before anything is written, and UTF-8 is
// offered instead; Cancel writes nothing.
TEST_F(ToolCommands, ExportSaysWhatTheCodePageWouldChangeAndOffersUtf8) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // Of the letters in the name, the code page holds only the accented o; the L with a stroke,
    // the z with an accent and the Chinese character are missing from it. Three characters, but
    // one text, so the message speaks of 1.
    Change(ids[3], [](tavix::TTransaction& t) { t.description = u"Kiosk \u0141\u00F3d\u017A \u4E2D"; });
    const auto path = PathToQString(folder / "out");
    const struct {
        const char* name;
        MessageButton answer;
        bool written;
        // In UTF-8 all characters survive. In the code page the two Polish letters fall back to L
        // and z, and the Chinese character, which has no near relative, becomes a question mark.
        // The literals are split before the d because it would otherwise be read as part of the
        // hex number.
        std::string kiosk; // as the file holds it
    } cases[] = {
        {"UTF-8 instead", MessageButton::Yes, true,
         "Kiosk \xC5\x81\xC3\xB3"
         "d\xC5\xBA \xE4\xB8\xAD"},
        {"the code page all the same", MessageButton::No, true,
         "Kiosk L\xF3"
         "dz ?"},
        {"nothing written", MessageButton::Cancel, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Encoding index 3 is the code page. The answers are queued through the callback because
        // the question about lost characters comes before the file choice.
        const std::string bytes = ExportedBytes(main, dialogs, folder / "out", 1, 3, [&] {
            dialogs.ExpectMessage(QStringLiteral("1 texts hold characters that the code page windows-1252 "
                                                 "cannot hold"),
                                  c.answer);
            // After Cancel no file is asked for, so nothing more is queued and ExportedBytes
            // closes the form that is still open.
            if (c.written)
                dialogs.ExpectSaveFile(path).ExpectMessage(QStringLiteral("transactions written to"),
                                                           MessageButton::Ok);
        });
        EXPECT_EQ(!bytes.empty(), c.written);
        if (c.written) {
            EXPECT_NE(bytes.find(c.kiosk), std::string::npos) << bytes;
        }
        // The three bytes are the UTF-8 byte order mark. They show that Yes really changed the
        // encoding, while No writes the code page without a mark.
        EXPECT_EQ(bytes.starts_with("\xEF\xBB\xBF"), c.answer == MessageButton::Yes);
    }
}

// With nothing in the register there is nothing to export: OK stays off.
TEST_F(ToolCommands, ExportIsOffForAnEmptyRegister) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // The second round, with entries, shows that OK is off because of the empty list and not for
    // another reason.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty);
        dialogs.ExpectModal(QStringLiteral("FormExport"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormExport&>(dialog);
            EXPECT_EQ(form.BtOk->isEnabled(), !empty);
            EXPECT_EQ(form.LbCount->text().endsWith(QStringLiteral(": 0")), empty);
            QTest::mouseClick(form.BtCancel, Qt::LeftButton);
        });
        // The form is run directly, since this is the way to hand it a list of one's own choice.
        TFormExport form(&main);
        // Hides the fixture's member of the same name within the loop; the member is reached
        // through `this`.
        const std::vector<std::uint64_t> ids = empty ? std::vector<std::uint64_t>{} : this->ids;
        EXPECT_FALSE(form.Execute(Db(), ids, {}));
        dialogs.VerifyAllAnswered();
    }
}

// A write that fails half-way (a full disk) says so and leaves the export made before as it was,
// with no cut-off file under its name and no temporary file beside it; the dialog stays open.
TEST_F(ToolCommands, AFailedExportKeepsTheFileItWasToReplace) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    // A first export that succeeds gives the file that must survive. The fault is set up only
    // after it.
    const std::string before = ExportedBytes(main, dialogs, folder / "out", 1, 0);
    ASSERT_NE(before.find("Groceries"), std::string::npos) << before;
    // Makes the next export differ from the first. Without this change a replaced file would look
    // the same as a kept one, and the comparison at the end would prove nothing.
    Change(ids[0], [](tavix::TTransaction& t) { t.description = u"Market"; });

    // The hook makes the write step fail and lets the other steps pass. The call hands back the
    // hook that was set before.
    const tavix::TFileFaultHook earlier =
        tavix::SetFileFaultHook([](tavix::TFileStep step) { return step == tavix::TFileStep::Write; });
    dialogs.ExpectModal(QStringLiteral("FormExport"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormExport&>(dialog);
        form.CbFormat->setCurrentIndex(1);
        dialogs.ExpectSaveFile(PathToQString(folder / "out"))
            .ExpectMessage(QStringLiteral("Can't open file"), MessageButton::Ok);
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        // The failed export leaves the form open, so it has to be closed here for the trigger to
        // return.
        form.reject();
    });
    main.Action("BtExport")->trigger();
    // Put back before the checks, so that later file writes are not hit by the fault.
    tavix::SetFileFaultHook(earlier);
    dialogs.VerifyAllAnswered();
    std::ifstream file(folder / "out.csv", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), before);
    // The export writes beside the target before it replaces it; this is the name that must be
    // cleaned up after a failure.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv.tmp"));
}

TEST_F(ToolCommands, PrintPrintsTheActiveListAndIsOffWithoutOne) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    ASSERT_EQ(main.ActivePanel(), 1);
    EXPECT_TRUE(main.Action("BtPrint")->isEnabled());
    const QString pdf = PathToQString(folder / "list.pdf");
    // Printing goes to a PDF file, so the test needs no printer and can look at the result. The
    // format is set once and holds for the panels below, which change just the file name.
    main.Printer().setOutputFormat(QPrinter::PdfFormat);
    main.Printer().setOutputFileName(pdf);
    // Answers the print dialog that the command opens, with true for going ahead.
    dialogs.ExpectPrintDialog(true);
    main.Action("BtPrint")->trigger();
    // A size above 1000 bytes is a rough sign that a page was written; the content is not
    // compared.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_TRUE(main.Printer().docName().endsWith(QStringLiteral("Transactions")));

    main.Action("BtCalendar")->trigger();
    EXPECT_FALSE(main.Action("BtPrint")->isEnabled()) << "the calendar shows no list";
    main.Action("BtScheduler")->trigger();
    EXPECT_TRUE(main.Action("BtPrint")->isEnabled());

    // The Budget, Loans and Events panels print their lists too.
    for (const char* panel : {"BtTargets", "BtLoans", "BtEvents"}) {
        SCOPED_TRACE(panel);
        main.Action(panel)->trigger();
        ASSERT_TRUE(main.Action("BtPrint")->isEnabled());
        const QString file = PathToQString(folder / (std::string(panel) + ".pdf"));
        // A file of its own for each panel, so that the size check cannot pass on the output of
        // the panel before.
        main.Printer().setOutputFileName(file);
        dialogs.ExpectPrintDialog(true);
        main.Action("BtPrint")->trigger();
        EXPECT_EQ(dialogs.Unanswered(), 0u);
        EXPECT_GT(QFileInfo(file).size(), 1000);
        // The title of the print job ends in the caption of the panel's own action, so it shows
        // which list was printed.
        EXPECT_TRUE(main.Printer().docName().endsWith(main.Action(panel)->text()));
    }
}

// One pass through the whole cycle: set up the copy, switch on the automatic run, change one side
// and close, change the other side and open. Garden travels to the copy and Pond comes back from
// it.
TEST_F(ToolCommands, SynchronizationIsSetUpRunsAtOnceAndByItselfOnOpenAndClose) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    const std::string id = SyncKey();
    const auto copy = StickCopy();

    ExpectSynchronizationForm(dialogs, [&](TFormSynchronization& form) {
        EXPECT_FALSE(form.CbAutomatic->isEnabled()) << "nothing to synchronise with yet";
        // The open file itself is no other copy.
        QTest::keyClicks(form.EdOtherCopy, PathToQString(Db().FileName()));
        dialogs.ExpectMessage(QStringLiteral("another file"), MessageButton::Ok);
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        // The browse button opens a save dialog, since the copy need not exist yet. The chosen
        // path replaces the refused one typed above.
        dialogs.ExpectSaveFile(PathToQString(copy));
        QTest::mouseClick(form.BtBrowse, Qt::LeftButton);
        EXPECT_EQ(form.EdOtherCopy->text(), PathToQString(copy));
        EXPECT_FALSE(form.CbAutomatic->isChecked());
        ExpectScreenshot(form, QStringLiteral("synchronization.png"));
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
    });
    main.Action("BtSynchronize")->trigger();
    EXPECT_EQ(Ini("Synchronization", id), copy.string());
    // Three settings belong to a data base, under its id: the path of the copy, and with the
    // endings _enabled and _auto whether it is used and whether it runs by itself.
    EXPECT_EQ(Ini("Synchronization", id + "_enabled"), "1");
    EXPECT_TRUE(std::filesystem::exists(copy)) << "the first synchronisation writes the copy";
    EXPECT_FALSE(main.Action("BtAutoSync")->isChecked());

    // A copy is already named, so the command just switches the setting on; no form is queued.
    main.Action("BtAutoSync")->trigger();
    EXPECT_TRUE(main.Action("BtAutoSync")->isChecked());
    EXPECT_EQ(Ini("Synchronization", id + "_auto"), "1");

    Db().BeginUndoStep(tavix::kUndoAdd);
    // Added but not saved, so it can get into the copy only if closing takes care of it.
    const std::uint64_t garden = AddCategoryBelow(Db(), tavix::kRootExpense, u"Garden");
    // Asks the window whether it may close, which is the point where the changes are written and
    // synchronised. The window itself goes on living until it is reset below.
    ASSERT_TRUE(main.FormCloseQuery());
    TDataBase other;
    ASSERT_EQ(other.Open(copy), DataBaseResult::Done);
    EXPECT_NE(other.FindEntry(garden, tavix::kTableGeneral), nullptr) << "closing synchronised";

    // What the other copy got meanwhile comes in when the data base is opened again.
    other.SetCurrentUser(0);
    other.BeginUndoStep(tavix::kUndoAdd);
    const std::uint64_t pondId = AddCategoryBelow(other, tavix::kRootExpense, u"Pond");
    ASSERT_EQ(other.Save(true), DataBaseResult::Done);
    // The copy is saved and closed before the window opens again, so that Pond is in the file when
    // the synchronisation reads it.
    ASSERT_EQ(other.Close(true), DataBaseResult::Done);
    // Destroys the window, so `main` must not be used from here on; the test goes on through Db().
    window.reset();
    AnswerLogInAsAdministrator(dialogs);
    // Opens the existing file by its path. StartWithFixture would build the data base anew and
    // lose the settings made for it.
    Start({PathToQString(folder / "Home.lgd")});
    ASSERT_TRUE(Db().IsOpen());
    EXPECT_NE(Db().FindEntry(pondId, tavix::kTableGeneral), nullptr) << "opening synchronised";
}

// The automatic synchronisation command on a data base with no other copy yet asks for the copy
// first: the box it comes to tick can act only once a copy is named, so it shows unticked until then
// and keeps what the user chose while the name is typed, cleared and typed again.
TEST_F(ToolCommands, AutomaticSynchronizationTicksItsBoxOnlyWithAnotherCopyNamed) {
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = StartWithFixture(dialogs);
    const std::string id = SyncKey();
    const auto copy = StickCopy();

    ExpectSynchronizationForm(dialogs, [&](TFormSynchronization& form) {
        QCheckBox& box = *form.CbAutomatic;
        // Each row does one thing and gives the state the box must have after it. The rows work on
        // the same form and build on each other: the box is off while no copy is named, and comes
        // back ticked or not as the user last left it.
        const struct {
            const char* step;
            std::function<void()> act;
            bool enabled, checked;
        } steps[] = {
            {"nothing named yet", [] {}, false, false},
            {"a copy named", [&] { QTest::keyClicks(form.EdOtherCopy, PathToQString(copy)); }, true, true},
            {"the name cleared", [&] { form.EdOtherCopy->clear(); }, false, false},
            {"named again", [&] { form.EdOtherCopy->setText(PathToQString(copy)); }, true, true},
            {"the user unticks it", [&] { QTest::mouseClick(&box, Qt::LeftButton); }, true, false},
            {"cleared and named again",
             [&] {
                 form.EdOtherCopy->clear();
                 form.EdOtherCopy->setText(PathToQString(copy));
             },
             true, false},
            {"the user ticks it", [&] { QTest::mouseClick(&box, Qt::LeftButton); }, true, true},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.step);
            // Runs before the two checks; the first row does nothing, so that the state on opening
            // is checked in the same way.
            step.act();
            EXPECT_EQ(box.isEnabled(), step.enabled);
            EXPECT_EQ(box.isChecked(), step.checked);
        }
        QTest::mouseClick(form.BtOk, Qt::LeftButton);
    });
    // Here the command opens the form, as no copy is named yet, and the box is meant to be ticked.
    // Opened by the Synchronize command in the test before, it stayed unticked.
    main.Action("BtAutoSync")->trigger();
    EXPECT_EQ(Ini("Synchronization", id), copy.string());
    // The last row leaves the box ticked, so OK stores the automatic run together with the path.
    EXPECT_EQ(Ini("Synchronization", id + "_auto"), "1");
    EXPECT_TRUE(std::filesystem::exists(copy)) << "the first synchronisation writes the copy";
}

} // namespace

// Opening, saving, Save as, auto-save, the close query, the recent list, the password prompt and
// merging from the main window.

#include "AppTestSupport.h"
#include "Basicutils.h"
#include "Budget.h"
#include "Loan.h"

#include "MainCommands.h"
#include "NewEntries.h"
#include "PanelHost.h"
#include "PlainUserBase.h"
#include "RuntimeMenus.h"
#include "StoredCopies.h"
#include "TreeRows.h"
#include "UnitAccountsFrame.h"
#include "UnitPasswordCheck.h"
#include "UnitSynchronization.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"

#include "Utils.h"
#include <QStatusBar>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using tavix::kTableGeneral;

class MainWindowFiles : public AppTest {
protected:
    // The main window on a new data base holding entries closed to a plain user in every way.
    TFormMain& StartWithPlainUserBase(tavix::testing::TPlainUserBase& base) {
        const auto path = MakeDataBase(folder / "Home.lgd");
        TFormMain& main = Start({PathToQString(path)});
        Db().BeginUndoStep(tavix::kUndoAdd);
        base = tavix::testing::AddPlainUserBase(Db(), Db().defaultCurrency, tavix::MakeDate(TestToday()));
        return main;
    }

    // A copy of a new data base whose prefix names another format version.
    std::filesystem::path FileOfVersion(const std::string& name, std::int32_t version) {
        const auto path = MakeDataBase(folder / name);
        std::string bytes = ReadBytes(path);
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>((version >> (8 * i)) & 0xFF);
        WriteBytes(path, bytes);
        return path;
    }

    // Sync now of the open data base set up with `copy` on a stick, and run once to make it.
    void SyncWithStick(TFormMain& main, const std::filesystem::path& copy) {
        const std::string id = std::to_string(Db().dataBaseHeader.dataBaseId);
        std::filesystem::create_directories(copy.parent_path());
        SetIni("Synchronization", id + "_enabled", "1");
        SetIni("Synchronization", id, copy.string());
        main.Action("BtSyncNow")->trigger();
        ASSERT_TRUE(std::filesystem::exists(copy));
    }

    // A change the user could undo: a new category, in an undo step of kind "add".
    std::uint64_t AddCategory(const std::u16string& name) {
        Db().BeginUndoStep(tavix::kUndoAdd);
        return AddCategoryBelow(Db(), tavix::kRootExpense, name);
    }

    static bool FileHasCategory(const std::filesystem::path& path, std::uint64_t id) {
        TDataBase other;
        return other.Open(path) == DataBaseResult::Done && other.FindEntry(id, kTableGeneral) != nullptr;
    }

    QString ClosedCaption() const { return QStringLiteral("Verodavo ") + ToQString(GetVersionText(false)); }
};

// A file that does not open is reported with its path; the data base that was open stays open,
// unsaved changes and all, and the refused file is not copied among the backups.
TEST_F(MainWindowFiles, FailedOpensShowTheirMessageAndPathAndKeepTheOpenDataBase) {
    const struct {
        const char* name;
        std::filesystem::path path;
        QString message;
    } cases[] = {
        {"missing", folder / "missing.lgd", QStringLiteral("Can't open file")},
        {"not a data base", DataFolder() / "notes.lgd",
         QStringLiteral("This is not a valid Verodavo data base file.")},
        {"newer", FileOfVersion("newer.lgd", 441),
         QStringLiteral("Unknown data base version. Update software to latest version to open this file.")},
        {"too old", FileOfVersion("old.lgd", 279),
         QStringLiteral("Data base version too old. Update impossible.")},
    };
    WriteBytes(DataFolder() / "notes.lgd", std::string(2048, 'x'));
    const auto home = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(home)});
    const QString caption = Caption();
    const std::uint64_t unsaved = AddCategory(u"Unsaved");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.ExpectMessage(c.message + QStringLiteral("\n") + PathToQString(c.path), MessageButton::Ok);
        main.OpenDataBase(c.path, false);
        ASSERT_EQ(dialogs.Asked().back().messageKind, MessageKind::Error);
        EXPECT_TRUE(Db().IsOpen());
        EXPECT_EQ(Db().FileName(), home);
        EXPECT_NE(Db().FindEntry(unsaved, kTableGeneral), nullptr);
        EXPECT_EQ(Caption(), caption);
        EXPECT_TRUE(main.Action("BtSave")->isEnabled());
        EXPECT_TRUE(main.AutoSaveTimer->isActive());
    }
    std::error_code error;
    for (const auto& backup : std::filesystem::directory_iterator(DataFolder() / "Backup", error)) {
        SCOPED_TRACE(backup.path().string());
        for (const auto& c : cases)
            EXPECT_FALSE(backup.path().filename().string().ends_with(c.path.filename().string()));
    }
    // The user's last choice is not replaced by a file that never opened.
    EXPECT_EQ(Ini("Main", "LastOpened_0"), home.string());
}

TEST_F(MainWindowFiles, FailedOpenWithNothingOpenLeavesNothingOpen) {
    TTestResponder dialogs(FailTheTest());
    const auto missing = folder / "missing.lgd";
    dialogs.ExpectMessage(QStringLiteral("Can't open file"), MessageButton::Ok);
    TFormMain& main = Start({PathToQString(missing)});
    dialogs.ExpectMessage(QStringLiteral("Can't open file\n") + PathToQString(missing), MessageButton::Ok);
    main.OpenDataBase(missing, false);
    EXPECT_FALSE(Db().IsOpen());
    EXPECT_EQ(Caption(), ClosedCaption());
    EXPECT_EQ(main.ActivePanel(), -1);
    EXPECT_FALSE(main.Action("BtSave")->isEnabled());
    EXPECT_FALSE(main.Action("BtTransactions")->isEnabled());
    EXPECT_FALSE(main.AutoSaveTimer->isActive());
}

TEST_F(MainWindowFiles, UpgradedFileIsReportedWithItsBackupAndOpens) {
    const auto path = FileOfVersion("Older.lgd", 430);
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("The database is updated to newest version."), MessageButton::Ok);
    Start({PathToQString(path)});

    EXPECT_TRUE(dialogs.Asked().front().text.endsWith(PathToQString(path) + QStringLiteral(".backup")));
    EXPECT_TRUE(Db().IsOpen());
    EXPECT_TRUE(std::filesystem::exists(folder / "Older.lgd.backup"));
}

TEST_F(MainWindowFiles, SuccessfulOpenIsRememberedAndBackedUp) {
    const auto inData = MakeDataBase(DataFolder() / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(inData)});

    EXPECT_EQ(Ini("Main", "LastOpened"), "../Home.lgd");
    EXPECT_EQ(Ini("Main", "LastOpened_0"), inData.string());
    EXPECT_TRUE(Caption().contains(PathToQString(inData)));
    EXPECT_TRUE(std::filesystem::exists(DataFolder() / "Backup" / "2027_03_15_Home.lgd"));
    EXPECT_TRUE(main.AutoSaveTimer->isActive());
    EXPECT_EQ(main.AutoSaveTimer->interval(), 900000);
    EXPECT_TRUE(main.Action("BtSave")->isEnabled());
    EXPECT_TRUE(main.Action("BtExport")->isEnabled());
}

TEST_F(MainWindowFiles, RecentListOffersTheLastFilesAndCanBeCleared) {
    const auto first = MakeDataBase(folder / "First.lgd");
    const auto second = MakeDataBase(folder / "Second.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(first)});
    dialogs.ExpectOpenFile(PathToQString(second));
    main.Action("BtOpenBase")->trigger();
    EXPECT_EQ(Db().FileName(), second);

    QAction* latest = FindMenuItemByName(*main.BtReopenMenu, QStringLiteral("OpenLast_0"));
    QAction* earlier = FindMenuItemByName(*main.BtReopenMenu, QStringLiteral("OpenLast_1"));
    ASSERT_NE(latest, nullptr);
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(latest->text(), PathToQString(second));
    earlier->trigger();
    EXPECT_EQ(Db().FileName(), first);
    EXPECT_EQ(FindMenuItemByName(*main.BtReopenMenu, QStringLiteral("OpenLast_0"))->text(),
              PathToQString(first));

    FindMenuItemByName(*main.BtReopenMenu, QStringLiteral("ClearLastOpened"))->trigger();
    QAction* none = FindMenuItemByName(*main.BtReopenMenu, QStringLiteral("OpenNone"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), QStringLiteral("<none>"));
    EXPECT_FALSE(none->isEnabled());
    EXPECT_EQ(Ini("Main", "LastOpened_0"), "");
}

TEST_F(MainWindowFiles, SaveWritesTheChangesAndAutoSaveDoesSoOnItsTimer) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});

    const std::uint64_t saved = AddCategory(u"Garden");
    main.Action("BtSave")->trigger();
    EXPECT_TRUE(FileHasCategory(path, saved));
    EXPECT_EQ(Caption(), QStringLiteral("%1 - %2 - Administrator").arg(ClosedCaption(), PathToQString(path)));

    const std::uint64_t autoSaved = AddCategory(u"Pets");
    EXPECT_FALSE(FileHasCategory(path, autoSaved));
    main.AutoSaveTimer->setInterval(1);
    QTRY_VERIFY(FileHasCategory(path, autoSaved));
}

// Due occurrences of a schedule are entered when the file opens. That changes the data base, so
// it is saved by the usual rules (Save, auto-save, closing the window), never by the opening
// itself: a file only looked at stays as it was until one of them comes.
TEST_F(MainWindowFiles, DueSchedulesEnteredOnOpenAreSavedByTheUsualRulesNotByTheOpen) {
    enum class Then { Save, AutoSave, Close };
    const struct {
        const char* name;
        Then then;
    } cases[] = {{"Save", Then::Save}, {"auto-save", Then::AutoSave}, {"closing", Then::Close}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = MakeDataBase(folder / (std::string(c.name) + ".lgd"));
        {
            // Written a month ago, when nothing of the schedule was due yet.
            const DayCount monthAgo = TestToday() - 30;
            SetTodayFunction([monthAgo] { return monthAgo; });
            tavix::SetFixedToday(tavix::MakeDate(monthAgo));
            TDataBase db;
            ASSERT_EQ(db.Open(path), DataBaseResult::Done);
            db.SetCurrentUser(0);
            db.BeginUndoStep(tavix::kUndoAdd);
            tavix::TScheduledTransaction weekly;
            weekly.sourceAccount = AddAccountIn(db, u"Cash", 0);
            weekly.amountOut = 10;
            weekly.recurrence.kind = tavix::TRecurrence::kEveryNDays;
            weekly.recurrence.number = 7;
            weekly.recurrence.startDate = tavix::MakeDate(monthAgo + 1);
            ASSERT_NE(db.AddScheduledTransaction(weekly), 0u);
            ASSERT_EQ(db.Save(true), DataBaseResult::Done);
            (void)db.Close(true);
            SetTodayFunction([] { return TestToday(); });
            tavix::SetFixedToday(tavix::MakeDate(TestToday()));
        }
        const std::string before = ReadBytes(path);
        TTestResponder dialogs(FailTheTest());
        TFormMain& main = Start({PathToQString(path)});
        std::vector<tavix::TTransaction> entered;
        Db().GetTransactions(entered, false);
        EXPECT_EQ(entered.size(), 5u) << "the due days were entered";
        QTest::qWait(50);
        EXPECT_EQ(ReadBytes(path), before) << "opening wrote the file";
        switch (c.then) {
        case Then::Save:
            main.Action("BtSave")->trigger();
            break;
        case Then::AutoSave:
            main.AutoSaveTimer->setInterval(1);
            QTRY_VERIFY(ReadBytes(path) != before);
            break;
        case Then::Close:
            EXPECT_TRUE(main.close());
            break;
        }
        EXPECT_NE(ReadBytes(path), before) << "the entered days were saved";
        window.reset();
    }
}

TEST_F(MainWindowFiles, SaveFailureIsShownWithThePathAndKeepsTheDataBaseOpen) {
    const auto path = MakeDataBase(folder / "gone" / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    main.show();
    AddCategory(u"Garden");
    std::filesystem::remove_all(folder / "gone");

    dialogs.ExpectMessage(QStringLiteral("Failed to save file.\nCan't open file\n") + PathToQString(path),
                          MessageButton::Ok);
    main.Action("BtSave")->trigger();
    // The system's reason follows, in its own words.
    const QString gone = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(dialogs.Asked().back().text,
              QStringLiteral("Failed to save file.\nCan't open file\n") + PathToQString(path) + "\n" + gone);
    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().GetUndoKind(), tavix::kUndoAdd);

    dialogs.ExpectMessage(QStringLiteral("Failed to save file.\nCan't open file\n") + PathToQString(path),
                          MessageButton::Ok);
    main.AutoSaveTimerTimer();
    EXPECT_TRUE(Db().IsOpen());

    // Closing asks whether to lose the changes; No keeps the window and the data base.
    dialogs.ExpectMessage(QStringLiteral("Close anyway"), MessageButton::No);
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(dialogs.Asked().back().text.endsWith(PathToQString(path) + "\n" + gone));
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(dialogs.Asked().back().defaultButton, MessageButton::No);

    // Opening another file asks the same; No leaves everything as it was, with no backup made.
    const auto other = MakeDataBase(folder / "Other.lgd");
    dialogs.ExpectMessage(QStringLiteral("Close anyway"), MessageButton::No);
    main.OpenDataBase(other, false);
    EXPECT_EQ(Db().FileName(), path);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "Backup" / "2027_03_15_Other.lgd"));

    dialogs.ExpectMessage(QStringLiteral("Close anyway"), MessageButton::Yes);
    EXPECT_TRUE(main.close());
}

// A member of the household saves the owner's shared file: the save succeeds and keeps the
// group, but the file belongs to the member now, and the window says so with the path.
TEST_F(MainWindowFiles, ASaveThatCouldNotKeepTheOwnerWarnsWithThePath) {
    if (::geteuid() != 0) GTEST_SKIP() << "saving as another user takes root";
    constexpr uid_t kOwner = 4301;
    constexpr gid_t kHousehold = 4302;
    constexpr uid_t kMember = 4303;
    const auto path = MakeDataBase(folder / "Shared" / "Home.lgd");
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0777));
    std::filesystem::permissions(folder / "Shared", std::filesystem::perms(0777));
    ASSERT_EQ(::chown(path.c_str(), kOwner, kHousehold), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    AddCategory(u"Garden");

    // The member's program, for the time of the save.
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
    ASSERT_EQ(::getgroups(static_cast<int>(groups.size()), groups.data()), static_cast<int>(groups.size()));
    const gid_t household[] = {kHousehold};
    const bool becameMember =
        ::setgroups(1, household) == 0 && ::setegid(kMember) == 0 && ::seteuid(kMember) == 0;
    if (becameMember) {
        dialogs.ExpectMessage(QStringLiteral("could not keep its owner"), MessageButton::Ok);
        main.Action("BtSave")->trigger();
    }
    const bool restored =
        ::seteuid(0) == 0 && ::setegid(0) == 0 && ::setgroups(groups.size(), groups.data()) == 0;
    ASSERT_TRUE(becameMember && restored);

    EXPECT_EQ(dialogs.Asked().back().messageKind, MessageKind::Warning);
    EXPECT_TRUE(dialogs.Asked().back().text.endsWith(QStringLiteral("\n") + PathToQString(path)));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kMember);
    EXPECT_EQ(st.st_gid, kHousehold) << "the owner can still open it through the group";
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(MainWindowFiles, SaveAsWritesACopyUnderTheChosenNameWithTheExtension) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    const std::uint64_t added = AddCategory(u"Garden");
    const QString caption = Caption();

    dialogs.ExpectSaveFile(PathToQString(folder / "Copy"));
    main.Action("BtSaveAs")->trigger();
    EXPECT_EQ(dialogs.Asked().back().fileName, PathToQString(path));
    EXPECT_TRUE(FileHasCategory(folder / "Copy.lgd", added));

    dialogs.ExpectSaveFile(PathToQString(folder / "Upper.LGD"));
    main.Action("BtSaveAs")->trigger();
    EXPECT_TRUE(std::filesystem::exists(folder / "Upper.LGD.lgd"));

    EXPECT_EQ(Db().FileName(), path);
    EXPECT_EQ(Caption(), caption);
    EXPECT_EQ(Ini("Main", "LastOpened_0"), path.string());

    dialogs.ExpectSaveFile(PathToQString(folder / "no-such-folder" / "Copy.lgd"))
        .ExpectMessage(QStringLiteral("Failed to save file.\nCan't open file\n") +
                           PathToQString(folder / "no-such-folder" / "Copy.lgd"),
                       MessageButton::Ok);
    main.Action("BtSaveAs")->trigger();
    EXPECT_TRUE(Db().IsOpen());
}

// Save as offers the open file's own name first. Chosen, it is saved as Save does: what another
// program or computer saved into it meanwhile is merged, not written over.
TEST_F(MainWindowFiles, SaveAsOntoTheOpenFileKeepsWhatAnotherWriterSavedThere) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    std::uint64_t theirs = 0;
    ASSERT_NO_FATAL_FAILURE(SaveElsewhere(path, [&](TDataBase& other) {
        theirs = AddCategoryBelow(other, tavix::kRootExpense, u"Saved elsewhere");
    }));
    const std::uint64_t mine = AddCategory(u"Garden");

    dialogs.ExpectSaveFile(PathToQString(path));
    main.Action("BtSaveAs")->trigger();
    EXPECT_TRUE(FileHasCategory(path, theirs));
    EXPECT_TRUE(FileHasCategory(path, mine));
    EXPECT_NE(Db().FindEntry(theirs, kTableGeneral), nullptr);
    EXPECT_EQ(Db().FileName(), path);
}

// Another program saved the open file meanwhile: Save and the auto-save take its work in first and
// the status line says what came in; a third program opening the file reads the work of both.
TEST_F(MainWindowFiles, ASaveOverAnotherProgramsSaveTakesItInAndSaysSo) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    const auto saveElsewhere = [&](const std::u16string& name) {
        std::uint64_t id = 0;
        SaveElsewhere(path, [&](TDataBase& other) {
            other.BeginUndoStep(tavix::kUndoAdd);
            id = AddCategoryBelow(other, tavix::kRootExpense, name);
        });
        return id;
    };
    const std::uint64_t theirs = saveElsewhere(u"Saved elsewhere");
    const std::uint64_t mine = AddCategory(u"Garden");
    main.Action("BtSave")->trigger();
    const QString said = main.statusBar()->currentMessage();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Synchronized with ")) &&
                said.contains(QStringLiteral("Home.lgd")) && said.contains(QStringLiteral(": 1 entry added")))
        << said.toStdString();
    EXPECT_TRUE(FileHasCategory(path, theirs));
    EXPECT_TRUE(FileHasCategory(path, mine));

    // Nothing saved elsewhere since: the next save says nothing of the kind.
    AddCategory(u"Pets");
    main.statusBar()->clearMessage();
    main.Action("BtSave")->trigger();
    EXPECT_FALSE(main.statusBar()->currentMessage().startsWith(QStringLiteral("Synchronized")))
        << main.statusBar()->currentMessage().toStdString();

    const std::uint64_t later = saveElsewhere(u"Bikes");
    main.statusBar()->clearMessage();
    main.AutoSaveTimer->setInterval(1);
    QTRY_VERIFY(main.statusBar()->currentMessage().startsWith(QStringLiteral("Synchronized with ")));
    EXPECT_NE(Db().FindEntry(later, kTableGeneral), nullptr);
    EXPECT_TRUE(FileHasCategory(path, later));
}

// What an auto-save took in of another program's save is on the open register and its side panel at
// once, as after Sync now, without the user changing the view.
TEST_F(MainWindowFiles, AnAutoSaveThatTakesInAnotherProgramsWorkShowsItOnTheOpenPanel) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_EQ(main.ActivePanel(), 1);
    auto* view = main.findChild<TTransactionsViewFrame*>();
    ASSERT_NE(view, nullptr);
    QCoreApplication::processEvents();
    const auto shown = [&](std::uint64_t id) {
        return FindRowBelow(view->TransactionsFrame1->Tree().Nodes().Root(), VTUtils::kRowEntry, id) !=
               nullptr;
    };
    const auto overall = [&] {
        auto* accounts = main.findChild<TAccountsFrame*>();
        const TAccountsFrame::TNodeData* data = accounts ? accounts->Data(accounts->NodeOf(0)) : nullptr;
        return data ? data->fullBalance : -1.0;
    };
    const double before = overall();

    std::uint64_t id = 0;
    SaveElsewhere(path, [&id](TDataBase& other) {
        other.BeginUndoStep(tavix::kUndoAdd);
        tavix::TTransaction theirs;
        theirs.sourceAccount = other.defaultAccount;
        theirs.amountOut = 40;
        theirs.date = tavix::MakeDate(TestToday());
        theirs.description = u"Bought elsewhere";
        id = other.AddTransaction(theirs);
    });
    ASSERT_FALSE(shown(id));

    main.AutoSaveTimer->setInterval(1);
    QTRY_VERIFY(main.statusBar()->currentMessage().startsWith(QStringLiteral("Synchronized with ")));
    main.AutoSaveTimer->stop();
    QCoreApplication::processEvents();
    EXPECT_NE(Db().FindEntry(id, tavix::kTableTransactions), nullptr);
    EXPECT_TRUE(shown(id));
    EXPECT_DOUBLE_EQ(overall(), before - 40);
}

// A sync service's conflict copy that cannot be merged stays beside the file: the status line names
// it, with what the user can do, once after the opening, and not again at each save. One that a
// newer version of the program saved on the other computer is named as such, not as damaged.
TEST_F(MainWindowFiles, ACopyThatCannotBeMergedIsNamedOnceNotAtEverySave) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    const std::string whole = ReadBytes(path);
    WriteBytes(folder / "Home (conflicted copy).lgd", whole.substr(0, (1024 + whole.size()) / 2));
    std::string newer = whole;
    newer[4] = static_cast<char>(441 & 0xff); // the format version, little-endian
    newer[5] = static_cast<char>(441 >> 8);
    WriteBytes(folder / "Home (Ann's conflicted copy).lgd", newer);
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    const QString opened = main.statusBar()->currentMessage();
    EXPECT_TRUE(opened.contains(QStringLiteral("Not merged (another password, or damaged): Home (conflicted "
                                               "copy).lgd. It is left where it is")) &&
                opened.contains(QStringLiteral("move it away if it is damaged")))
        << opened.toStdString();
    EXPECT_TRUE(opened.contains(QStringLiteral("Not merged (saved by a newer version of the program): Home "
                                               "(Ann's conflicted copy).lgd. It is left where it is: update "
                                               "the program here to merge it.")))
        << opened.toStdString();

    for (int save = 0; save < 2; ++save) {
        AddCategory(u"Garden " + std::u16string(1, static_cast<char16_t>(u'1' + save)));
        main.statusBar()->clearMessage();
        main.Action("BtSave")->trigger();
        EXPECT_FALSE(main.statusBar()->currentMessage().contains(QStringLiteral("Not merged")))
            << main.statusBar()->currentMessage().toStdString();
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "Home (conflicted copy).lgd"));
    EXPECT_EQ(ReadBytes(folder / "Home (Ann's conflicted copy).lgd"), newer) << "left as it came";
}

// Opening another file closes this one with a save that merges a conflict copy found meanwhile and
// moves it to the backups: the status line names it once the other file is open.
TEST_F(MainWindowFiles, ACopyMergedByTheCloseBeforeAnotherFileOpensIsNamedThen) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    const auto second = MakeDataBase(folder / "Second.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    // The service kept another computer's save of the file as a copy beside it.
    const auto copy = folder / "Home (conflicted copy).lgd";
    std::filesystem::copy_file(path, copy);
    std::uint64_t theirs = 0;
    SaveElsewhere(copy, [&](TDataBase& other) {
        other.BeginUndoStep(tavix::kUndoAdd);
        theirs = AddCategoryBelow(other, tavix::kRootExpense, u"Pets");
    });

    main.statusBar()->clearMessage();
    dialogs.ExpectOpenFile(PathToQString(second));
    main.Action("BtOpenBase")->trigger();
    ASSERT_EQ(Db().FileName(), second);
    const QString said = main.statusBar()->currentMessage();
    EXPECT_TRUE(
        said.contains(QStringLiteral("Merged the conflict copies of the sync service: Home (conflicted "
                                     "copy).lgd.")) &&
        said.contains(QStringLiteral("Moved to the backup folder: Home (conflicted copy).lgd.")))
        << said.toStdString();
    EXPECT_TRUE(FileHasCategory(path, theirs));
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// The plain user works on one computer while a sync service leaves beside the file the
// administrator's save, in which he hid the account the user sees and booked into it. The user's
// Ctrl+S merges it: the account and its balance go from his tree and its total at once, and the
// status line names the copy.
TEST_F(MainWindowFiles, AnAccountHiddenInAConflictCopyLeavesThePlainUsersTreeAtHisSave) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    tavix::testing::TPlainUserBase base;
    {
        TDataBase db;
        ASSERT_EQ(db.Open(path), DataBaseResult::Done);
        ASSERT_TRUE(db.SetCurrentUser(0));
        db.BeginUndoStep(tavix::kUndoAdd);
        base = tavix::testing::AddPlainUserBase(db, db.defaultCurrency, tavix::MakeDate(TestToday()));
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    }
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        prompt.CbUser->setCurrentIndex(prompt.CbUser->findText(QStringLiteral("Bob")));
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
    });
    TFormMain& main = Start({PathToQString(path)});
    ASSERT_EQ(Db().currentUser, base.plainUser);
    QCoreApplication::processEvents();
    auto* accounts = main.findChild<TAccountsFrame*>();
    ASSERT_NE(accounts, nullptr);
    ASSERT_NE(accounts->NodeOf(base.openAccount), nullptr);
    const double overallBefore = accounts->Data(accounts->NodeOf(0))->balance;
    const double accountBalance = accounts->Data(accounts->NodeOf(base.openAccount))->balance;
    ASSERT_NE(accountBalance, 0);

    const auto copy = folder / "Home (conflicted copy).lgd";
    {
        TDataBase administrator;
        ASSERT_EQ(administrator.Open(path), DataBaseResult::Done);
        ASSERT_TRUE(administrator.SetCurrentUser(0));
        administrator.BeginUndoStep(tavix::kUndoEdit);
        auto hidden = std::make_unique<tavix::TAccount>(
            *dynamic_cast<const tavix::TAccount*>(administrator.FindEntry(base.openAccount, kTableGeneral)));
        hidden->GetStrings(administrator);
        hidden->header.hidden = 1;
        ASSERT_TRUE(administrator.StoreEntry(hidden));
        ASSERT_EQ(administrator.SaveToStream(copy), DataBaseResult::Done);
    }
    main.Action("BtSave")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.statusBar()->currentMessage().contains(QStringLiteral("Home (conflicted copy).lgd")))
        << main.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(accounts->NodeOf(base.openAccount), nullptr);
    ASSERT_NE(accounts->NodeOf(0), nullptr);
    EXPECT_DOUBLE_EQ(accounts->Data(accounts->NodeOf(0))->balance, overallBefore - accountBalance);
}

TEST_F(MainWindowFiles, CloseQuerySavesAndKeepsTheWindowSize) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    main.show();
    main.resize(1010, 720);
    const std::uint64_t added = AddCategory(u"Garden");

    EXPECT_TRUE(main.close());
    EXPECT_FALSE(Db().IsOpen());
    EXPECT_TRUE(FileHasCategory(path, added));
    EXPECT_EQ(Ini("Main", "WindowMaximized"), "0");
    EXPECT_EQ(Ini("Main", "WindowWidth"), std::to_string(main.width()));
    EXPECT_EQ(Ini("Main", "WindowHeight"), std::to_string(main.height()));
}

TEST_F(MainWindowFiles, ClosingWithoutADataBaseAsksNothing) {
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("Can't open file"), MessageButton::Ok);
    TFormMain& main = Start({PathToQString(folder / "missing.lgd")});
    main.show();
    EXPECT_TRUE(main.close());
}

class PasswordPrompt : public MainWindowFiles {
protected:
    static void Type(TFormPasswordCheck& prompt, const QString& text) {
        prompt.EdPassword->clear();
        QTest::keyClicks(prompt.EdPassword, text);
        QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
    }
};

TEST_F(PasswordPrompt, WrongPasswordIsRefusedUntilTheRightOneIsTyped) {
    const auto path = MakeDataBase(folder / "Locked.lgd", u"Secret");
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [&](QDialog& form) {
        auto& prompt = static_cast<TFormPasswordCheck&>(form);
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Password check"));
        EXPECT_EQ(prompt.EdPassword->echoMode(), QLineEdit::Password);
        dialogs.ExpectMessage(QStringLiteral("Invalid password!"), MessageButton::Ok);
        Type(prompt, QStringLiteral("secret"));
        EXPECT_TRUE(prompt.isVisible());
        EXPECT_TRUE(prompt.EdPassword->text().isEmpty());
        Type(prompt, QStringLiteral("Secret"));
    });
    Start({PathToQString(path)});

    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().currentUser, 0u);
    EXPECT_TRUE(Caption().endsWith(QStringLiteral(" - Administrator")));
}

TEST_F(PasswordPrompt, CancelLeavesNoDataBaseOpenButTheFileInTheRecentList) {
    const auto path = MakeDataBase(folder / "Locked.lgd", u"Secret");
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
        QTest::mouseClick(static_cast<TFormPasswordCheck&>(form).BtCancel, Qt::LeftButton);
    });
    TFormMain& main = Start({PathToQString(path)});

    EXPECT_FALSE(Db().IsOpen());
    EXPECT_EQ(Caption(), ClosedCaption());
    EXPECT_EQ(main.ActivePanel(), -1);
    for (int panel = 0; panel < 8; ++panel)
        EXPECT_FALSE(main.PanelHost(panel)->isVisibleTo(&main));
    EXPECT_FALSE(main.Action("BtSave")->isEnabled());
    EXPECT_FALSE(main.AutoSaveTimer->isActive());
    EXPECT_EQ(FindMenuItemByName(*main.BtReopenMenu, QStringLiteral("OpenLast_0"))->text(),
              PathToQString(path));
}

TEST_F(MainWindowFiles, ImportingADataBaseFileMergesItsEntries) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    const auto other = MakeDataBase(folder / "Other.lgd");
    std::uint64_t foreign = 0;
    {
        TDataBase db;
        ASSERT_EQ(db.Open(other), DataBaseResult::Done);
        foreign = AddCategoryBelow(db, tavix::kRootExpense, u"From elsewhere");
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    }
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    dialogs.ExpectOpenFile(PathToQString(other), 1)
        .ExpectMessage(QStringLiteral("Import complete"), MessageButton::Ok);
    main.Action("BtImport")->trigger();

    EXPECT_NE(Db().FindEntry(foreign, kTableGeneral), nullptr);
    EXPECT_EQ(Db().GetUndoKind(), tavix::kUndoImport);
}

// What the administrator added to a copy of a plain user's data base and changed in it.
struct TAdministratorsChanges {
    std::uint64_t open = 0;            // an income into the account the user sees
    std::vector<std::uint64_t> closed; // a booking closed the way each case is
};

// The administrator opens `file`, books one income into the open account and, for each closed case
// (only the hidden ones where `onlyHidden`), one closed the same way, and raises the amount of the
// case's own transaction by one.
void ChangeAsAdministrator(const std::filesystem::path& file, const tavix::testing::TPlainUserBase& base,
                           bool onlyHidden, TAdministratorsChanges& added) {
    TDataBase administrator;
    ASSERT_EQ(administrator.Open(file), DataBaseResult::Done);
    ASSERT_TRUE(administrator.SetCurrentUser(0));
    administrator.BeginUndoStep(tavix::kUndoAdd);
    tavix::TTransaction income;
    income.targetAccount = base.openAccount;
    income.amountIn = 3;
    income.date = tavix::MakeDate(TestToday());
    added.open = administrator.AddTransaction(income);
    ASSERT_NE(added.open, 0u);
    for (const tavix::testing::TClosedCase& closed : base.closed) {
        if (onlyHidden && !closed.hidden) continue;
        tavix::TTransaction booked = income;
        booked.targetAccount = closed.account;
        closed.CloseEntry(booked);
        added.closed.push_back(administrator.AddTransaction(booked));
        ASSERT_NE(added.closed.back(), 0u) << closed.name;
        auto changed = std::make_unique<tavix::TTransaction>(*dynamic_cast<const tavix::TTransaction*>(
            administrator.FindEntry(closed.transaction, tavix::kTableTransactions)));
        changed->GetStrings(administrator);
        changed->amountIn += 1;
        ASSERT_TRUE(administrator.StoreEntry(changed)) << closed.name;
    }
    ASSERT_EQ(administrator.Save(true), DataBaseResult::Done);
}

// Bob imports a copy of his data base in which the administrator changed what is hidden from
// him and booked into it: only what he may change comes in, and the message tells nothing more.
TEST_F(MainWindowFiles, APlainUsersImportTakesNothingClosedToHim) {
    TTestResponder dialogs(FailTheTest());
    tavix::testing::TPlainUserBase base;
    TFormMain& main = StartWithPlainUserBase(base);
    const auto other = folder / "Other.lgd";
    ASSERT_EQ(Db().SaveToStream(other), DataBaseResult::Done);
    TAdministratorsChanges added;
    ASSERT_NO_FATAL_FAILURE(ChangeAsAdministrator(other, base, false, added));
    ASSERT_TRUE(tavix::testing::LogInPlainUser(Db(), base));
    dialogs.ExpectOpenFile(PathToQString(other), 1)
        .ExpectMessage(QStringLiteral("Import complete"), MessageButton::Ok);
    main.Action("BtImport")->trigger();

    EXPECT_NE(Db().FindEntry(added.open, tavix::kTableTransactions), nullptr);
    for (std::uint64_t id : added.closed)
        EXPECT_EQ(Db().FindEntry(id, tavix::kTableTransactions), nullptr);
    for (const tavix::testing::TClosedCase& closed : base.closed) {
        SCOPED_TRACE(closed.name);
        const auto* kept = dynamic_cast<const tavix::TTransaction*>(
            Db().FindEntry(closed.transaction, tavix::kTableTransactions));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->amountIn, closed.amount);
    }
}

TEST_F(MainWindowFiles, ImportingALockedFileAsksForItsPasswordAndCancelFails) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    const auto locked = MakeDataBase(folder / "Locked.lgd", u"Other");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    dialogs.ExpectOpenFile(PathToQString(locked), 1)
        .ExpectModal(QStringLiteral("FormPasswordCheck"),
                     [](QDialog& form) {
                         auto& prompt = static_cast<TFormPasswordCheck&>(form);
                         EXPECT_TRUE(prompt.EdPassword->text().isEmpty());
                         QTest::mouseClick(prompt.BtCancel, Qt::LeftButton);
                     })
        .ExpectMessage(QStringLiteral("Import failed\n\nInvalid password!"), MessageButton::Ok);
    main.Action("BtImport")->trigger();

    dialogs.ExpectOpenFile(PathToQString(locked), 1)
        .ExpectModal(QStringLiteral("FormPasswordCheck"),
                     [](QDialog& form) {
                         auto& prompt = static_cast<TFormPasswordCheck&>(form);
                         QTest::keyClicks(prompt.EdPassword, QStringLiteral("Other"));
                         QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
                     })
        .ExpectMessage(QStringLiteral("Import complete"), MessageButton::Ok);
    main.Action("BtImport")->trigger();
}

TEST_F(MainWindowFiles, TheImportFollowsTheFileNotTheDialogsFilter) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    const auto other = MakeDataBase(folder / "Other.lgd");
    const auto statement = folder / "bank.csv";
    WriteBytes(statement, "01/02/2026;Shop;-1.00\n");
    const auto binary = folder / "photo.csv";
    WriteBytes(binary, std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    {
        TDataBase db;
        ASSERT_EQ(db.Open(path), DataBaseResult::Done);
        db.SetCurrentUser(0);
        ASSERT_NE(AddAccountIn(db, u"Checking", db.dataBaseHeader.defaultCurrencyId), 0u);
        ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    }
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    // A CSV file under the data-base filter goes to the statement import (no window of it here),
    // not to the merge and its "no valid data base".
    dialogs.ExpectOpenFile(PathToQString(statement), 1);
    main.Action("BtImport")->trigger();
    EXPECT_EQ(ImportChoiceForFile(ImportChoice::DataBase, statement), ImportChoice::Csv);
    EXPECT_EQ(ImportChoiceForFile(ImportChoice::Text, other), ImportChoice::DataBase);
    // A data base under "All files": merged, never read as text.
    dialogs.ExpectOpenFile(PathToQString(other), 6)
        .ExpectMessage(QStringLiteral("Import complete"), MessageButton::Ok);
    main.Action("BtImport")->trigger();
    // Binary bytes under the CSV filter: refused with the reason.
    dialogs.ExpectOpenFile(PathToQString(binary), 4)
        .ExpectMessage(QStringLiteral("it holds binary data"), MessageButton::Ok);
    main.Action("BtImport")->trigger();
    dialogs.VerifyAllAnswered();
}

TEST_F(MainWindowFiles, SyncNowWritesACopyWhereTheOtherFileIsMissing) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    const std::string id = std::to_string(Db().dataBaseHeader.dataBaseId);

    EXPECT_TRUE(main.Action("BtSyncNow")->isEnabled());
    // Not set up: the command asks for the other copy first; cancelled, nothing is set up.
    dialogs.ExpectModal(QStringLiteral("FormSynchronization"), [](QDialog& form) {
        QTest::mouseClick(static_cast<TFormSynchronization&>(form).BtCancel, Qt::LeftButton);
    });
    main.Action("BtSyncNow")->trigger();
    EXPECT_EQ(Ini("Synchronization", id + "_enabled"), "");
    SetIni("Synchronization", id + "_enabled", "1");
    main.Action("BtSyncNow")->trigger(); // no other file named: nothing happens
    const auto copy = folder / "Shared.lgd";
    SetIni("Synchronization", id, copy.string());
    main.Action("BtSyncNow")->trigger();
    EXPECT_TRUE(std::filesystem::exists(copy));
    // What both copies hold now is kept in the backup folder, for the next merge to tell apart
    // what each copy changed.
    const std::filesystem::path base = Db().SyncBaseFile(copy);
    EXPECT_EQ(base.parent_path(), GetBackupFolder() / "Synchronization");
    EXPECT_EQ(ReadBytes(base), ReadBytes(copy));
    EXPECT_EQ(Caption(), QStringLiteral("%1 - %2 - Administrator").arg(ClosedCaption(), PathToQString(path)));

    // Now both copies exist and merge both ways.
    const std::uint64_t added = AddCategory(u"Garden");
    main.Action("BtSyncNow")->trigger();
    EXPECT_TRUE(FileHasCategory(copy, added));
    // It says what it took in when it ends.
    EXPECT_TRUE(main.statusBar()->currentMessage().startsWith(QStringLiteral("Synchronized with ")))
        << main.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(ReadBytes(base), ReadBytes(copy));
    std::error_code error;
    std::filesystem::remove(base, error);
}

// The plain user's Sync now takes in what the administrator added and changed on the other
// computer, hidden entries too, but its status line counts only what he sees.
TEST_F(MainWindowFiles, APlainUsersSyncNowCountsNothingHiddenFromHim) {
    TTestResponder dialogs(FailTheTest());
    tavix::testing::TPlainUserBase base;
    TFormMain& main = StartWithPlainUserBase(base);
    const auto copy = folder / "Stick" / "Home.lgd";
    ASSERT_NO_FATAL_FAILURE(SyncWithStick(main, copy));
    // The administrator on the other computer: one transaction Bob sees, and one of every way a
    // transaction is hidden from him; and a change to each hidden one that was there.
    TAdministratorsChanges added;
    ASSERT_NO_FATAL_FAILURE(ChangeAsAdministrator(copy, base, true, added));
    ASSERT_TRUE(tavix::testing::LogInPlainUser(Db(), base));
    main.Action("BtSyncNow")->trigger();
    const QString status = main.statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral(": 1 entry added, 0 changed or deleted.")) ||
                status.contains(QStringLiteral(": 1 entries added, 0 changed or deleted.")))
        << status.toStdString();
    ASSERT_TRUE(Db().SetCurrentUser(0));
    for (const tavix::testing::TClosedCase& closed : base.closed) {
        if (!closed.hidden) continue;
        SCOPED_TRACE(closed.name);
        const auto* taken = dynamic_cast<const tavix::TTransaction*>(
            Db().FindEntry(closed.transaction, tavix::kTableTransactions));
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->amountIn, closed.amount + 1) << "taken in all the same";
    }
    std::error_code error;
    std::filesystem::remove(Db().SyncBaseFile(copy), error);
}

// What the administrator gives entries hidden from Bob on the other computer: a tag on each hidden
// booking, a hidden budget with its filter, a split whose parts lie in the hidden account, a loan
// of that account, a place in his own account tree. Bob's Sync now takes it in and counts none of it, but
// counts the tag given to a booking he sees.
TEST_F(MainWindowFiles, APlainUsersSyncNowCountsNothingGivenToWhatIsHiddenFromHim) {
    TTestResponder dialogs(FailTheTest());
    tavix::testing::TPlainUserBase base;
    TFormMain& main = StartWithPlainUserBase(base);
    const std::uint64_t trip = AddCategoryBelow(Db(), tavix::kRootTags, u"Trip");
    ASSERT_NE(trip, 0u);
    const auto copy = folder / "Stick" / "Home.lgd";
    ASSERT_NO_FATAL_FAILURE(SyncWithStick(main, copy));
    ASSERT_NO_FATAL_FAILURE(SaveElsewhere(copy, [&](TDataBase& other) {
        other.BeginUndoStep(tavix::kUndoEdit);
        for (const tavix::testing::TClosedCase& closed : base.closed) {
            if (!closed.hidden) continue;
            SCOPED_TRACE(closed.name);
            ASSERT_TRUE(tavix::testing::StoreChanged<tavix::TTransaction>(
                other, closed.transaction, tavix::kTableTransactions,
                [&](tavix::TTransaction& t) { t.tags = {trip}; }));
        }
        auto budget = std::make_unique<tavix::TBudget>();
        budget->name = u"Secret";
        budget->currencyId = other.defaultCurrency;
        budget->amount = 100;
        budget->header.hidden = 1;
        tavix::TBudgetFilter filter;
        filter.kind = tavix::kBudgetFilterCategory;
        filter.refId = base.openCategory;
        budget->filters = {filter};
        ASSERT_NE(other.AddEntry(budget, tavix::NewEntryId()), 0u);
        tavix::TSplit split;
        split.date = tavix::MakeDate(TestToday());
        for (const double amount : {5.0, 6.0}) {
            tavix::TTransaction part;
            part.date = split.date;
            part.sourceAccount = base.hiddenAccount;
            part.amountOut = amount;
            split.parts.push_back(part);
        }
        ASSERT_TRUE(other.AddSplit(split));
        // A loan is seen with its account.
        auto loan = std::make_unique<tavix::TLoan>();
        loan->name = u"Secret loan";
        loan->currencyId = other.defaultCurrency;
        loan->amount = loan->totalToPay = 500;
        loan->accountId = base.hiddenAccount;
        loan->date = tavix::MakeDate(TestToday());
        ASSERT_NE(other.AddEntry(loan, tavix::NewEntryId()), 0u);
        // His own place of an account in his tree is nobody else's news.
        other.SetSortOrder(base.openAccount, 7, true);
        // What Bob sees is told: the open booking tagged, its tag link with it.
        ASSERT_TRUE(tavix::testing::StoreChanged<tavix::TTransaction>(
            other, base.openTransaction, tavix::kTableTransactions,
            [&](tavix::TTransaction& t) { t.tags = {trip}; }));
    }));
    ASSERT_TRUE(tavix::testing::LogInPlainUser(Db(), base));
    main.Action("BtSyncNow")->trigger();
    const QString status = main.statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral(": 1 entry added, 1 changed or deleted.")))
        << status.toStdString();
    ASSERT_TRUE(Db().SetCurrentUser(0));
    for (const tavix::testing::TClosedCase& closed : base.closed) {
        if (!closed.hidden) continue;
        SCOPED_TRACE(closed.name);
        auto taken = std::make_unique<tavix::TTransaction>(*dynamic_cast<const tavix::TTransaction*>(
            Db().FindEntry(closed.transaction, tavix::kTableTransactions)));
        taken->GetStrings(Db());
        EXPECT_EQ(taken->tags, std::vector<std::uint64_t>{trip}) << "taken in all the same";
    }
    std::error_code error;
    std::filesystem::remove(Db().SyncBaseFile(copy), error);
}

// A statement imported and a payee created on both computers: Sync now keeps each once and the
// status line says so beside what it took in.
TEST_F(MainWindowFiles, SyncNowSaysWhatBothCopiesAddedForOneThingAndItKeptOnce) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    const auto copy = folder / "Stick" / "Home.lgd";
    ASSERT_NO_FATAL_FAILURE(SyncWithStick(main, copy));

    // The OFX import's bank id goes into the first custom text unless the user chose otherwise.
    const auto addBoth = [](TDataBase& db) {
        db.BeginUndoStep(tavix::kUndoImport);
        const std::uint64_t bakery = AddCategoryBelow(db, tavix::kRootPayees, u"Bakery");
        tavix::TTransaction booking;
        booking.sourceAccount = db.defaultAccount;
        booking.amountOut = 4.2;
        booking.date = tavix::MakeDate(TestToday());
        booking.description = u"BAKERY 0815";
        booking.customText1 = u"20270314-0001";
        booking.payee = bakery;
        return bakery != 0 && db.AddTransaction(booking) != 0;
    };
    ASSERT_NO_FATAL_FAILURE(SaveElsewhere(copy, [&](TDataBase& other) { ASSERT_TRUE(addBoth(other)); }));
    ASSERT_TRUE(addBoth(Db()));
    main.Action("BtSyncNow")->trigger();
    const QString status = main.statusBar()->currentMessage();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Synchronized with "))) << status.toStdString();
    EXPECT_TRUE(status.contains(
        QStringLiteral("Transactions imported on both copies from one statement, kept once: 1.")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(
        QStringLiteral("Categories, payees or tags added on both copies under one name, kept once: 1.")))
        << status.toStdString();
    std::vector<tavix::TBaseEntry*> bookings;
    Db().ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, bookings);
    EXPECT_EQ(std::count_if(bookings.begin(), bookings.end(),
                            [](const tavix::TBaseEntry* entry) {
                                return static_cast<const tavix::TTransaction*>(entry)->amountOut == 4.2;
                            }),
              1);
    // A second Sync now has nothing more to keep once, and says nothing of it.
    main.Action("BtSyncNow")->trigger();
    EXPECT_FALSE(main.statusBar()->currentMessage().contains(QStringLiteral("kept once")))
        << main.statusBar()->currentMessage().toStdString();
    std::error_code error;
    std::filesystem::remove(Db().SyncBaseFile(copy), error);
}

// The bank's id of a booking goes where the OFX import was last told to put it, a choice the user
// may change while the data base is open. Sync now joins by the choice in force: here the notes
// first, then the first custom text again; a booking the other copy imported plainly and this one
// split by hand stays split, and the status line says so.
TEST_F(MainWindowFiles, SyncNowJoinsBookingsByTheBankIdPlaceChosenWhileTheFileIsOpen) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    const auto copy = folder / "Stick" / "Home.lgd";
    ASSERT_NO_FATAL_FAILURE(SyncWithStick(main, copy));

    const auto booking = [](TDataBase& db, double amount, const std::u16string& bankId, bool inNotes) {
        tavix::TTransaction t;
        t.sourceAccount = db.defaultAccount;
        t.amountOut = amount;
        t.date = tavix::MakeDate(TestToday());
        t.description = u"BAKERY";
        (inNotes ? t.comment : t.customText1) = bankId;
        return t;
    };
    const auto importOnTheOtherCopy = [&](double amount, const std::u16string& bankId, bool inNotes) {
        SaveElsewhere(copy, [&](TDataBase& other) {
            other.BeginUndoStep(tavix::kUndoImport);
            tavix::TTransaction t = booking(other, amount, bankId, inNotes);
            ASSERT_NE(other.AddTransaction(t), 0u);
        });
    };
    const auto count = [this](double amount) {
        std::vector<tavix::TBaseEntry*> all;
        Db().ListEntries(tavix::kTypeTransaction, tavix::kTableTransactions, all);
        return std::count_if(all.begin(), all.end(), [amount](const tavix::TBaseEntry* entry) {
            const auto* t = static_cast<const tavix::TTransaction*>(entry);
            return t->splitId == 0 && t->amountOut == amount;
        });
    };

    SetIni("OFXImport", "TransactionID", "4"); // the notes
    ASSERT_NO_FATAL_FAILURE(importOnTheOtherCopy(4.2, u"FIT-1", true));
    Db().BeginUndoStep(tavix::kUndoImport);
    tavix::TTransaction mine = booking(Db(), 4.2, u"FIT-1", true);
    ASSERT_NE(Db().AddTransaction(mine), 0u);
    main.Action("BtSyncNow")->trigger();
    EXPECT_TRUE(main.statusBar()->currentMessage().contains(
        QStringLiteral("Transactions imported on both copies from one statement, kept once: 1.")))
        << main.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(count(4.2), 1);

    SetIni("OFXImport", "TransactionID", "1"); // the first custom text
    ASSERT_NO_FATAL_FAILURE(importOnTheOtherCopy(9, u"FIT-2", false));
    Db().BeginUndoStep(tavix::kUndoAdd);
    tavix::TSplit split;
    split.date = tavix::MakeDate(TestToday());
    split.description = u"BAKERY";
    for (const double amount : {6.0, 3.0}) {
        tavix::TTransaction part = booking(Db(), amount, split.parts.empty() ? u"FIT-2" : u"", false);
        split.parts.push_back(part);
    }
    ASSERT_TRUE(Db().AddSplit(split));
    main.Action("BtSyncNow")->trigger();
    EXPECT_TRUE(main.statusBar()->currentMessage().contains(QStringLiteral(
        "Transactions imported on both copies and split on one of them, kept as split there: 1.")))
        << main.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(count(9), 0);
    EXPECT_EQ(count(6) + count(3), 0) << "the parts stay parts of their split";
    std::vector<tavix::TBaseEntry*> splits;
    Db().ListEntries(tavix::kTypeSplit, kTableGeneral, splits);
    EXPECT_EQ(splits.size(), 1u);
    std::error_code error;
    std::filesystem::remove(Db().SyncBaseFile(copy), error);
}

// The copy named as the other one, opened itself (the stick's copy opened on this computer): there
// is nothing to synchronise it with, and the status line says so instead of a synchronisation.
TEST_F(MainWindowFiles, SyncNowWithTheOpenFileAsTheOtherCopySaysSoAndMergesNothing) {
    const auto path = MakeDataBase(folder / "Stick.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    const std::string id = std::to_string(Db().dataBaseHeader.dataBaseId);
    SetIni("Synchronization", id + "_enabled", "1");
    SetIni("Synchronization", id, path.string());
    const auto written = std::filesystem::last_write_time(path);
    main.Action("BtSyncNow")->trigger();
    EXPECT_EQ(main.statusBar()->currentMessage(),
              QStringLiteral("The other copy must be another file than the open data base."));
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

// Every editor is a modal window: while one is open the keys go to it, so the Sync now keys typed
// there merge nothing under the entry it holds (the auto-save waits for it as well). Once it is
// closed the same keys take the other copy in.
TEST_F(MainWindowFiles, NoSyncRunsWhileAnEditorIsOpen) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    TTestResponder dialogs(FailTheTest());
    TFormMain& main = Start({PathToQString(path)});
    const auto copy = folder / "Stick" / "Home.lgd";
    ASSERT_NO_FATAL_FAILURE(SyncWithStick(main, copy));
    std::uint64_t elsewhere = 0;
    ASSERT_NO_FATAL_FAILURE(SaveElsewhere(copy, [&](TDataBase& other) {
        other.BeginUndoStep(tavix::kUndoAdd);
        elsewhere = AddCategoryBelow(other, tavix::kRootExpense, u"Elsewhere");
        ASSERT_NE(elsewhere, 0u);
    }));
    const auto syncKeys = [](QWidget& target) {
        QTest::keyClick(&target, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
    };
    ASSERT_NO_FATAL_FAILURE(ShowActive(main));
    dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& form) {
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QWidget* typedInto = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &form;
        syncKeys(*typedInto);
        EXPECT_EQ(Db().FindEntry(elsewhere, kTableGeneral), nullptr);
        form.reject();
    });
    main.Action("BtAddEntry")->trigger();
    EXPECT_EQ(Db().FindEntry(elsewhere, kTableGeneral), nullptr);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    syncKeys(main);
    EXPECT_NE(Db().FindEntry(elsewhere, kTableGeneral), nullptr);
    std::error_code error;
    std::filesystem::remove(Db().SyncBaseFile(copy), error);
}

// A synchronisation that fails names the other copy and the reason, so that the user knows which
// file to look at: a folder that is gone (a stick not plugged in), a copy that is no data base.
TEST_F(MainWindowFiles, FailedSyncNamesTheOtherCopyAndWhy) {
    const auto path = MakeDataBase(folder / "Home.lgd");
    const auto damaged = folder / "Damaged.lgd";
    WriteBytes(damaged, std::string(300, 'x'));
    const struct {
        const char* name;
        std::filesystem::path copy;
        QString after; // what the message says after the path, when anything
    } cases[] = {
        {"the folder is gone", folder / "Unplugged" / "Home.lgd",
         QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"not a data base", damaged, {}},
    };
    TTestResponder dialogs(FailTheTest());
    Start({PathToQString(path)});
    const std::string id = std::to_string(Db().dataBaseHeader.dataBaseId);
    SetIni("Synchronization", id + "_enabled", "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A synchronisation that went well first: its news must not stand beside the failure.
        SetIni("Synchronization", id, (folder / "Good.lgd").string());
        window->Action("BtSyncNow")->trigger();
        ASSERT_TRUE(window->statusBar()->currentMessage().startsWith(QStringLiteral("Synchronized with ")));
        SetIni("Synchronization", id, c.copy.string());
        dialogs.ExpectMessage(QStringLiteral("Synchronization failed\n\n"), MessageButton::Ok);
        window->Action("BtSyncNow")->trigger();
        dialogs.VerifyAllAnswered();
        EXPECT_FALSE(window->statusBar()->currentMessage().startsWith(QStringLiteral("Synchronized with ")))
            << window->statusBar()->currentMessage().toStdString();
        ASSERT_FALSE(dialogs.Asked().empty());
        const QStringList lines = dialogs.Asked().back().text.split(QLatin1Char('\n'));
        // "Synchronization failed", an empty line, what failed, the file, and the system's reason.
        ASSERT_GE(lines.size(), 4) << dialogs.Asked().back().text.toStdString();
        EXPECT_FALSE(lines[2].isEmpty());
        EXPECT_EQ(lines[3], PathToQString(c.copy));
        EXPECT_EQ(lines.size() > 4 ? lines[4] : QString(), c.after);
    }
}

} // namespace

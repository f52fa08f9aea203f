// The dictionaries and the accounts manager as a plain user of a shared data base: deleting an
// entry of any of the four kinds, or an account, that an entry closed to him names (by its own
// flags, its account, its group or a reference, hidden or read-only) changes nothing, while one
// only entries he may change name goes.

#include "CategoryTestSupport.h"

#include "AccountTreeRules.h"
#include "PlainUserBase.h"
#include "Transaction.h"
#include "UnitTypes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace {

using tavix::testing::TClosedCase;

class DirectoriesPlainUser : public CategoryTest {
protected:
    DirectoriesPlainUser() {
        db->BeginUndoStep(tavix::kUndoAdd);
        auto currency = std::make_unique<tavix::TCurrency>();
        currency->name = u"Euro";
        const std::uint64_t eur = db->AddEntry(currency, tavix::NewEntryId());
        base = tavix::testing::AddPlainUserBase(*db, eur, tavix::ADate::Today());
        db->DropUndoStep();
        for (const TClosedCase& closed : base.closed)
            before[closed.transaction] = Transaction(closed.transaction);
        EXPECT_TRUE(tavix::testing::LogInPlainUser(*db, base));
        frame.Initialize(receiver.Handle());
        frame.resize(640, 480);
        frame.show();
    }
    ~DirectoriesPlainUser() override { frame.Finalize(); }

    tavix::TTransaction Transaction(std::uint64_t id) const {
        const auto* stored =
            static_cast<const tavix::TTransaction*>(db->FindEntry(id, tavix::kTableTransactions));
        return stored != nullptr ? *stored : tavix::TTransaction{};
    }
    // A transaction of one into the account, dated today.
    static tavix::TTransaction IncomeOfOne(std::uint64_t account) {
        tavix::TTransaction transaction;
        transaction.date = tavix::ADate::Today();
        transaction.targetAccount = account;
        transaction.amountIn = 1;
        return transaction;
    }
    // Adds what `add` adds as the administrator, then logs the plain user in again.
    void AddAsAdministrator(const std::function<void()>& add) {
        ASSERT_TRUE(db->SetCurrentUser(0));
        db->BeginUndoStep(tavix::kUndoAdd);
        add();
        db->DropUndoStep();
        ASSERT_TRUE(tavix::testing::LogInPlainUser(*db, base));
    }
    // An entry that one transaction open to him and one closed case's transaction name.
    struct TNamedEntry {
        const TClosedCase* closed;
        std::uint64_t entry;
        std::uint64_t transaction; // the closed case's, as it stood in `before`
    };
    // As the administrator, for each closed case: `add` adds an entry, and `name` has a
    // transaction of one into the open account and one of the case name it.
    using NameEntry = std::function<void(const TClosedCase&, tavix::TTransaction&, std::uint64_t entry)>;
    std::vector<TNamedEntry> NameOnePerClosedCase(const std::function<std::uint64_t(const TClosedCase&)>& add,
                                                  const NameEntry& name) {
        std::vector<TNamedEntry> named;
        AddAsAdministrator([&] {
            for (const TClosedCase& closed : base.closed) {
                const std::uint64_t entry = add(closed);
                tavix::TTransaction openOne = IncomeOfOne(base.openAccount);
                name(closed, openOne, entry);
                tavix::TTransaction closedOne = IncomeOfOne(closed.account);
                closed.CloseEntry(closedOne);
                name(closed, closedOne, entry);
                (void)db->AddTransaction(openOne);
                const std::uint64_t id = db->AddTransaction(closedOne);
                named.push_back({&closed, entry, id});
                before[id] = Transaction(id);
            }
        });
        return named;
    }
    static std::string CaseName(const TClosedCase& closed) {
        return std::string(closed.name) + (closed.hidden ? ", hidden" : ", read-only");
    }

    enum class Outcome { Deleted, Refused };
    enum class By { Button, Key };
    // Deletes the entry of the kind through the window, answering its question with Yes. A refused
    // delete is told in a warning that names and counts nothing he may not see.
    void Delete(std::uint64_t kind, std::uint64_t id, const QString& name, Outcome outcome,
                By by = By::Button) {
        frame.Setup(false, 0, kind);
        frame.BtExpandAllClick();
        ClickRow(frame, id);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectMessage(QStringLiteral("Delete \"%1\"?").arg(name), MessageButton::Yes);
        if (outcome == Outcome::Refused)
            dialogs.ExpectMessage(QStringLiteral("could not be deleted"), MessageButton::Ok);
        if (by == By::Key) {
            frame.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
            frame.CategoriesTree->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(frame.CategoriesTree, Qt::Key_Delete);
        } else {
            QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
        }
        dialogs.VerifyAllAnswered();
        if (outcome == Outcome::Refused) ExpectPlainRefusal(dialogs.Asked().back());
    }
    static void ExpectPlainRefusal(const AskedDialog& told) {
        EXPECT_EQ(told.messageKind, MessageKind::Warning);
        EXPECT_FALSE(told.text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
            << told.text.toStdString();
        EXPECT_FALSE(told.text.contains(QStringLiteral("Secret"))) << told.text.toStdString();
    }

    tavix::testing::TPlainUserBase base;
    std::map<std::uint64_t, tavix::TTransaction> before;
    TMessageReceiver receiver{[](unsigned, std::int64_t, std::int64_t) { return std::int64_t{0}; }};
    TFrameCategories frame;
};

TEST_F(DirectoriesPlainUser, DeletingAnEntryThatClosedEntriesNameChangesNothing) {
    const struct {
        const char* name;
        std::uint64_t kind;
        std::uint64_t id;
        QString caption;
    } cases[] = {
        {"category", tavix::kRootTransactions, base.openCategory, QStringLiteral("Food")},
        {"family member", tavix::kRootFamilyMembers, base.openFamilyMember, QStringLiteral("Me")},
        {"payee", tavix::kRootPayees, base.openPayee, QStringLiteral("Shop")},
        {"project", tavix::kRootProjects, base.openProject, QStringLiteral("House")},
    };
    const std::size_t steps = db->UndoStepCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Delete(c.kind, c.id, c.caption, Outcome::Refused);
        EXPECT_NE(Stored(c.id), nullptr);
        for (const TClosedCase& closed : base.closed) {
            SCOPED_TRACE(closed.name);
            const tavix::TTransaction now = Transaction(closed.transaction);
            const tavix::TTransaction& was = before[closed.transaction];
            EXPECT_EQ(now.category, was.category);
            EXPECT_EQ(now.familyMember, was.familyMember);
            EXPECT_EQ(now.payee, was.payee);
            EXPECT_EQ(now.project, was.project);
            EXPECT_EQ(now.header.stamp, was.header.stamp);
        }
    }
    EXPECT_EQ(db->UndoStepCount(), steps);
}

// A project that only one closed entry names, beside one open entry: deleting it would change
// that entry, hidden or read-only as it is, so the project stays and the entry keeps it.
TEST_F(DirectoriesPlainUser, AnEntryThatOnlyOneClosedEntryNamesStays) {
    // The project slot names the new entry; a case closed by its project uses the payee slot.
    const auto byProject = [](const TClosedCase& closed) {
        return closed.barrier == tavix::testing::TBarrier::Project;
    };
    const std::vector<TNamedEntry> named = NameOnePerClosedCase(
        [&](const TClosedCase& closed) {
            return Add(u"Named once", byProject(closed) ? tavix::kRootPayees : tavix::kRootProjects);
        },
        [&](const TClosedCase& closed, tavix::TTransaction& t, std::uint64_t project) {
            (byProject(closed) ? t.payee : t.project) = project;
        });
    ASSERT_FALSE(HasFatalFailure());
    for (const TNamedEntry& n : named) {
        SCOPED_TRACE(CaseName(*n.closed));
        const bool closedByProject = byProject(*n.closed);
        Delete(closedByProject ? tavix::kRootPayees : tavix::kRootProjects, n.entry,
               QStringLiteral("Named once"), Outcome::Refused);
        EXPECT_NE(Stored(n.entry), nullptr);
        const tavix::TTransaction now = Transaction(n.transaction);
        EXPECT_EQ(closedByProject ? now.payee : now.project, n.entry);
        EXPECT_EQ(now.header.stamp, before[n.transaction].header.stamp);
    }
}

// A tag that one closed entry carries, beside an open one: deleting it would take it off that
// entry, so the tag stays; a tag only open entries carry goes.
TEST_F(DirectoriesPlainUser, ATagThatAClosedEntryCarriesStays) {
    const std::vector<TNamedEntry> carried = NameOnePerClosedCase(
        [&](const TClosedCase&) { return Add(u"Carried", tavix::kRootTags); },
        [](const TClosedCase&, tavix::TTransaction& t, std::uint64_t tag) { t.tags = {tag}; });
    ASSERT_FALSE(HasFatalFailure());
    std::uint64_t openTag = 0;
    ASSERT_NO_FATAL_FAILURE(AddAsAdministrator([&] {
        openTag = Add(u"Open only", tavix::kRootTags);
        tavix::TTransaction openOne = IncomeOfOne(base.openAccount);
        openOne.tags = {openTag};
        (void)db->AddTransaction(openOne);
    }));
    for (const TNamedEntry& c : carried) {
        SCOPED_TRACE(CaseName(*c.closed));
        Delete(tavix::kRootTags, c.entry, QStringLiteral("Carried"), Outcome::Refused);
        EXPECT_NE(Stored(c.entry), nullptr);
        tavix::TTransaction now = Transaction(c.transaction);
        now.LoadTags(c.transaction, *db);
        EXPECT_EQ(now.tags, std::vector<std::uint64_t>{c.entry});
    }
    Delete(tavix::kRootTags, openTag, QStringLiteral("Open only"), Outcome::Deleted);
    EXPECT_EQ(Stored(openTag), nullptr);
}

// An entry read-only for him, by its own flag or its parent's, offers no Delete, by button, menu
// or key: he is not asked to confirm what would be refused, and the entry stays. Nor does it offer
// Add child, whose editor could store no child of it. Chosen with an entry he may delete, Delete
// takes that one and says the other was refused.
TEST_F(DirectoriesPlainUser, AnEntryReadOnlyForHimOffersNeitherDeleteNorAddChild) {
    const struct {
        std::uint64_t kind;
        std::uint64_t id;
        QString caption;
    } cases[] = {
        {tavix::kRootTransactions, base.readOnlyCategory, QStringLiteral("Locked category")},
        {tavix::kRootTransactions, base.belowReadOnly, QStringLiteral("Below locked")},
        {tavix::kRootPayees, base.readOnlyPayee, QStringLiteral("Locked payee")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        frame.Setup(false, 0, c.kind);
        frame.BtExpandAllClick();
        ClickRow(frame, c.id);
        EXPECT_FALSE(frame.BtDelete->isEnabled());
        EXPECT_FALSE(frame.Delete1->isEnabled());
        EXPECT_FALSE(frame.BtAddSub->isEnabled());
        EXPECT_FALSE(frame.AddSub1->isEnabled());
        TTestResponder dialogs(FailTheTest());
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        frame.CategoriesTree->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(frame.CategoriesTree, Qt::Key_Delete);
        dialogs.VerifyAllAnswered();
        EXPECT_NE(Stored(c.id), nullptr);
    }

    frame.Setup(false, 0, tavix::kRootTransactions);
    frame.BtExpandAllClick();
    ClickRow(frame, base.hisCategory);
    EXPECT_TRUE(frame.BtAddSub->isEnabled());
    ClickRow(frame, base.readOnlyCategory);
    ClickRow(frame, base.hisCategory, Qt::ControlModifier);
    ASSERT_TRUE(frame.BtDelete->isEnabled());
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(QStringLiteral("Delete selected item(s)?"), MessageButton::Yes);
    dialogs.ExpectMessage(QStringLiteral("could not be deleted"), MessageButton::Ok);
    QTest::mouseClick(frame.BtDelete, Qt::LeftButton);
    dialogs.VerifyAllAnswered();
    ExpectPlainRefusal(dialogs.Asked().back());
    EXPECT_NE(Stored(base.readOnlyCategory), nullptr);
    EXPECT_EQ(Stored(base.hisCategory), nullptr);
}

TEST_F(DirectoriesPlainUser, DeletingAnEntryOnlyHisOwnEntriesNameWorks) {
    Delete(tavix::kRootTransactions, base.hisCategory, QStringLiteral("Bob's hobby"), Outcome::Deleted,
           By::Key);
    EXPECT_EQ(Stored(base.hisCategory), nullptr);
    EXPECT_EQ(Transaction(base.hisTransaction).category, 0u);
}

// An account that holds one closed entry beside one open one: deleting it would delete or change
// that entry, so the account stays with both.
TEST_F(DirectoriesPlainUser, AnAccountThatHoldsAClosedEntryStays) {
    const std::vector<TNamedEntry> held = NameOnePerClosedCase(
        [&](const TClosedCase&) {
            auto account = std::make_unique<tavix::TAccount>();
            account->name = u"Holds one";
            return db->AddEntry(account, tavix::NewEntryId());
        },
        [&](const TClosedCase&, tavix::TTransaction& t, std::uint64_t account) {
            // A case closed by its account is a transfer from that account into this one.
            if (t.targetAccount != base.openAccount) {
                t.sourceAccount = t.targetAccount;
                t.amountOut = 1;
            }
            t.targetAccount = account;
        });
    ASSERT_FALSE(HasFatalFailure());
    for (const TNamedEntry& h : held) {
        SCOPED_TRACE(CaseName(*h.closed));
        EXPECT_FALSE(accounts::DeleteAccountRow(*db, accounts::kAccountRow, h.entry));
        EXPECT_NE(db->FindEntry(h.entry, tavix::kTableGeneral), nullptr);
        const tavix::TTransaction now = Transaction(h.transaction);
        EXPECT_EQ(now.targetAccount, h.entry);
        EXPECT_EQ(now.header.stamp, before[h.transaction].header.stamp);
    }
}

// The accounts manager's question before a delete counts the account's transactions he may see.
TEST_F(DirectoriesPlainUser, TheDeleteQuestionCountsOnlyTheTransactionsHeMaySee) {
    std::size_t visible = base.ChangeableTransactions().size();
    for (const TClosedCase& closed : base.closed)
        if (!closed.hidden && closed.account == base.openAccount) ++visible;
    EXPECT_EQ(accounts::CountAccountTransactions(*db, base.openAccount), visible);
}

// Bob narrows each dictionary window by a search and takes it back, letter by letter or by the
// clear button: the list comes back in the order it had, and so does the next opening, whatever
// the search matched (an entry read-only for him and one below a group among them).
TEST_F(DirectoriesPlainUser, TakingTheSearchBackShowsTheListInItsOrder) {
    const struct {
        const char* name;
        std::uint64_t kind;
        std::uint64_t parent;
    } cases[] = {
        {"categories", tavix::kRootTransactions, tavix::kRootExpense},
        {"family members", tavix::kRootFamilyMembers, tavix::kRootFamilyMembers},
        {"payees", tavix::kRootPayees, tavix::kRootPayees},
        {"projects", tavix::kRootProjects, tavix::kRootProjects},
        {"tags", tavix::kRootTags, tavix::kRootTags},
    };
    ASSERT_NO_FATAL_FAILURE(AddAsAdministrator([&] {
        for (const auto& c : cases) {
            Add(u"Wanted inside", Add(u"Group", c.parent));
            Add(u"Alpha", c.parent);
            Add(u"Locked and wanted", c.parent, {}, true);
            Add(u"Omega wanted", c.parent);
        }
    }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Joined, so that a failure reads as the list the window showed.
        QString before, afterBackspace, afterClear, reopened;
        QStringList narrowed;
        const auto shownRows = [](const TFrameCategories& shown) { return RowNames(shown).join(u'|'); };
        TTestResponder dialogs(FailTheTest());
        const auto open = [&](const std::function<void(TFrameCategories&)>& use) {
            dialogs.ExpectModal(QStringLiteral("TFormTypes"), [&](QDialog& form) {
                TFrameCategories& shown = *static_cast<TFormTypes&>(form).FrameCategories1;
                use(shown);
                QTest::mouseClick(shown.BtCancel, Qt::LeftButton);
            });
            TFormTypes form(nullptr);
            form.Execute(c.kind);
        };
        open([&](TFrameCategories& shown) {
            before = shownRows(shown);
            shown.EdSearch->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(shown.EdSearch, QStringLiteral("wanted"));
            narrowed = RowNames(shown);
            for (int i = 0; i < 6; ++i)
                QTest::keyClick(shown.EdSearch, Qt::Key_Backspace);
            afterBackspace = shownRows(shown);
            QTest::keyClicks(shown.EdSearch, QStringLiteral("ALPHA"));
            shown.SearchClear->trigger();
            afterClear = shownRows(shown);
        });
        open([&](TFrameCategories& shown) { reopened = shownRows(shown); });
        dialogs.VerifyAllAnswered();
        EXPECT_EQ(narrowed.filter(QStringLiteral("wanted"), Qt::CaseInsensitive).size(), 3)
            << narrowed.join(u'|').toStdString();
        EXPECT_FALSE(narrowed.contains(QStringLiteral("Alpha"))) << "the search narrowed the list";
        EXPECT_EQ(afterBackspace.toStdString(), before.toStdString());
        EXPECT_EQ(afterClear.toStdString(), before.toStdString());
        EXPECT_EQ(reopened.toStdString(), before.toStdString());
    }
}

} // namespace

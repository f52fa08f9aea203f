// Passwords as salted hashes, clear-text passwords of older files, users and log-in.
#include "DataBaseTestKit.h"
#include "Passwords.h"

namespace tavix::testing {
namespace {

// The first four units hold the marker, the scheme and the two cost settings; the others carry
// salt and hash. Their range 0x0100 to 0x01FF has 256 values, one for each value of a byte, and
// never yields a zero unit.
TEST(PasswordHashTest, StoredFormIsMarkedSaltedAndFitsThePasswordField) {
    const std::u16string stored = HashPassword(u"correct horse");
    ASSERT_EQ(stored.size(), kHashedPasswordUnits);
    EXPECT_LE(stored.size(), static_cast<size_t>(TDataBaseHeader::kPasswordUnits));
    EXPECT_EQ(stored[0], kHashedPasswordMarker);
    EXPECT_EQ(stored[1], kPasswordSchemeArgon2id);
    EXPECT_EQ(stored[2], kPasswordOpsLimit);
    EXPECT_EQ(stored[3], kPasswordMemoryMiB);
    for (size_t i = 4; i < stored.size(); ++i) {
        EXPECT_GE(stored[i], 0x0100);
        EXPECT_LE(stored[i], 0x01FF);
    }
    EXPECT_NE(HashPassword(u"correct horse"), stored) << "every hash has a salt of its own";
    EXPECT_EQ(HashPassword(u""), u"");
}

// The stored text decides how the typed one is checked: a hash is recomputed, an empty one accepts
// anything because no password is set, and any other is compared as clear text, letter case
// included.
TEST(PasswordHashTest, VerifiesTypedTextExactly) {
    const std::u16string stored = HashPassword(u"Grüße, 世界");
    struct Case {
        const char* name;
        std::u16string stored;
        std::u16string typed;
        bool accepted;
    };
    const Case cases[] = {
        {"right", stored, u"Grüße, 世界", true},
        {"letter case", stored, u"grüße, 世界", false},
        {"one more unit", stored, u"Grüße, 世界 ", false},
        {"empty", stored, u"", false},
        {"nothing stored", u"", u"anything", true},
        {"clear text of an older file", u"Old", u"Old", true},
        {"clear text, other case", u"Old", u"old", false},
        {"clear text, prefix", u"Old", u"Ol", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VerifyPassword(c.stored, c.typed), c.accepted);
    }
}

// Units 2 and 3 set how much time and memory the hashing takes, so values out of bounds must be
// refused before any hashing starts. Otherwise a damaged file could stall the log-in or exhaust
// memory.
TEST(PasswordHashTest, CraftedStoredFormsAreRefusedWithoutWork) {
    const std::u16string stored = HashPassword(u"pw");
    auto with = [&](size_t unit, char16_t value) {
        std::u16string changed = stored;
        changed[unit] = value;
        return changed;
    };
    struct Case {
        const char* name;
        std::u16string stored;
    };
    // The last case is well formed, so only the comparison of the hashes can refuse it. It picks
    // 0x0101 if the unit already is 0x0100, which makes sure that the changed form differs from
    // the stored one.
    const Case cases[] = {
        {"unknown scheme", with(1, 2)},
        {"operations beyond the bound", with(2, 0xD000)},
        {"no operations", with(2, 0)},
        {"memory beyond the bound", with(3, 0xD000)},
        {"no memory", with(3, 0)},
        {"salt unit outside its range", with(5, 0x0041)},
        {"hash unit outside its range", with(30, 0xFFFF)},
        {"cut short", stored.substr(0, 30)},
        {"marker alone", std::u16string(1, kHashedPasswordMarker)},
        {"another hash", with(40, stored[40] == 0x0100 ? 0x0101 : 0x0100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VerifyPassword(c.stored, u"pw"));
    }
}

class DataBasePasswordTest : public DataBaseTest {
protected:
    void SetUp() override {
        DataBaseTest::SetUp();
        OpenNew(db, file);
    }

    // The administrator's password as the file on disk stores it.
    std::u16string PasswordInFile() const {
        // The header starts at byte 32, with the length at 48 inside it and the units from 50 on,
        // two bytes each; unit 3, for example, is at 32 + 50 + 6 = 88. The length is capped at the
        // 60 units the field holds.
        const Bytes bytes = ReadFileBytes(file);
        const uint8_t length = bytes[32 + 48];
        std::u16string password;
        for (int i = 0; i < std::min<int>(length, 60); ++i)
            password += static_cast<char16_t>(le::Get<uint16_t>(bytes.data() + 32 + 50 + 2 * i));
        return password;
    }

    // Writes the open data base as an older file would keep it: the password in clear text.
    void WriteWithClearPassword(const std::u16string& clear) {
        // Fills the header directly, because SetPassword would store a hash. The text may have at
        // most 60 units, as it is copied into the fixed field unchecked. The stamp 1234 is easy to
        // recognise when a test asks whether a save changed it.
        TDataBaseHeader& header = db.dataBaseHeader;
        header.password.fill(0);
        std::copy(clear.begin(), clear.end(), header.password.begin());
        header.passwordLength = static_cast<uint8_t>(clear.size());
        header.passwordStamp = 1234;
        WriteFileBytes(file, FileOfVersion(db, 440));
    }

    // The password goes in as clear text and stays so until a save hashes it. A currency of 0
    // means that the user has none of his own.
    uint64_t AddUser(const std::u16string& name, const std::u16string& password, uint64_t currency = 0) {
        auto user = std::make_unique<TUser>();
        user->name = name;
        user->password = password;
        user->passwordHint = u"hint of " + name;
        user->defaultCurrencyId = currency;
        return db.AddEntry(user, NewEntryId());
    }

    TDataBase db;
};

TEST_F(DataBasePasswordTest, SetPasswordStoresAHashThatTheFileKeeps) {
    const uint64_t stamp = db.dataBaseHeader.passwordStamp;
    ASSERT_TRUE(db.SetPassword(u"Secret"));
    EXPECT_TRUE(IsHashedPassword(db.GetPassword()));
    EXPECT_GT(db.dataBaseHeader.passwordStamp, stamp);
    EXPECT_TRUE(db.CheckPassword(0, u"Secret"));
    EXPECT_FALSE(db.CheckPassword(0, u"secret"));
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    EXPECT_EQ(PasswordInFile(), db.GetPassword());

    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    EXPECT_TRUE(reopened.CheckPassword(0, u"Secret"));
    EXPECT_EQ(reopened.Administrator().password, db.GetPassword());

    // An empty password is stored as empty and not as a hash, which removes the protection: any
    // typed text is accepted afterwards.
    ASSERT_TRUE(reopened.SetPassword(u""));
    EXPECT_EQ(reopened.GetPassword(), u"");
    EXPECT_TRUE(reopened.CheckPassword(0, u"anything"));
}

// Opening leaves the clear text as it is, so the log-in must work with it; only the save turns it
// into a hash.
TEST_F(DataBasePasswordTest, ClearTextPasswordOfAnOlderFileOpensAndIsHashedAtTheNextSave) {
    WriteWithClearPassword(u"Plain");
    TDataBase older;
    ASSERT_EQ(older.Open(file), DataBaseResult::Done);
    EXPECT_EQ(older.GetPassword(), u"Plain");
    EXPECT_TRUE(older.CheckPassword(0, u"Plain"));
    EXPECT_FALSE(older.CheckPassword(0, u"plain"));

    ASSERT_EQ(older.Save(true), DataBaseResult::Done);
    const std::u16string inFile = PasswordInFile();
    EXPECT_TRUE(IsHashedPassword(inFile));
    EXPECT_TRUE(VerifyPassword(inFile, u"Plain"));
    EXPECT_EQ(older.dataBaseHeader.passwordStamp, 1234u) << "the password itself did not change";
    const Bytes bytes = ReadFileBytes(file);
    // The rest of the field, up to its end at 170 inside the header, must be zero, so that no unit
    // of a longer earlier password stays in the file.
    EXPECT_EQ(Slice(bytes, 32 + 50 + 2 * kHashedPasswordUnits, 32 + 170),
              Bytes(170 - 50 - 2 * kHashedPasswordUnits, 0));
}

TEST_F(DataBasePasswordTest, PasswordUnitsPastTheLengthAreNotWritten) {
    db.dataBaseHeader.password.fill(u'x'); // an old password whose length was set to 0
    db.dataBaseHeader.passwordLength = 0;
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);
    const Bytes bytes = ReadFileBytes(file);
    EXPECT_EQ(Slice(bytes, 32 + 50, 32 + 170), Bytes(120, 0));
}

TEST_F(DataBasePasswordTest, LengthBeyondTheFieldGivesSixtyUnits) {
    WriteWithClearPassword(std::u16string(60, u'p'));
    Bytes bytes = ReadFileBytes(file);
    // Byte 80 is the stored length. All 60 units are filled, so reading by the false length of 200
    // would go on into the fields after the password.
    bytes[32 + 48] = 200;
    WriteFileBytes(file, bytes);
    TDataBase opened;
    ASSERT_EQ(opened.Open(file), DataBaseResult::Done);
    EXPECT_EQ(opened.GetPassword(), std::u16string(60, u'p'));
    ASSERT_EQ(opened.Close(true), DataBaseResult::Done);
    EXPECT_EQ(opened.GetPassword(), u"");
}

TEST_F(DataBasePasswordTest, UsersPasswordsAreHashedAtSaveAndNeverHandedOut) {
    const uint64_t ann = AddUser(u"Ann", u"ann's secret");
    const uint64_t bob = AddUser(u"Bob", u"");
    ASSERT_TRUE(db.SetPassword(u"admin"));
    // Slot 4 holds the administrator's password hint, which GetUsers hands out below with the
    // entry of id 0.
    db.SetCustomFieldName(4, u"The usual");
    ASSERT_EQ(db.Save(true), DataBaseResult::Done);

    const auto& stored = static_cast<const TUser&>(*db.FindEntry(ann, kTableGeneral));
    EXPECT_TRUE(IsHashedPassword(db.GetText(stored.passwordTextId)));
    EXPECT_TRUE(db.CheckPassword(ann, u"ann's secret"));
    EXPECT_FALSE(db.CheckPassword(ann, u"admin"));
    EXPECT_TRUE(db.CheckPassword(bob, u"")) << "a user without a password";
    // An unknown id is refused even with an empty password, unlike Bob, who exists and has none.
    EXPECT_FALSE(db.CheckPassword(424242, u""));

    TDataBase reopened;
    ASSERT_EQ(reopened.Open(file), DataBaseResult::Done);
    std::vector<TUser> users;
    reopened.GetUsers(users, true);
    // The administrator comes first with id 0, followed by Ann and Bob. With false as the argument
    // he is left out, which gives the 2 below.
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].header.id, 0u);
    EXPECT_EQ(users[0].passwordHint, u"The usual");
    EXPECT_EQ(users[1].name, u"Ann");
    EXPECT_EQ(users[1].passwordHint, u"hint of Ann");
    EXPECT_EQ(users[2].name, u"Bob");
    for (const TUser& user : users)
        EXPECT_EQ(user.password, u"");
    reopened.GetUsers(users, false);
    EXPECT_EQ(users.size(), 2u);
    std::vector<TUser> list;
    ASSERT_TRUE(reopened.GetUserList(list, false));
    ASSERT_EQ(list.size(), 2u);
    // GetUserList with false leaves the texts unread, so the names are empty although both users
    // are listed.
    EXPECT_EQ(list[0].name, u"");
}

TEST_F(DataBasePasswordTest, LogInTakesTheDefaultsFromTheHeaderAndTheUsersCurrency) {
    const uint64_t ann = AddUser(u"Ann", u"", BuiltInCurrencyId(1));
    // Users that an import, a merge or an older program made, and one whose currency was deleted.
    const uint64_t bob = AddUser(u"Bob", u"", 0);
    const uint64_t cy = AddUser(u"Cy", u"", 987654321);
    // This id does exist, but it belongs to an account. Log-in therefore has to check the kind of
    // the entry and not only that there is one.
    const uint64_t dee = AddUser(u"Dee", u"", db.defaultAccount);
    db.dataBaseHeader.defaultCurrencyId = kUsDollarId;
    // No account has to exist under this id: log-in takes the header's value over as it stands.
    db.dataBaseHeader.defaultAccountId = 99;
    db.dataBaseHeader.periodStart = ADate::FromYmd(2023, 0, 1);
    db.dataBaseHeader.periodEnd = ADate::FromYmd(2023, 11, 31);
    struct Case {
        const char* name;
        uint64_t user;
        bool known;
        uint64_t currency;
    };
    const Case cases[] = {
        {"administrator", 0, true, kUsDollarId},
        {"a user with a currency", ann, true, BuiltInCurrencyId(1)},
        {"a user without a currency", bob, true, kUsDollarId},
        {"a user whose currency is gone", cy, true, kUsDollarId},
        {"a user whose currency names an account", dee, true, kUsDollarId},
        {"nobody", 31337, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = db.currentUser;
        // Cleared in each round, so that the values checked below can only come from this log-in
        // and not from the one before. For the refused user, the zeros must still be there
        // afterwards.
        db.defaultCurrency = db.defaultAccount = 0;
        db.periodStart = db.periodEnd = ADate{0};
        EXPECT_EQ(db.SetCurrentUser(c.user), c.known);
        if (!c.known) {
            // A refused log-in changes nothing: the user before it stays, with what was in force.
            EXPECT_EQ(db.currentUser, before);
            EXPECT_EQ(db.defaultCurrency, 0u);
            EXPECT_EQ(db.defaultAccount, 0u);
            EXPECT_EQ(db.periodStart, ADate{0});
            continue;
        }
        EXPECT_EQ(db.currentUser, c.user);
        EXPECT_EQ(db.defaultCurrency, c.currency);
        EXPECT_EQ(db.defaultAccount, 99u);
        EXPECT_EQ(db.periodStart, ADate::FromYmd(2023, 0, 1));
        EXPECT_EQ(db.periodEnd, ADate::FromYmd(2023, 11, 31));
    }
}

// After closing, the password reads as empty and can't be set, so a caller must not take the empty
// text as a sign that the file has no password.
TEST_F(DataBasePasswordTest, ClosedDataBaseHasNoPassword) {
    ASSERT_TRUE(db.SetPassword(u"x"));
    ASSERT_EQ(db.Close(true), DataBaseResult::Done);
    EXPECT_EQ(db.GetPassword(), u"");
    EXPECT_FALSE(db.SetPassword(u"y"));
}

} // namespace
} // namespace tavix::testing

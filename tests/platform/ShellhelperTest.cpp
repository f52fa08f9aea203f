/*
 * Checks how shell targets are resolved and how a folder is asked for, without opening anything on
 * the desktop. The first test runs a table of strings through ResolveShellTarget, using real files
 * the fixture makes in a temporary folder. The second scripts the folder dialog's answers
 * beforehand, calls BrowseForFolder and then reads back what the dialog was asked.
 */
#include "Shellhelper.h"

#include "GuiTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class ShellhelperTest : public GuiTest {
protected:
    // A fatal failure here keeps the test body from running, so no test makes files without a
    // folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Permissions are set only after the content is written, so a file can end up without write
    // permission, as receipt.sh does. The default leaves out the execute bit.
    QString MakeFile(const QString& name,
                     QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        file.setPermissions(permissions);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(ShellhelperTest, OnlyDocumentsAndWebOrMailAddressesGoToTheDesktop) {
    const QString document = MakeFile(QStringLiteral("receipt.pdf"));
    const QString program = MakeFile(QStringLiteral("receipt.sh"), QFile::ReadOwner | QFile::ExeOwner);
    // Not executable and with the same content as the document, so only its name can get it
    // refused; the capitals require a match that ignores case.
    const QString launcher = MakeFile(QStringLiteral("Receipt.DESKTOP"));

    struct Case {
        const char* name;
        QString target;
        bool opens;
    };
    const Case cases[] = {
        {"https address", QStringLiteral("https://example.org/support.html"), true},
        {"http address with query", QStringLiteral("http://example.org/update.php?version=1&build=2"), true},
        {"mail address", QStringLiteral("mailto:help@example.org"), true},
        {"existing document by path", document, true},
        {"existing document as file address", QUrl::fromLocalFile(document).toString(), true},
        {"folder", folder.path(), true},
        {"surrounding blanks", QStringLiteral("  https://example.org  "), true},
        {"empty", QString(), false},
        {"missing file", folder.filePath(QStringLiteral("gone.pdf")), false},
        {"relative path", QStringLiteral("receipt.pdf"), false},
        {"program", program, false},
        {"desktop launcher", launcher, false},
        {"command line", QStringLiteral("sh -c 'rm -rf ~'"), false},
        {"script address", QStringLiteral("javascript:alert(1)"), false},
        {"other scheme", QStringLiteral("ftp://example.org/a"), false},
        {"web address without host", QStringLiteral("https://"), false},
        {"mail address without recipient", QStringLiteral("mailto:"), false},
        {"windows path", QStringLiteral("C:\\Help\\help_en.chm"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveShellTarget(c.target).has_value(), c.opens);
    }
    // The table checks only whether a target resolves; this checks that a plain path becomes a
    // file URL.
    EXPECT_EQ(ResolveShellTarget(document), QUrl::fromLocalFile(document));
}

TEST_F(ShellhelperTest, BrowseForFolderStartsAtThePathAndChangesItOnlyWhenChosen) {
    TTestResponder dialogs(FailTheTest());
    // Answers are used in call order: the first call is cancelled, the second picks the Backup
    // folder.
    dialogs.ExpectFolder(std::nullopt).ExpectFolder(QStringLiteral("/home/me/Backup"));

    QString path = QStringLiteral("/home/me");
    EXPECT_FALSE(BrowseForFolder(nullptr, QStringLiteral("Select folder"), path));
    EXPECT_EQ(path, QStringLiteral("/home/me"));

    EXPECT_TRUE(BrowseForFolder(nullptr, QStringLiteral("Select folder"), path));
    EXPECT_EQ(path, QStringLiteral("/home/me/Backup"));

    // Fatal, because the lines below index into the list.
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].text, QStringLiteral("Select folder"));
    EXPECT_EQ(dialogs.Asked()[0].folder, QStringLiteral("/home/me"));
}

} // namespace

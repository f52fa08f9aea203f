/*
 * Checks the text in which a list of attached files is stored, and the rules for opening one of
 * them. The text tests work on invented paths: a stored text is split at semicolons, its entries
 * are resolved against a Places value, and the resolved paths are joined into stored forms again.
 * The opening tests need real files, so each of them builds its own ScratchFolder, which is
 * deleted when the test ends.
 */
#include "AttachedFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace {

using AttachedFiles::Places;

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "attached-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so the pattern has to be a writable
        // string and holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // With an error_code remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const char* child) const { return path_ / child; }

private:
    std::filesystem::path path_;
};

// Converts to narrow text, so that a failed comparison prints readable paths.
std::string Utf8(const std::u16string& text) {
    return std::filesystem::path(text).string();
}

TEST(AttachedFilesText, EmptyEntriesAreSkippedAndTheTextEndsWithTheSeparator) {
    // No path below lies under either place, so joining leaves the paths unshortened and the rows
    // test the separators alone.
    const Places elsewhere{u"/home/ann/Money/", u"/media/usb/"};
    struct Case {
        const char16_t* text;
        std::size_t files;
        const char16_t* written;
    };
    // Empty entries vanish wherever they stand, but a blank before the separator belongs to the
    // file name and survives the round trip.
    const Case cases[] = {
        {u"", 0, u""},
        {u";;", 0, u""},
        {u"E:\\a.txt;;E:\\b.txt", 2, u"E:\\a.txt;E:\\b.txt;"},
        {u";E:\\a.txt;E:\\b.txt", 2, u"E:\\a.txt;E:\\b.txt;"},
        {u"E:\\a.txt;E:\\b.txt", 2, u"E:\\a.txt;E:\\b.txt;"},
        {u"/srv/a b.txt ;", 1, u"/srv/a b.txt ;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        std::vector<std::u16string> resolved;
        for (const std::u16string& stored : AttachedFiles::SplitFilesText(c.text))
            resolved.push_back(AttachedFiles::ResolveStoredPath(stored, elsewhere));
        EXPECT_EQ(resolved.size(), c.files);
        EXPECT_EQ(Utf8(AttachedFiles::JoinFilesText(resolved, elsewhere)), Utf8(c.written));
    }
}

TEST(AttachedFilesText, StoredFormsAndTheirResolution) {
    const Places places{u"/home/ann/Money/", u"/media/usb/"};
    struct Case {
        const char* name;
        Places places;
        const char16_t* path;
        const char16_t* stored;
    };
    // A leading "." stands for the data-base folder: "/home/ann/Money/scans/r1.pdf" loses
    // "/home/ann/Money/" and becomes ".scans/r1.pdf". A leading ":" stands for the program's file
    // system, and there the slash is kept: ":/Docs/contract.doc". The comparison of folders
    // respects letter case, and a path matching neither place is stored whole.
    const Case cases[] = {
        {"below the data-base folder", places, u"/home/ann/Money/scans/r1.pdf", u".scans/r1.pdf"},
        {"directly in the data-base folder", places, u"/home/ann/Money/r1.pdf", u".r1.pdf"},
        {"a folder differing in letter case", places, u"/home/ann/money/r1.pdf", u"/home/ann/money/r1.pdf"},
        {"on the program's file system", places, u"/media/usb/Docs/contract.doc", u":/Docs/contract.doc"},
        {"both: the data-base form wins",
         {u"/media/usb/Money/", u"/media/usb/"},
         u"/media/usb/Money/a.pdf",
         u".a.pdf"},
        {"program on the root file system", {u"", u"/"}, u"/home/ann/a.pdf", u":/home/ann/a.pdf"},
        {"elsewhere", places, u"/srv/photos/a.jpg", u"/srv/photos/a.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string stored = AttachedFiles::StoredFormOfPath(c.path, c.places);
        EXPECT_EQ(Utf8(stored), Utf8(c.stored));
        EXPECT_EQ(Utf8(AttachedFiles::ResolveStoredPath(stored, c.places)), Utf8(c.path));
    }
}

TEST(AttachedFilesText, StoredPathsFollowAMovedDataBaseAndAnotherMountPoint) {
    // The places count at the time of reading: "." now leads to "/backup/" and ":" to
    // "/mnt/stick", while a path without a mark stays as it was.
    const Places moved{u"/backup/", u"/mnt/stick/"};
    EXPECT_EQ(Utf8(AttachedFiles::ResolveStoredPath(u".scans/r1.pdf", moved)), "/backup/scans/r1.pdf");
    EXPECT_EQ(Utf8(AttachedFiles::ResolveStoredPath(u":/Docs/contract.doc", moved)),
              "/mnt/stick/Docs/contract.doc");
    EXPECT_EQ(Utf8(AttachedFiles::ResolveStoredPath(u"E:\\Photos\\a.jpg", moved)), "E:\\Photos\\a.jpg");
}

TEST(AttachedFilesText, PathsThatCannotBeStoredOrProbed) {
    EXPECT_TRUE(AttachedFiles::CanBeStored(u"/home/ann/a.pdf"));
    // A semicolon in the name would split the path into two entries on reading.
    EXPECT_FALSE(AttachedFiles::CanBeStored(u"/home/ann/a;b.pdf"));

    struct Case {
        const char16_t* path;
        bool local;
    };
    // Only a path with one leading slash counts as local here; a doubled slash, a scheme, a drive
    // letter or a relative path does not.
    const Case cases[] = {{u"/home/ann/a.pdf", true},    {u"//server/share/a.pdf", false},
                          {u"\\\\server\\a.pdf", false}, {u"smb://server/a.pdf", false},
                          {u"E:\\a.txt", false},         {u"relative/a.txt", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        EXPECT_EQ(AttachedFiles::IsLocalPath(c.path), c.local);
    }
    EXPECT_EQ(Utf8(AttachedFiles::FileNamePart(u"/home/ann/a.pdf")), "a.pdf");
    // The folder keeps its last separator, slash or backslash, so folder and name put together
    // give the path again.
    EXPECT_EQ(Utf8(AttachedFiles::FolderPart(u"/home/ann/a.pdf")), "/home/ann/");
    EXPECT_EQ(Utf8(AttachedFiles::FolderPart(u"E:\\Docs\\a.doc")), "E:\\Docs\\");
}

TEST(AttachedFilesOpening, OnlyExistingRegularFilesAndProgramsAskFirst) {
    ScratchFolder folder;
    const auto make = [&folder](const char* name) {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is used.
        std::ofstream(folder / name) << "x";
        return folder / name;
    };
    const std::filesystem::path document = make("letter.pdf");
    // No execute permission is set here, so the ending alone must give the script away, in
    // capitals too; "tool" has no ending and is recognised by its permission.
    const std::filesystem::path script = make("tidy.SH");
    const std::filesystem::path program = make("tool");
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::create_symlink(document, folder / "link.pdf");

    EXPECT_EQ(AttachedFiles::OpenableFile(document), std::filesystem::canonical(document));
    EXPECT_EQ(AttachedFiles::OpenableFile(folder / "link.pdf"), std::filesystem::canonical(document));
    EXPECT_TRUE(AttachedFiles::OpenableFile(folder / "missing.pdf").empty());
    EXPECT_TRUE(AttachedFiles::OpenableFile(folder.Path()).empty());
    EXPECT_TRUE(AttachedFiles::OpenableFile("letter.pdf").empty());

    EXPECT_FALSE(AttachedFiles::RunsWhenOpened(document));
    EXPECT_TRUE(AttachedFiles::RunsWhenOpened(script));
    EXPECT_TRUE(AttachedFiles::RunsWhenOpened(program));
}

TEST(AttachedFilesOpening, TheFileSystemRootHoldsThePath) {
    ScratchFolder folder;
    const std::u16string root = AttachedFiles::FileSystemRootOf(folder.Path());
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), u'/');
    // The added slash lets the folder itself be the root, as roots end in one.
    EXPECT_TRUE((std::filesystem::canonical(folder.Path()).u16string() + u"/").starts_with(root));
}

} // namespace

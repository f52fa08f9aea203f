/*
 * Keeps the files attached to an entry, shows them as rows, and lets the user add, remove and open
 * them. SetFilesText splits the stored text into files_, and GetFilesText turns files_ back into
 * text. RefreshList makes one list item per file in the same order, so a row number is an index
 * into files_, and the delegate, the delete button and FocusedFile all rely on that. Code that
 * changes files_ has to call RefreshList afterwards, which also updates the buttons and posts the
 * relayout to the owner.
 */
#include "UnitFileSelectorFrame.h"

#include "DataBase.h"
#include "DialogService.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "StartModes.h"
#include "SymbolicIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 8;
// The button row of 22 and the layout spacing of 1 put the list at 23.
constexpr int kListTop = 23;
constexpr int kRowHeight = 40;
constexpr int kHeaderRoom = 32;

QToolButton* MakeButton(QWidget* parent, const char* name, const char* icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    button->setMinimumSize(33, 22);
    return button;
}

// Rows of two lines: the file name, and below it the folder or, for a file that was not there,
// the missing-file text in red.
class FileRowDelegate final : public QStyledItemDelegate {
public:
    // The list owns its delegate: a view never deletes the delegate it was given.
    FileRowDelegate(const TFrameFileSelector& frame, QObject* owner)
        : QStyledItemDelegate(owner), frame_(frame) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        const QRect rect = option.rect;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->fillRect(rect, selected
                                    ? option.palette.highlight()
                                    : QBrush(row % 2 == 0 ? QColor(255, 255, 255) : QColor(247, 247, 247)));
        painter->setPen(QColor(216, 216, 216));
        painter->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        // Only the first row draws its top edge; for the others the bottom line of the row above
        // serves, and a second line would make the border look double.
        if (row == 0) painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        const auto& files = frame_.Files();
        if (row >= 0 && row < static_cast<int>(files.size())) {
            const TFrameFileSelector::FileInfo& file = files[static_cast<std::size_t>(row)];
            if (!file.icon.isNull()) file.icon.paint(painter, QRect(rect.left() + 4, rect.top() + 4, 32, 32));
            const QColor text = selected ? option.palette.color(QPalette::HighlightedText)
                                         : option.palette.color(QPalette::WindowText);
            painter->setPen(text);
            painter->setFont(option.font);
            const QFontMetrics metrics(option.font);
            // drawText takes the baseline, not the top, so the ascent is added: with an ascent of
            // 12 the baseline lies 16 below the row's top and the text begins at 4. The 40 leaves
            // a gap of 4 after the icon, which spans 4 to 36.
            painter->drawText(rect.left() + 40, rect.top() + 4 + metrics.ascent(), file.name);
            QFont small = option.font;
            small.setPointSize(8);
            painter->setFont(small);
            const QFontMetrics smallMetrics(small);
            // A path that was not probed is never called missing, because nobody looked for it;
            // its row shows the folder as usual.
            const bool missing = file.probed && !file.exists;
            painter->setPen(missing ? QColor(Qt::red) : selected ? QColor(Qt::white) : QColor(160, 160, 160));
            painter->drawText(rect.left() + 40, rect.top() + 21 + smallMetrics.ascent(),
                              missing ? frame_.MissingFileText() : file.folder);
        }
        painter->restore();
    }

private:
    // The delegate is a child of the list and the list a child of the frame, so it goes when the
    // frame goes.
    const TFrameFileSelector& frame_;
};

} // namespace

TFrameFileSelector::TFrameFileSelector(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameFileSelector1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(1);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    lbFiles_ = new QLabel(this);
    lbFiles_->setObjectName(QStringLiteral("LbFiles"));
    btAdd_ = MakeButton(this, "BtAdd", "list-add-symbolic");
    btDel_ = MakeButton(this, "BtDel", "list-remove-symbolic");
    btOpenFolder_ = MakeButton(this, "BtOpenFolder", "folder-open-symbolic");
    row->addWidget(lbFiles_, 1);
    // The buttons stay at the right while the hint is hidden.
    row->addStretch();
    row->addWidget(btAdd_);
    row->addWidget(btDel_);
    row->addWidget(btOpenFolder_);
    layout->addLayout(row);
    filesList_ = new QListWidget(this);
    filesList_->setObjectName(QStringLiteral("FilesList"));
    filesList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    filesList_->setFrameShape(QFrame::NoFrame);
    filesList_->setItemDelegate(new FileRowDelegate(*this, filesList_));
    // Holds only while every row has the same height; rows of differing heights would be laid out
    // wrongly.
    filesList_->setUniformItemSizes(true);
    filesList_->setBackgroundRole(QPalette::Button);
    layout->addWidget(filesList_, 1);
    filesList_->hide();

    connect(btAdd_, &QToolButton::clicked, this, &TFrameFileSelector::BtAddClick);
    connect(btDel_, &QToolButton::clicked, this, &TFrameFileSelector::BtDelClick);
    connect(btOpenFolder_, &QToolButton::clicked, this, &TFrameFileSelector::BtOpenFolderClick);
    connect(filesList_, &QListWidget::itemDoubleClicked, this, &TFrameFileSelector::FilesListDblClick);
    connect(filesList_, &QListWidget::itemSelectionChanged, this, &TFrameFileSelector::UpdateButtons);
    UpdateButtons();
}

// Belongs before SetFilesText, whose refresh posts to owner_ and whose rows may need missingText_.
void TFrameFileSelector::Initialize(const WindowHandle& owner) {
    owner_ = owner;
    missingText_ = ToQString(Translate(2060, u"file not found (deleted or moved)"));
    lbFiles_->setText(ToQString(Translate(2062, u"Click + to add file")));
    QPalette palette = lbFiles_->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    lbFiles_->setPalette(palette);
}

AttachedFiles::Places TFrameFileSelector::Places() const {
    if (placesSet_) return places_;
    AttachedFiles::Places places;
    const TDataBase* db = GetDataBase();
    if (db != nullptr && !db->FileName().empty()) {
        places.dataBaseFolder = db->FileName().parent_path().u16string();
        // The folder is kept with a closing slash: "/home/u/money.db" gives "/home/u/", while
        // "/money.db" gives "/", which already ends in one. The empty test comes first because
        // back() must not be called on an empty string.
        if (places.dataBaseFolder.empty() || places.dataBaseFolder.back() != u'/')
            places.dataBaseFolder.push_back(u'/');
    }
    places.programRoot = AttachedFiles::FileSystemRootOf(GetExecutableFolder());
    return places;
}

void TFrameFileSelector::SetFilesText(const QString& text) {
    files_.clear();
    for (const std::u16string& stored : AttachedFiles::SplitFilesText(ToU16(text)))
        AddFile(ToQString(stored));
    storedText_ = text;
    // The snapshot is taken from files_ and not from the split text, because AddFile skips empty
    // parts and resolves the paths; GetFilesText compares like with like.
    shownPaths_.clear();
    for (const FileInfo& file : files_)
        shownPaths_.push_back(file.path);
    RefreshList();
}

QString TFrameFileSelector::GetFilesText() const {
    std::vector<std::u16string> paths;
    paths.reserve(files_.size());
    // Untouched files give back the loaded text letter for letter instead of a newly joined one.
    // Order counts: after loading a and b, removing b and adding it again still matches, but doing
    // so with a leaves b, a and is joined anew. The size test also guards the loop, where
    // shownPaths_[i] is read only while asShown is true.
    bool asShown = files_.size() == shownPaths_.size();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        paths.push_back(ToU16(files_[i].path));
        asShown = asShown && files_[i].path == shownPaths_[i];
    }
    if (asShown) return storedText_;
    return ToQString(AttachedFiles::JoinFilesText(paths, Places()));
}

// Only appends; the caller refreshes the list, so SetFilesText can add many files with one
// refresh. The disk is asked once, here, and only for local paths, so a file deleted later keeps
// its row unchanged until the text is set again.
void TFrameFileSelector::AddFile(const QString& path) {
    if (path.isEmpty()) return;
    const std::u16string resolved = AttachedFiles::ResolveStoredPath(ToU16(path), Places());
    FileInfo file;
    file.path = ToQString(resolved);
    file.name = ToQString(AttachedFiles::FileNamePart(resolved));
    file.folder = ToQString(AttachedFiles::FolderPart(resolved));
    file.probed = AttachedFiles::IsLocalPath(resolved);
    if (file.probed) {
        const QFileInfo info(file.path);
        file.exists = info.exists();
        if (file.exists) file.icon = QFileIconProvider().icon(info);
    }
    files_.push_back(std::move(file));
}

// Two files ask for 2 * 40 + 16 + 23 + 32 = 151, an empty frame for 71.
int TFrameFileSelector::GetPreferredHeight() const {
    return static_cast<int>(files_.size()) * kRowHeight + 2 * kMargin + kListTop + kHeaderRoom;
}

void TFrameFileSelector::RefreshList() {
    filesList_->clear();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        auto* item = new QListWidgetItem(filesList_);
        item->setSizeHint(QSize(0, kRowHeight));
        // Kept for readers of the list; the delegate draws the row.
        item->setData(Qt::AccessibleTextRole, files_[i].path);
    }
    filesList_->setVisible(!files_.empty());
    lbFiles_->setVisible(files_.empty());
    UpdateButtons();
    PostWindowMessage(owner_, FrameMessage::Relayout, 0, 0);
}

void TFrameFileSelector::UpdateButtons() {
    const bool selected = !filesList_->selectedItems().isEmpty();
    btDel_->setEnabled(selected);
    btOpenFolder_->setEnabled(selected);
}

void TFrameFileSelector::BtAddClick() {
    FileDialogRequest request;
    request.parent = this;
    request.kind = FileDialogKind::Open;
    const FileDialogResult chosen = Dialogs().ShowFileDialog(request);
    if (!chosen.accepted || chosen.path.isEmpty()) return;
    // The text keeps files apart by ";", so such a name would come back as two broken paths.
    if (!AttachedFiles::CanBeStored(ToU16(chosen.path))) {
        ShowWarningBox(this,
                       QStringLiteral("The file cannot be attached because its name contains \";\":\n%1")
                           .arg(chosen.path));
        return;
    }
    // A file the user picks is kept by its full path, which the stored forms then shorten.
    AddFile(QFileInfo(chosen.path).absoluteFilePath());
    RefreshList();
}

// The selection has to be read before RefreshList, which clears it along with the items. Kept
// entries are moved out of files_, so the old vector is replaced before it is read again.
void TFrameFileSelector::BtDelClick() {
    std::vector<FileInfo> kept;
    for (std::size_t row = 0; row < files_.size(); ++row) {
        const QListWidgetItem* item = filesList_->item(static_cast<int>(row));
        if (item == nullptr || !item->isSelected()) kept.push_back(std::move(files_[row]));
    }
    files_ = std::move(kept);
    RefreshList();
}

// Goes by the current row, not the selection, so with several rows selected only one file is
// opened. The row is -1 when there is none. The pointer leads into files_ and is good only until
// that vector changes.
const TFrameFileSelector::FileInfo* TFrameFileSelector::FocusedFile() const {
    const int row = filesList_->currentRow();
    if (row < 0 || row >= static_cast<int>(files_.size())) return nullptr;
    return &files_[static_cast<std::size_t>(row)];
}

void TFrameFileSelector::FilesListDblClick() {
    const FileInfo* file = FocusedFile();
    if (file == nullptr) return;
    // A path that was not probed is not handed to OpenableFile; it gets the empty path and so ends
    // in the warning below.
    const std::filesystem::path openable =
        file->probed ? AttachedFiles::OpenableFile(QStringToPath(file->path)) : std::filesystem::path();
    if (openable.empty()) {
        ShowWarningBox(this, QStringLiteral("The file cannot be opened:\n%1").arg(file->path));
        return;
    }
    // From here on only openable and full are used, so the pointer into files_ need not last while
    // the question is on screen.
    const QString full = PathToQString(openable);
    if (AttachedFiles::RunsWhenOpened(openable) &&
        !AskYesNo(this, QStringLiteral(
                            "This file is a program or a script and would be run:\n%1\n\nOpen it anyway?")
                            .arg(full)))
        return;
    if (!Dialogs().ShellOpen(full))
        ShowWarningBox(this, QStringLiteral("The file could not be opened:\n%1").arg(full));
}

void TFrameFileSelector::BtOpenFolderClick() {
    const FileInfo* file = FocusedFile();
    if (file == nullptr || !file->probed) return;
    // Only the folder has to exist, so the place of a missing file can still be opened.
    const QFileInfo folder(file->folder);
    if (!folder.isDir()) {
        ShowWarningBox(this, QStringLiteral("The folder cannot be opened:\n%1").arg(file->folder));
        return;
    }
    Dialogs().ShellOpen(folder.canonicalFilePath());
}

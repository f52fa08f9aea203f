/*
 * Lets the user import a delimited text file: options at the top, a preview grid below, and a
 * column type chosen for each column by its caption. Execute loads the stored profiles and
 * accounts, then CBProfileChange puts a profile into the fields and FillPreviewGrid reads the file
 * into rows_. The grid model holds pointers to rows_ and roles_, so it has to be detached before
 * the rows change. ready_ holds back refills while fields are set by code. BtOKClick turns rows
 * and roles into candidates and hands them to the common preview, which books them.
 */
#include "UnitImportFromCsv.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <set>

#include "CsvUnreadColumns.h"
#include "DataBase.h"
#include "DatePatterns.h"
#include "DialogService.h"
#include "ImportCommon.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "StatementConversion.h"
#include "StatementText.h"

using namespace importwindows;
using ExportUtils::CsvRows;

namespace {

// Holds the window's size and the numbered list of profile names. The options of a profile lie in
// a section of their own, named by CsvProfileSection.
constexpr const char* kSection = "CSVImport";
// Left untranslated because the name is also the key its settings section is made from: in another
// language the stored options would not be found.
const QString kDefaultProfile = QStringLiteral("Default");
// The roles in the order the caption menu offers them.
constexpr int32_t kMenuRoles[] = {-1, 0, 1, 2, 3, 11, 12, 13, 6, 7, 8, 9, 10, 4, 5};

// Days in messages follow the user's own short date pattern, not the date format typed for the
// file.
QString DayText(DayCount day) {
    return ToQString(
        FormatDateWith(day, GetSettings()->FormatSettings.ShortDatePattern, GetSettings()->FormatSettings));
}

// A block's balance that is none of the chosen account's: the file's blocks name no account and
// do not follow on from each other, so they are several accounts' that all went to this one.
QString UnheldBalanceText(TDataBase& db, uint64_t account, DayCount day, double statementBalance) {
    // Both values go into one arg() call, so a percent sign inside the first text cannot be taken
    // for the place of the second.
    return ToQString(Translate(19135,
                               u"The statement's balance on %1: %2, of a block that does not follow on "
                               u"from the one before and names no account: it is held against no "
                               u"account."))
        .arg(DayText(day), ToQString(db.FormatAccountAmount(statementBalance, account, true)));
}

// Reads balance.opening without testing it, so it may be called only for a block that has an
// opening balance. With opening 100, bookings of -30 and a closing amount of 75, the text says
// together 70, not 75.
QString BlockSumText(TDataBase& db, uint64_t account, const ExportUtils::TCsvClosingBalance& balance) {
    const auto money = [&](double value) { return ToQString(db.FormatAccountAmount(value, account, true)); };
    return ToQString(Translate(19136,
                               u"The block closing on %1: opening balance %2, bookings %3 (lines: %4), "
                               u"together %5, not %6. A line of the block may be unreadable or missing."))
        .arg(DayText(balance.day), money(*balance.opening), money(balance.booked),
             QString::number(balance.bookings), money(*balance.opening + balance.booked),
             money(balance.amount));
}

} // namespace

// Gives the caption shown in the menu, the grid header and the messages. The numbers are also what
// profiles store under ColType_, so giving a role another number would change the meaning of saved
// profiles. A number outside the list still gets a text: 14 becomes "Column #14".
QString ColumnTypeName(int32_t role) {
    switch (role) {
    case -1:
        return ToQString(Translate(19022, u"<none>"));
    case 0:
        return ToQString(Translate(401, u"Name"));
    case 1:
        return ToQString(Translate(405, u"Comment"));
    case 2:
        return ToQString(Translate(400, u"Date"));
    case 3:
        return ToQString(Translate(403, u"Amount"));
    case 4:
        return ToQString(Translate(406, u"Category"));
    case 5:
        return ToQString(Translate(407, u"Family member"));
    case 6:
        return ToQString(Translate(404, u"Price"));
    case 7:
        return ToQString(Translate(402, u"Quantity"));
    case 8:
        return ToQString(Translate(409, u"Account"));
    case 9:
        return ToQString(Translate(423, u"Withdraw account"));
    case 10:
        return ToQString(Translate(424, u"Target account"));
    case 11:
        return ToQString(Translate(421, u"Debit"));
    case 12:
        return ToQString(Translate(422, u"Credit"));
    case 13:
        return ToQString(Translate(19137, u"Debit/credit mark"));
    default:
        return QStringLiteral("Column #") + QString::number(role);
    }
}

// Keeps the pointer and copies no rows: they must outlive their use here, and the caller detaches
// the model with a null pointer before changing them. The reset makes the view drop its indexes,
// since rows and columns may both be different.
void TCsvGridModel::Set(const CsvRows* rows, uint32_t firstRow, uint32_t fieldCount) {
    beginResetModel();
    rows_ = rows;
    // The first row counts from 1, the offset from 0: row 3 gives offset 2, and both 0 and 1 start
    // at the top.
    first_ = firstRow > 0 ? firstRow - 1 : 0;
    fields_ = fieldCount;
    endResetModel();
}

// The model looks at the caller's vector, so a changed role shows once the header is told to
// repaint. Without columns there is no valid last section (it would be -1), hence the test.
void TCsvGridModel::SetRoles(const std::vector<int32_t>* roles) {
    roles_ = roles;
    if (fields_ > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, static_cast<int>(fields_) - 1);
}

// The first row may lie past the end of the file. With 10 rows, offset 2 leaves 8; offset 12 must
// give 0 here, as the unsigned subtraction below would wrap to a huge number.
int TCsvGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || rows_ == nullptr || first_ >= rows_->size()) return 0;
    return static_cast<int>(rows_->size() - first_);
}

int TCsvGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_);
}

// Cells are read from the rows on demand, which keeps a large file from being held a second time
// as table items.
QVariant TCsvGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || rows_ == nullptr) return {};
    // View row 0 is the first row to import, so the offset is added to reach the row in the file.
    const ExportUtils::CsvRowView row = (*rows_)[first_ + static_cast<std::size_t>(index.row())];
    if (row.StrayQuote()) {
        // The row holds a quote that never closed: it was read as an ordinary character.
        if (role == Qt::BackgroundRole) return QColor(255, 228, 196);
        if (role == Qt::ToolTipRole)
            return ToQString(Translate(19100, u"A quote in this row never closes; it is read as an ordinary "
                                              u"character."));
    }
    if (role != Qt::DisplayRole) return {};
    const auto column = static_cast<std::size_t>(index.column());
    // A row may have fewer fields than the widest one; its cells past the end show empty.
    return column < row.size() ? ToQString(row[column]) : QString();
}

QVariant TCsvGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Shows the row's number among all rows read, not in the view: with offset 2 the top row is
    // labelled 3. StrayQuoteNote counts the same way, so its numbers can be found in the grid.
    if (orientation == Qt::Vertical) return static_cast<int>(first_) + section + 1;
    // A column beyond the roles known so far is captioned with its number, counted from 1.
    if (roles_ != nullptr && section < static_cast<int>(roles_->size()))
        return ColumnTypeName((*roles_)[static_cast<std::size_t>(section)]);
    return section + 1;
}

// Builds the controls and connects them last, so the items added here reach no slot. Encodings,
// accounts and profiles are left to Execute, which needs the database and the file.
TFormImportFromCSV::TFormImportFromCSV(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormImportFromCSV"));
    setMinimumSize(841, 400);
    resize(825, 633);
    const auto named = [this](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    profile_ = named(new QComboBox(this), "CBProfile");
    profile_->setEditable(true);
    // Enter in the editable field would otherwise add the typed text as an item with no profile
    // behind it; a new name comes in through BtSaveProfileClick.
    profile_->setInsertPolicy(QComboBox::NoInsert);
    saveProfile_ = named(new QPushButton(this), "BtSaveProfile");
    saveProfile_->setAutoDefault(false); // Enter after saving a profile books, as from every field
    encoding_ = named(new QComboBox(this), "CBEncoding");
    dateFormat_ = named(new QComboBox(this), "CBDateFormat");
    dateFormat_->setEditable(true);
    dateFormat_->addItems(
        {QStringLiteral("dd/MM/yy"), QStringLiteral("MM/dd/yy"), QStringLiteral("dd.MM.yy")});
    accountsBox_ = named(new QComboBox(this), "CBAccounts");
    firstRow_ = named(new QSpinBox(this), "EdSkipRows");
    // The lower limit of 1 matters: BtOKClick subtracts 1 from this value as an unsigned number.
    firstRow_->setRange(1, 32767);
    delimiter_ = named(new QComboBox(this), "CBDelimiter");
    delimiter_->setEditable(true);
    delimiter_->addItems({QStringLiteral("TAB"), QStringLiteral(";"), QStringLiteral(",")});
    decimal_ = named(new QComboBox(this), "CBDecimalSeparator");
    decimal_->setEditable(true);
    decimal_->addItems({QStringLiteral("."), QStringLiteral(",")});
    duplicates_ = named(new QCheckBox(this), "CBDuplicates");
    duplicates_->setChecked(true);
    status_ = named(new QLabel(this), "LbStatus");
    grid_ = named(new QTableView(this), "PreviewGrid");
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setWordWrap(false);
    grid_->setTabKeyNavigation(false); // Tab leaves for OK; the arrows go from cell to cell
    grid_->verticalHeader()->setDefaultSectionSize(22);
    // Without this the header sends no sectionClicked, and a click on a caption would open no
    // menu.
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    // Column widths are measured on about 100 rows instead of the whole file, which keeps resizing
    // quick when there are many.
    grid_->horizontalHeader()->setResizeContentsPrecision(100);
    model_ = new TCsvGridModel(this);
    grid_->setModel(model_);
    typeMenu_ = named(new QMenu(this), "TypeMenu");
    ok_ = named(new QPushButton(this), "BtOK");
    ok_->setDefault(true);
    cancel_ = named(new QPushButton(this), "BtCancel");

    auto* options = new QGridLayout;
    const auto label = [this](uint32_t id, const char16_t* text) {
        return new QLabel(ToQString(Translate(id, text)), this);
    };
    options->addWidget(label(19035, u"Profile"), 0, 0);
    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(profile_, 1);
    profileRow->addWidget(saveProfile_);
    options->addLayout(profileRow, 0, 1);
    options->addWidget(label(18029, u"Encoding"), 0, 2);
    options->addWidget(encoding_, 0, 3);
    options->addWidget(label(43, u"Default account"), 1, 0);
    options->addWidget(accountsBox_, 1, 1);
    options->addWidget(label(18026, u"Date format"), 1, 2);
    options->addWidget(dateFormat_, 1, 3);
    options->addWidget(label(18006, u"Delimiter"), 2, 0);
    options->addWidget(delimiter_, 2, 1);
    options->addWidget(label(18030, u"Decimal separator"), 2, 2);
    options->addWidget(decimal_, 2, 3);
    options->addWidget(label(19018, u"First row"), 3, 0);
    options->addWidget(firstRow_, 3, 1);
    options->addWidget(duplicates_, 3, 3);
    options->setColumnStretch(1, 1);
    options->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(new QLabel(ToQString(Translate(19008, u"Preview")) + QStringLiteral(" (") +
                                     ToQString(Translate(19034, u"click to column caption to set it type")) +
                                     QLatin1Char(')'),
                                 this));
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    saveProfile_->setText(ToQString(Translate(19057, u"Save")));
    duplicates_->setText(ToQString(Translate(19024, u"Detect duplicates")));
    ok_->setText(ToQString(Translate(1, u"OK")));
    cancel_->setText(ToQString(Translate(2, u"Cancel")));
    // The role is both captured and kept as the action's data: the capture sets it on the column,
    // the data lets OpenTypeMenuByKeyboard find the action of the present role.
    for (const int32_t role : kMenuRoles) {
        QAction* action = typeMenu_->addAction(ColumnTypeName(role));
        action->setData(role);
        connect(action, &QAction::triggered, this, [this, role] {
            // The menu is open while other code runs, and the action knows only the column noted
            // in menuColumn_, so the index is checked before it is written through.
            if (menuColumn_ >= 0 && menuColumn_ < static_cast<int>(roles_.size())) roles_[menuColumn_] = role;
            UpdateColumnCaptions();
        });
    }

    // Tab goes through the options as they stand, row by row, then the grid and the buttons.
    QWidget* const chain[] = {profile_, saveProfile_, encoding_,   accountsBox_, dateFormat_, delimiter_,
                              decimal_, firstRow_,    duplicates_, grid_,        ok_,         cancel_};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The grid handles its own keys, so the dialog sees them first only by filtering its events.
    grid_->installEventFilter(this);

    connect(profile_, &QComboBox::currentTextChanged, this, &TFormImportFromCSV::CBProfileChange);
    connect(saveProfile_, &QPushButton::clicked, this, &TFormImportFromCSV::BtSaveProfileClick);
    // Encoding, delimiter and first row change which cells the grid shows, so each refills it.
    // Date format and decimal separator are not connected: the preview shows the raw text, and the
    // two are read when OK is pressed.
    connect(encoding_, &QComboBox::currentIndexChanged, this, &TFormImportFromCSV::FillPreviewGrid);
    connect(delimiter_, &QComboBox::currentTextChanged, this, &TFormImportFromCSV::FillPreviewGrid);
    connect(firstRow_, &QSpinBox::valueChanged, this, &TFormImportFromCSV::FillPreviewGrid);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormImportFromCSV::PreviewGridCaptionClick);
    connect(ok_, &QPushButton::clicked, this, &TFormImportFromCSV::BtOKClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns 1 when the import was confirmed, and 0 when it was cancelled, no database is open or
// there is no account to book into. The mode changes only the title.
int TFormImportFromCSV::Execute(const QString& fileName, int mode, uint64_t accountId) {
    db_ = GetDataBase();
    if (db_ == nullptr) return 0;
    fileName_ = fileName;
    setWindowTitle(mode == 1 ? ToQString(Translate(19029, u"Import from text file"))
                             : ToQString(Translate(19028, u"Import from csv file")));
    const QSize screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize() : QSize(1920, 1080);
    // The stored size may come from a larger screen: a width of 3000 opens as 1920 on a screen
    // that wide. The upper limit is at least the minimum size, because std::clamp needs its limits
    // in order: on a screen 800 wide both are 841.
    resize(std::clamp(ReadSettingNumber(kSection, "WindowWidth", width()), minimumWidth(),
                      std::max(minimumWidth(), screen.width())),
           std::clamp(ReadSettingNumber(kSection, "WindowHeight", height()), minimumHeight(),
                      std::max(minimumHeight(), screen.height())));
    if (ReadSettingNumber(kSection, "WindowMaximized", 0) != 0) setWindowState(Qt::WindowMaximized);

    profileNames_ = {kDefaultProfile};
    // The names are stored under consecutive numbers, so the first empty one ends the list. Names
    // that occur twice, the default included, are kept once.
    for (int i = 0; i < 10000; ++i) {
        const QString name = ReadSetting(kSection, "ProfileName_" + std::to_string(i), QString());
        if (name.isEmpty()) break;
        profileNames_.insert(name);
    }
    // The first item added to an empty box becomes the current one, which would run
    // CBProfileChange in the middle of filling.
    profile_->blockSignals(true);
    for (const QString& name : profileNames_)
        profile_->addItem(name);
    profile_->blockSignals(false);
    FillEncodings(*encoding_);

    // Names found in the file are looked up among the seen accounts, while accounts_ is what the
    // box offers; ChosenAccount later needs the same accounts_ to turn the choice into an account.
    seen_ = SeenAccounts(*db_);
    accounts_ = LoadAccounts(seen_, *db_);
    if (NoAccountToBookInto(this, seen_, accounts_)) return 0;
    FillAccounts(*accountsBox_, accounts_, accountId);
    // CBProfileChange and FillPreviewGrid return at once while this is false, so it is set only
    // when encodings, profiles and accounts are in place.
    ready_ = true;
    suggest_ = true;
    profile_->setCurrentText(kDefaultProfile);
    CBProfileChange();

    profile_->setFocus(); // the keys start in the top field
    return Dialogs().ExecModal(*this) == QDialog::Accepted ? 1 : 0;
}

// Accepting and cancelling both end here, so window and profile names are stored either way.
void TFormImportFromCSV::done(int result) {
    WriteSettingNumber(kSection, "WindowMaximized", isMaximized() ? 1 : 0);
    // The size of a maximized or minimized window is not stored; the last normal size stays in the
    // settings for when the window is opened unmaximized.
    if (!isMaximized() && !isMinimized()) {
        WriteSettingNumber(kSection, "WindowHeight", height());
        WriteSettingNumber(kSection, "WindowWidth", width());
    }
    // Numbered from 0 without gaps, since Execute stops reading at the first missing name.
    int i = 0;
    for (const QString& name : profileNames_)
        WriteSetting(kSection, "ProfileName_" + std::to_string(i++), name);
    QDialog::done(result);
}

void TFormImportFromCSV::CBProfileChange() {
    const QString name = profile_->currentText();
    if (!ready_ || profileNames_.count(name) == 0) return; // perhaps a new name being typed
    // Emptied so that FillPreviewGrid takes the column types from the new profile; it leaves a
    // column that has a role alone.
    roles_.clear();
    // Kept as a member because FillPreviewGrid reads the column types from it later, also on
    // refills that the profile did not cause. The pointer below points into it and holds only as
    // long as it is unchanged.
    profileSection_ = ExportUtils::CsvProfileSection(ToU16(name));
    const char* section = profileSection_.c_str();
    const bool wasReady = ready_;
    ready_ = false; // one refill below, not one per option
    delimiter_->setCurrentText(ReadSetting(section, "Delimiter", QStringLiteral(";")));
    dateFormat_->setCurrentText(ReadSetting(section, "DateFormat", QStringLiteral("dd/MM/yy")));
    decimal_->setCurrentText(ReadSetting(section, "DecimalSeparator", QStringLiteral(".")));
    firstRow_->setValue(std::clamp(ReadSettingNumber(section, "FirstRow", 1), 1, 10000));
    encoding_->setCurrentIndex(std::clamp(ReadSettingNumber(section, "Encoding", 0), 0, 4));
    // Comes after the profile's values, so that marks found in the file win over them, and after
    // the encoding, which the file is read with. ready_ is still false, so the changed fields
    // cause no refill of their own.
    if (suggest_) SuggestMarks();
    ready_ = wasReady;
    FillPreviewGrid();
}

// Runs once for each Execute, so profiles chosen later are taken as stored. When the file cannot
// be read the profile's marks stay, and the read in FillPreviewGrid reports the failure.
void TFormImportFromCSV::SuggestMarks() {
    suggest_ = false;
    ExportUtils::TCsvMarks marks;
    if (ExportUtils::SuggestCsvMarks(QStringToPath(fileName_), encoding_->currentIndex(),
                                     GetSettings()->GetAnsiCodePage(),
                                     marks) != ExportUtils::StatementResult::Ok)
        return;
    QStringList changed;
    // Zero means the file gave no answer for this mark, and the field keeps the profile's value.
    if (marks.separator != 0) {
        const QString text =
            marks.separator == u'\t' ? QStringLiteral("TAB") : QString(QChar(marks.separator));
        // Only a mark that differs is set and named to the user: a file cut by tabs under a
        // profile with ";" gives Delimiter "TAB", while one that fits the profile says nothing.
        if (text != delimiter_->currentText()) {
            delimiter_->setCurrentText(text);
            changed << ToQString(Translate(18006, u"Delimiter")) + QStringLiteral(" \"") + text +
                           QLatin1Char('"');
        }
    }
    if (marks.decimal != 0) {
        const QString text(QChar(marks.decimal));
        if (text != decimal_->currentText()) {
            decimal_->setCurrentText(text);
            changed << ToQString(Translate(18030, u"Decimal separator")) + QStringLiteral(" \"") + text +
                           QLatin1Char('"');
        }
    }
    if (!changed.isEmpty())
        suggested_ = ToQString(Translate(19082, u"Suggested by the file:")) + QLatin1Char(' ') +
                     changed.join(QStringLiteral(", "));
}

// Names at most ten rows, counted from 1: stray rows 4 and 8 read "5, 9", and with twelve of them
// the ten numbers are followed by "...". Empty when there are none, which the callers test.
QString TFormImportFromCSV::StrayQuoteNote() const {
    const std::vector<uint32_t>& stray = rows_.StrayQuoteRows();
    if (stray.empty()) return {};
    QStringList numbers;
    for (std::size_t i = 0; i < stray.size() && i < 10; ++i)
        numbers << QString::number(stray[i] + 1);
    if (stray.size() > 10) numbers << QStringLiteral("...");
    return ToQString(Translate(19083, u"A quote never closes in row")) + QLatin1Char(' ') +
           numbers.join(QStringLiteral(", ")) + QStringLiteral(": ") +
           ToQString(
               Translate(19084, u"it is read as an ordinary character, and the lines after it as rows."));
}

// Collects what the chosen column types leave unread or doubtful, one note a line, for the
// preview. It only tells and changes no role. The account is the default one, whose currency the
// amounts are compared with.
QString TFormImportFromCSV::UnreadColumnsNote(uint64_t account) const {
    const auto firstRow = static_cast<uint32_t>(firstRow_->value());
    const char16_t decimal = FirstCharacter(*decimal_, u'.');
    // A balance line books nothing, so its currency and mark say nothing of what is booked.
    const std::vector<bool> balanceLines =
        ExportUtils::CsvRowsNeverBooked(rows_, roles_, firstRow, ToU16(dateFormat_->currentText()), decimal,
                                        GetSettings()->FormatSettings, tavix::ADate::Today().count);
    // Only the accounts he sees: a name of another's account says nothing of it.
    const ExportUtils::TAccountNames names(seen_);
    // Gives the currency of the account a cell names, or nothing when the name belongs to none of
    // the seen accounts, so such a cell can be told from one with a known currency.
    const ExportUtils::AccountCurrencyOfName currencyOfAccount =
        [&](std::u16string_view name) -> std::optional<std::u16string> {
        const uint64_t named = names.Find(name);
        if (named == 0) return std::nullopt;
        return ExportUtils::AccountCurrencyCode(*db_, named);
    };
    const ExportUtils::TCsvUnreadColumns unread = ExportUtils::FindUnreadCsvColumns(
        rows_, roles_, firstRow, decimal, ExportUtils::AccountCurrencyCode(*db_, account), balanceLines,
        currencyOfAccount);
    QStringList lines;
    // kNone means no such column was found. Columns are counted from 0 inside and from 1 in the
    // text.
    if (unread.signColumn != ExportUtils::TCsvUnreadColumns::kNone)
        lines << ToQString(Translate(19123,
                                     u"Column %1 marks debits and credits: %2 of its debits are shown as "
                                     u"money in."))
                         .arg(unread.signColumn + 1)
                         .arg(unread.debitsReadAsMoneyIn) +
                     QLatin1Char(' ') +
                     ToQString(Translate(19138, u"Set it to %1 to give the amounts their sign."))
                         .arg(ColumnTypeName(ExportUtils::kRoleDebitCreditMark));
    if (unread.currencyColumn != ExportUtils::TCsvUnreadColumns::kNone) {
        QStringList codes;
        for (const std::u16string& code : unread.otherCurrencies)
            codes << ToQString(code);
        // Each arg() fills the lowest place number left, wherever it stands in the text. For
        // column index 4 with 3 rows in USD and an account in EUR, %1 becomes 5, %2 becomes 3,
        // then %3 USD and %4 EUR: "amounts in USD (3) are shown unconverted in EUR".
        lines << ToQString(Translate(19124,
                                     u"Column %1 names the currency of each amount: amounts in %3 (%2) "
                                     u"are shown unconverted in %4."))
                     .arg(unread.currencyColumn + 1)
                     .arg(unread.otherCurrencyRows)
                     .arg(codes.join(QStringLiteral(", ")),
                          ToQString(ExportUtils::AccountCurrencyCode(*db_, account)));
    }
    if (unread.accountColumn != ExportUtils::TCsvUnreadColumns::kNone) {
        QStringList codes;
        for (const std::u16string& code : unread.otherAccountCurrencies)
            codes << ToQString(code);
        lines << ToQString(Translate(19139, u"Column %1 names accounts: amounts of accounts in %3 (%2) are "
                                            u"shown unconverted in %4. Set it to %5 to book each line to "
                                            u"its account."))
                     .arg(unread.accountColumn + 1)
                     .arg(unread.otherAccountRows)
                     .arg(codes.join(QStringLiteral(", ")),
                          ToQString(ExportUtils::AccountCurrencyCode(*db_, account)),
                          ColumnTypeName(ExportUtils::kRoleAccount));
    }
    // A booking date and a value date both set to Date: the one further right is booked, which
    // for most banks is the value date, not the day the balance follows.
    QStringList dateColumns;
    // Date columns at index 0 and 3 are listed as "1, 4"; a single one is the normal case and
    // gives no note.
    for (std::size_t i = 0; i < roles_.size(); ++i)
        if (roles_[i] == ExportUtils::kRoleDate) dateColumns << QString::number(i + 1);
    if (dateColumns.size() > 1)
        lines << ToQString(Translate(19134,
                                     u"Columns %1 are all set to %2: of a row's dates the one furthest "
                                     u"right is booked. Set the others to %3 to book another."))
                     .arg(dateColumns.join(QStringLiteral(", ")), ColumnTypeName(ExportUtils::kRoleDate),
                          ColumnTypeName(ExportUtils::kRoleNone));
    // "03/04/2026" read the other way round is another day, and nothing marks it.
    if (const auto pattern = ExportUtils::CsvDatePatternForOrder(
            rows_, roles_, static_cast<uint32_t>(firstRow_->value()), ToU16(dateFormat_->currentText())))
        lines << ToQString(Translate(19125, u"The dates read only in the date format %1: the format %2 takes "
                                            u"day and month the other way round."))
                     .arg(ToQString(*pattern), dateFormat_->currentText());
    else if (const QString undecided = UndecidedDateOrderNote(
                 ExportUtils::CsvDateOrder(rows_, roles_, static_cast<uint32_t>(firstRow_->value())),
                 dateFormat_->currentText());
             !undecided.isEmpty())
        lines << undecided;
    // At most one of the two notes on the order of day and month is among the lines, since the
    // undecided one is asked for only when no other pattern was found. With no lines the result is
    // empty, and BtOKClick adds nothing.
    return lines.join(QLatin1Char('\n'));
}

// Stores the options and column types as they stand under the typed name. A known name is
// overwritten without a question; an empty one is ignored.
void TFormImportFromCSV::BtSaveProfileClick() {
    const QString name = profile_->currentText();
    if (name.isEmpty()) return;
    if (profileNames_.insert(name).second) {
        // The name is already in profileNames_, so a change signal would get past the test in
        // CBProfileChange and load a section not yet written, replacing the fields about to be
        // saved with the defaults.
        profile_->blockSignals(true);
        profile_->addItem(name);
        profile_->setCurrentText(name);
        profile_->blockSignals(false);
    }
    const std::string section = ExportUtils::CsvProfileSection(ToU16(name));
    WriteSettingNumber(section.c_str(), "Encoding", encoding_->currentIndex());
    WriteSetting(section.c_str(), "Delimiter", delimiter_->currentText());
    WriteSetting(section.c_str(), "DateFormat", dateFormat_->currentText());
    WriteSetting(section.c_str(), "DecimalSeparator", decimal_->currentText());
    WriteSettingNumber(section.c_str(), "FirstRow", firstRow_->value());
    // A column without a type is written too, as -1, so that a type saved earlier under the same
    // number does not come back. Numbers count from 0: a date in the third column is stored as
    // ColType_2 = 2.
    for (std::size_t i = 0; i < roles_.size(); ++i)
        WriteSettingNumber(section.c_str(), "ColType_" + std::to_string(i), roles_[i]);
    int i = 0;
    for (const QString& known : profileNames_)
        WriteSetting(kSection, "ProfileName_" + std::to_string(i++), known);
}

// Reads the whole file again, since encoding and delimiter decide how it is cut into rows and
// fields. If that fails or gives no fields, the grid stays empty and disabled, and the status line
// says what is known.
void TFormImportFromCSV::FillPreviewGrid() {
    if (!ready_) return;
    // The model points at rows_, so it lets go before they are cleared; a repaint in between would
    // otherwise read rows that are gone.
    model_->Set(nullptr, 1, 0);
    rows_.clear();
    grid_->setEnabled(false);
    // Only the first character counts: "TAB" gives a tab, an empty field a semicolon, and ", " a
    // comma.
    const QString text = delimiter_->currentText();
    const char16_t separator = text == QStringLiteral("TAB") ? u'\t'
                               : text.isEmpty()              ? u';'
                                                             : static_cast<char16_t>(text.at(0).unicode());
    uint32_t fields = 0;
    {
        TFileProgress progress(this, ToQString(Translate(19085, u"Reading the file...")),
                               QStringLiteral("ReadProgress"));
        // Reset before each read and kept with readResult_, because BtOKClick builds the same
        // failure message from the two later.
        tooWideRow_ = 0;
        readResult_ = ExportUtils::ReadCsvFile(QStringToPath(fileName_), separator, encoding_->currentIndex(),
                                               GetSettings()->GetAnsiCodePage(), rows_, fields,
                                               progress.Callback(), &tooWideRow_);
    }
    QStringList status;
    if (readResult_ != ExportUtils::StatementResult::Ok)
        status << ReadFailure(readResult_, tooWideRow_);
    else if (rows_.empty())
        status << ToQString(
            Translate(19086, u"The file holds no rows: it is empty or has blank lines only."));
    if (!suggested_.isEmpty()) status << suggested_;
    if (const QString stray = StrayQuoteNote(); !stray.isEmpty()) status << stray;
    status_->setText(status.join(QLatin1Char('\n')));
    if (readResult_ != ExportUtils::StatementResult::Ok || rows_.empty() || fields == 0) return;
    // Grows but does not shrink, so column types survive a delimiter that for a moment cuts the
    // file into fewer columns.
    if (roles_.size() < fields) roles_.resize(fields, ExportUtils::kRoleNone);
    // A type already set stays over a refill; only columns at none take the one stored in the
    // profile, with -1 where it has none.
    for (std::size_t i = 0; i < roles_.size(); ++i)
        if (roles_[i] == ExportUtils::kRoleNone)
            roles_[i] = ReadSettingNumber(profileSection_.c_str(), "ColType_" + std::to_string(i), -1);
    model_->Set(&rows_, static_cast<uint32_t>(firstRow_->value()), fields);
    // The captions come before the measuring below, which counts the header's text as well as the
    // cells'.
    UpdateColumnCaptions();
    grid_->resizeColumnsToContents();
    // One long text would push the other columns out of view, so a refill leaves no column wider
    // than 200 pixels.
    for (int column = 0; column < model_->columnCount(); ++column)
        grid_->horizontalHeader()->resizeSection(
            column, std::min(grid_->horizontalHeader()->sectionSize(column), 200));
    grid_->setEnabled(true);
}

void TFormImportFromCSV::UpdateColumnCaptions() {
    model_->SetRoles(&roles_);
    // A narrow column of marks or codes takes a long type name: the caption must be read whole.
    QHeaderView* header = grid_->horizontalHeader();
    // Columns are only widened: one of 60 pixels whose caption needs 110 becomes 110, while one of
    // 150 keeps the width it has, even if the user chose it.
    for (int column = 0; column < model_->columnCount(); ++column)
        if (header->sectionSize(column) < header->sectionSizeHint(column))
            header->resizeSection(column, header->sectionSizeHint(column));
}

void TFormImportFromCSV::PreviewGridCaptionClick(int column) {
    // popup() returns before anything is chosen, so the column is remembered for the action that
    // sets the type.
    menuColumn_ = column;
    typeMenu_->popup(QCursor::pos());
}

// Returning true keeps the key from the table. Other keys, and the menu keys while the grid has no
// columns, go on as usual.
bool TFormImportFromCSV::eventFilter(QObject* watched, QEvent* event) {
    // Without a mouse the caption is out of reach: the menu key, Shift+F10 or F2 in the grid opens
    // its menu for the column the keys are in.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool menuKey = key->key() == Qt::Key_Menu ||
                             (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) ||
                             (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier);
        if (menuKey && model_->columnCount() > 0) {
            OpenTypeMenuByKeyboard();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the same menu as a click on the caption. Without a current cell it takes the first column
// and makes its top cell current, so the user sees which column the choice is for.
void TFormImportFromCSV::OpenTypeMenuByKeyboard() {
    int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    if (column < 0 || column >= model_->columnCount()) column = 0;
    if (!grid_->currentIndex().isValid() && model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, column));
    menuColumn_ = column;
    QHeaderView* header = grid_->horizontalHeader();
    // The viewport position takes horizontal scrolling into account, and the header's height puts
    // the menu just below the caption.
    const QPoint at = header->mapToGlobal(QPoint(header->sectionViewportPosition(column), header->height()));
    QAction* current = nullptr;
    if (static_cast<std::size_t>(column) < roles_.size())
        for (QAction* action : typeMenu_->actions())
            if (action->data().toInt() == roles_[static_cast<std::size_t>(column)]) current = action;
    typeMenu_->popup(at);
    // The menu starts on the column's present type: Enter leaves it as it is, and the arrows go on
    // from there.
    if (current != nullptr) typeMenu_->setActiveAction(current);
}

// Checks rows and column types, turns the rows into candidates and shows them in the common
// preview. Each early return leaves the dialog open with its fields unchanged, so the user can
// correct them and press OK again.
void TFormImportFromCSV::BtOKClick() {
    // There are no rows either because the read failed or because the file has none; readResult_
    // tells which message fits.
    if (rows_.empty()) {
        ShowImportFailed(this, readResult_ != ExportUtils::StatementResult::Ok
                                   ? ReadFailure(readResult_, tooWideRow_)
                                   : ToQString(Translate(19086, u"The file holds no rows: it is empty or has "
                                                                u"blank lines only.")));
        return;
    }
    if (const std::vector<int32_t> missing = ExportUtils::MissingCsvRoles(roles_); !missing.empty()) {
        QStringList names;
        // The amount can also come from other columns, so its entry names them: "Amount (or Debit,
        // Credit, Price)". The other roles stand alone.
        for (const int32_t role : missing)
            names << (role == ExportUtils::kRoleAmount
                          ? ColumnTypeName(ExportUtils::kRoleAmount) + QStringLiteral(" (") +
                                ToQString(Translate(19087, u"or")) + QLatin1Char(' ') +
                                QStringList{ColumnTypeName(ExportUtils::kRoleDebit),
                                            ColumnTypeName(ExportUtils::kRoleCredit),
                                            ColumnTypeName(ExportUtils::kRolePrice)}
                                    .join(QStringLiteral(", ")) +
                                QLatin1Char(')')
                          : ColumnTypeName(role));
        ShowImportFailed(this,
                         ToQString(Translate(19088, u"No column is set to:")) + QLatin1Char(' ') +
                             names.join(QStringLiteral("; ")) + QStringLiteral("\n") +
                             ToQString(Translate(19089, u"Click a column's caption to say what it holds.")));
        return;
    }
    uint64_t defaultAccount = ChosenAccount(*accountsBox_, accounts_);
    const QString unread = UnreadColumnsNote(defaultAccount);
    const ExportUtils::TAccountNames names(seen_);
    // Used both while the candidates are made and by the commit, so it has to be the same object
    // and live until PreviewAndCommit returns.
    ExportUtils::TPendingPaths paths(*db_);
    std::vector<ExportUtils::TImportCandidate> candidates;
    const auto firstRow = static_cast<uint32_t>(firstRow_->value());
    // Room for the rows from the first one on: 100 rows from row 3 make 98. Taking the smaller
    // number keeps a first row of 200 from going below zero; it reserves nothing.
    candidates.reserve(rows_.size() - std::min<std::size_t>(rows_.size(), firstRow - 1));
    {
        // Rows become candidates one at a time: no list of records is kept beside them.
        TFileProgress progress(this, ToQString(Translate(19090, u"Reading the rows...")),
                               QStringLiteral("RowsProgress"));
        std::size_t done = 0;
        const bool read = ExportUtils::ForEachCsvRecord(
            rows_, roles_, firstRow, ToU16(dateFormat_->currentText()), FirstCharacter(*decimal_, u'.'),
            GetSettings()->FormatSettings, tavix::ADate::Today().count,
            [&](const ExportUtils::ImportTransactionInfo& record) {
                ExportUtils::AddCsvCandidate(record, defaultAccount, names, *db_, paths, candidates);
                // Progress is reported on each 16384th record only, for speed: 40000 records make
                // two calls, at 16384 and 32768. A false result, when the user cancels there, ends
                // the reading.
                return ++done % 16384 != 0 || progress.Step(done, rows_.size());
            });
        if (!read) return; // stopped with Cancel: the dialog stays as it was
    }
    // Balance lines alone book nothing.
    if (std::all_of(candidates.begin(), candidates.end(),
                    [](const ExportUtils::TImportCandidate& c) { return c.balanceNamed; })) {
        // An empty list passes the test as well, so this also answers a first row past the end of
        // the file.
        ShowImportFailed(
            this, ToQString(Translate(19091, u"No row from the first row on holds anything to import.")));
        return;
    }
    QString note = StrayQuoteNote();
    if (!unread.isEmpty()) note = note.isEmpty() ? unread : note + QLatin1Char('\n') + unread;
    // The balances the statement closes with, each held against its account's once the import is in.
    const auto closing = ExportUtils::FindCsvClosingBalances(
        rows_, roles_, firstRow, ToU16(dateFormat_->currentText()), FirstCharacter(*decimal_, u'.'),
        GetSettings()->FormatSettings, tavix::ADate::Today().count);
    // Only defined here and run by PreviewAndCommit, as the accounts' balances are wanted after
    // the booking. It refers to locals of this method, so it must not be kept beyond that call.
    const auto balance = [&]() -> QString {
        QStringList lines;
        std::set<std::pair<uint64_t, DayCount>> shown;
        // Holds one answer for each closing balance at the same index: whether it can be compared
        // with the account's balance or is only reported as held against none.
        const std::vector<bool> hold = ExportUtils::ClosingBalancesToHoldAgainstTheAccount(closing);
        for (std::size_t i = 0; i < closing.size(); ++i) {
            const ExportUtils::TCsvClosingBalance& one = closing[i];
            // A line that names its account is that account's balance; one the user does not see
            // is shown for none.
            const uint64_t account = one.account.empty() ? defaultAccount : names.Find(one.account);
            // Zero means the name matches none of the accounts the user sees.
            if (account == 0) continue;
            // Blocks held against one account on one day would say the same twice.
            if (!hold[i])
                lines << UnheldBalanceText(*db_, account, one.day, one.amount);
            else if (shown.insert({account, one.day}).second)
                lines << StatementBalanceText(*db_, account, one.day, one.amount);
            else
                continue;
            // Not reached for a repeat skipped above. BlockSumText reads the opening balance
            // unchecked, so it depends on this test to pick the blocks.
            if (ExportUtils::BlockDisagreesWithItsBalances(one)) lines << BlockSumText(*db_, account, one);
        }
        return lines.join(QLatin1Char('\n'));
    };
    // Without a confirmed import the dialog stays open with its settings. accept() ends in done,
    // which stores the window and lets Execute return 1.
    if (PreviewAndCommit(this, *db_, paths, candidates, duplicates_->isChecked(), note, {}, balance))
        accept();
}

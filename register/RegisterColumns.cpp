/*
 * Manages the header of the register's tree: captions, widths, order, visibility and sorting,
 * stored per data base. Attach names the settings section and data base, and LoadOnce then loads
 * the header when it is first needed or the data base has changed. The user's changes go back to
 * the same section through the Keep methods, SortBy and Customize. Loading and keeping do nothing
 * while detached.
 */
#include "RegisterColumns.h"

#include "DataBase.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "TransactionRows.h"
#include "Transactionstreeutils.h"
#include "VirtualTree.h"

#include <QFontMetrics>

using namespace VTUtils;

TRegisterColumns::TRegisterColumns(TVirtualDrawTree& tree, const TTransactionRows& rows)
    : tree_(tree), rows_(rows) {}

QString TRegisterColumns::Caption(int tag) {
    struct TCaption {
        std::uint32_t id;
        std::u16string_view text;
    };
    // The tag is the index into this table, so the order of the rows matters: tag 3 gives id 403
    // with "Amount". Tag 15 is past the end and gives "Column #15". A new row needs the bound in
    // the test below raised as well.
    static const TCaption captions[] = {
        {401, u"Name"},
        {405, u"Comment"},
        {400, u"Date"},
        {403, u"Amount"},
        {406, u"Category"},
        {407, u"Family member"},
        {404, u"Price"},
        {402, u"Quantity"},
        {409, u"Account"},
        {423, u"Withdraw account"},
        {424, u"Target account"},
        {421, u"Debit"},
        {422, u"Credit"},
        {5002, u"Balance"},
        {410, u"%"},
    };
    if (tag >= 0 && tag < 15) return ToQString(Translate(captions[tag].id, captions[tag].text));
    return QStringLiteral("Column #") + QString::number(tag);
}

void TRegisterColumns::Attach(const std::string& section, TDataBase* db) {
    section_ = section;
    db_ = db;
    attached_ = true;
    // The next rebuild loads the header, whatever the data base's id.
    loaded_ = false;
    loadedDataBaseId_ = 0;
}

// The section name stays, but without the attached flag Load and the Keep methods return at once.
void TRegisterColumns::Detach() {
    db_ = nullptr;
    attached_ = false;
}

// Section "List" with data base id 7 gives "List_7". Without a data base of its own it falls back
// to the global one, and with neither the suffix is 0.
std::string TRegisterColumns::LayoutSection() const {
    TDataBase* db = db_ != nullptr ? db_ : GetDataBase();
    return section_ + "_" + std::to_string(db != nullptr ? db->dataBaseHeader.dataBaseId : 0);
}

void TRegisterColumns::LoadOnce() {
    // Compares ids, so another data base under the same attachment reloads the header. With no
    // data base the test fails each time and the header is loaded on every call.
    if (loaded_ && db_ != nullptr && db_->dataBaseHeader.dataBaseId == loadedDataBaseId_) return;
    loaded_ = true;
    loadedDataBaseId_ = db_ != nullptr ? db_->dataBaseHeader.dataBaseId : 0;
    Load();
}

void TRegisterColumns::Load() {
    if (!attached_) return;
    const std::string section = LayoutSection();
    std::vector<Settings::TColumn> columns;
    auto* settings = GetSettings();
    settings->LoadColumns(section, columns, count_);
    WidenDefaultWidths(columns, *settings, section, [this](std::uint32_t tag) {
        const int caption = tree_.CaptionWidth(Caption(static_cast<int>(tag)));
        // The amount column must hold the wider of its caption and a transfer's figure with both
        // sides; the others need room for the caption alone.
        return tag == kColAmount ? std::max(caption, TransferFigureWidth()) : caption;
    });
    const std::int32_t sortTag = settings->ReadInteger(section, "SortIndex", 0);
    for (Settings::TColumn& column : columns) {
        // Hidden only in this loaded copy; the stored visibility is not written, so it applies
        // again outside scheduled mode.
        if (rows_.ScheduledMode && column.Tag == kColBalance) column.Visible = false;
        const int tag = static_cast<int>(column.Tag);
        // The range test relies on the tags from kColDebit to kColShare being consecutive; a new
        // tag placed between them becomes right-aligned too.
        column.RightAligned = tag == kColAmount || tag == kColPrice || tag == kColQuantity ||
                              (tag >= kColDebit && tag <= kColShare);
    }
    TVTNodeTree& nodes = tree_.Nodes();
    SetupHeaderColumns(nodes, columns, sortTag);
    // With nothing stored the default 0 is not 1, so the order starts as descending.
    nodes.SetSortAscending(settings->ReadInteger(section, "SortOrder", 0) == 1);
    tree_.ApplyHeader();
}

int TRegisterColumns::TransferFigureWidth() const {
    // A transfer between two listed accounts shows both its sides beside its figure; at a usual
    // amount they fit the default width instead of showing the no-room mark.
    if (db_ == nullptr) return 0;
    const std::uint64_t currency = db_->defaultCurrency;
    const QString side = ToQString(db_->FormatAmount(1000, currency, true));
    const QString sides = QStringLiteral("-") + side + QStringLiteral(" / +") + side;
    const QString figure = ToQString(db_->FormatAmount(-1000, currency, false));
    // Adds the figure's cell, a fixed gap and the text of both sides, all measured in the tree's
    // current font.
    return FigureCellWidth(tree_.font(), figure) + 8 + 1 +
           QFontMetrics(tree_.font()).horizontalAdvance(sides);
}

// A cancelled chooser leaves everything as it was. After a confirmed one the rows are gone and
// only the header is loaded, so on true the caller has to fill the tree again.
bool TRegisterColumns::Customize(QWidget* owner, const Chooser& chooser) {
    if (!ChooseColumns(owner, chooser, LayoutSection(), count_,
                       [this](int tag) { return Caption(tag).toStdU16String(); }))
        return false;
    tree_.Nodes().Clear();
    Load();
    return true;
}

void TRegisterColumns::SortBy(int column) {
    TVTNodeTree& nodes = tree_.Nodes();
    // StepSortColumn updates the sort column and direction that SortTree goes by, so it comes
    // first; when it refuses the column, the rows stay as they are.
    if (!StepSortColumn(nodes, column, attached_ ? LayoutSection() : std::string())) return;
    rows_.SortTree(nodes);
    SetStripeFlags(nodes, nodes.Root(), true);
    tree_.ApplySortIndicator();
}

void TRegisterColumns::KeepWidth(int column) {
    const auto& columns = tree_.Nodes().Columns();
    // The index is checked before use, as it comes from the view and the column list may be
    // shorter.
    if (!attached_ || column < 0 || column >= static_cast<int>(columns.size())) return;
    const TVTHeaderColumn& kept = columns[static_cast<std::size_t>(column)];
    GetSettings()->WriteColumnWidth(LayoutSection(), static_cast<std::uint32_t>(kept.Tag), kept.Width);
}

void TRegisterColumns::KeepOrder() {
    if (!attached_) return;
    const std::string section = LayoutSection();
    for (const TVTHeaderColumn& column : tree_.Nodes().Columns())
        GetSettings()->WriteInteger(section, "ColumnsOrder_" + std::to_string(column.Tag), column.Position);
}

void TRegisterColumns::Print(TPrintPage& page, int& y, int unit) const {
    // Columns are laid out for the page width rather than taken at screen width, and header and
    // rows share the result so that they line up. `y` is passed by reference through both calls,
    // so the rows start where the header ended.
    const std::vector<Settings::TColumn> printColumns = MakePrintColumns(
        tree_.Nodes().Columns(), page.Width(), unit, [](int tag) { return Caption(tag).toStdU16String(); });
    PrintHeader(page, y, unit, printColumns);
    PrintRows(page, tree_.Nodes(), nullptr, unit, 0, y, printColumns);
}

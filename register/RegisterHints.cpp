/*
 * Builds, measures and paints the card shown for a row of the register. HintLinesAt picks the
 * content: a cell whose figure doesn't fit shows that figure in full, otherwise a selected entry
 * row shows its details. HintSize and DrawHint each build the lines afresh and step through them
 * with the same heights, so a change to the layout has to be made in both. A line without items is
 * a separator, and an empty list means no card. The stored entries are only read; texts are loaded
 * into local copies.
 */
#include "RegisterHints.h"

#include "RegisterColumns.h"
#include "TransactionRows.h"
#include "Transactionstreeutils.h"
#include "VirtualTree.h"

#include "DataBase.h"
#include "ImageList.h"
#include "Localizationkit.h"
#include "ScheduledTransaction.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

using namespace VTUtils;

namespace {

constexpr int kRowHeight = 26;
// Half of 26 gives 13 pixels for a separator.
constexpr int kSeparatorHeight = kRowHeight / 2;
constexpr int kEdge = 3;
constexpr double kLabelShare = 0.4;
constexpr int kLabelGap = 6;
// Differences up to this size count as none, so a quantity of 1.000001 is treated as 1 and gets no
// line.
constexpr double kThreshold = 0.00001;

std::u16string Label(std::uint32_t id, std::u16string_view fallback) {
    return Translate(id, fallback);
}

// Used for rates and quantities, which belong to no account and so have no currency format to
// follow.
std::u16string GeneralNumber(double value) {
    return GetSettings()->FormatFloat(value, Settings::ffGeneral, 10, 10);
}

// Turns a missing icon, given as 0 or a negative index, into the 0 that DrawHint skips. Without
// this, -1 would become a huge index after the cast.
std::uint32_t IconIndex(std::int32_t index) {
    return index > 0 ? static_cast<std::uint32_t>(index) : 0;
}

} // namespace

TRegisterHints::TRegisterHints(const QWidget& host, const TVirtualDrawTree& tree,
                               const TTransactionRows& rows, TDataBase* const& db)
    : host_(host), tree_(tree), rows_(rows), db_(db) {}

// Gives the line exactly one item, even for an empty text, so a blank value keeps its full row and
// isn't taken for a separator.
TRegisterHints::HintLine::HintLine(std::u16string caption, std::u16string text, const ImageList* images,
                                   std::uint32_t image)
    : Images(images), Caption(std::move(caption)), Items{{image, std::move(text)}} {}

std::vector<TRegisterHints::HintLine> TRegisterHints::HintLines(const TVTNode& node) const {
    std::vector<HintLine> lines;
    const VTRow& row = node.Row;
    // Details are shown for selected entry rows only; other rows get an empty list and so no card.
    if (!node.Selected || row.Kind != kRowEntry || db_ == nullptr) return lines;
    TDataBase& db = *db_;

    tavix::TTransaction entry;
    if (row.OwnerFlag) {
        const tavix::TBaseEntry* stored = db.FindEntry(row.OwnerId, tavix::kTableGeneral);
        if (stored != nullptr && stored->header.typeCode == tavix::kTypeScheduledTransaction) {
            // GetStrings fills in the texts, so it needs a copy; the stored schedule stays as it
            // is. The data then goes into a plain transaction, which lets the code below treat
            // both kinds alike.
            tavix::TScheduledTransaction schedule = static_cast<const tavix::TScheduledTransaction&>(*stored);
            schedule.GetStrings(db);
            tavix::TTransaction::CopyDataTo(schedule, entry, false);
        }
    } else {
        const tavix::TBaseEntry* stored = db.FindEntry(row.Key, tavix::kTableTransactions);
        if (stored != nullptr && stored->header.typeCode == tavix::kTypeTransaction) {
            entry = static_cast<const tavix::TTransaction&>(*stored);
            entry.GetStrings(db);
        }
    }
    const ImageList* icons = rows_.CategoryIcons;
    // The other side of a transfer may lie in an account hidden from the user: a blank line, as
    // the register's cells show it.
    const auto account = [&](std::uint32_t id, std::u16string_view text, std::uint64_t accountId) {
        // The caption is kept and only the name and its icon are left out.
        if (db.IsAccountHidden(accountId))
            lines.emplace_back(Label(id, text), std::u16string(), nullptr, 0);
        else
            lines.emplace_back(Label(id, text), db.GetAccountName(accountId), icons,
                               IconIndex(db.GetAccountIcon(accountId)));
    };
    const auto plain = [&](std::uint32_t id, std::u16string_view text, std::u16string value) {
        lines.emplace_back(Label(id, text), std::move(value), nullptr, 0);
    };

    if (!entry.description.empty()) plain(401, u"Name", entry.description);
    if (!entry.comment.empty()) plain(405, u"Comment", entry.comment);
    // The row's own day: an occurrence shows its date, not the schedule's.
    plain(400, u"Date", row.Order > 0 ? GetSettings()->DateToText(row.Order) : std::u16string());
    // A line made without items is the separator between two blocks.
    lines.emplace_back();

    const double taxed = entry.tax;
    // The second condition also keeps the division for the price away from zero.
    const bool quantityShown = std::fabs(entry.quantity - 1.0) > kThreshold && entry.quantity > kThreshold;
    if (entry.sourceAccount != 0 && entry.targetAccount != 0) {
        // A side in an account hidden from the user keeps its blank name line, so the card still
        // tells a transfer, but not its amount, nor the rate that would give that amount away.
        const bool sourceShown = !db.IsAccountHidden(entry.sourceAccount);
        const bool targetShown = !db.IsAccountHidden(entry.targetAccount);
        account(423, u"Withdraw account", entry.sourceAccount);
        if (sourceShown)
            plain(421, u"Debit", db.FormatAccountAmount(entry.amountOut, entry.sourceAccount, true));
        // The rate appears only between two currencies, and only with an amount to divide by. With
        // 100 out, 92 in and a tax of 2, the line shows (92 - 2) / 100 = 0.9.
        if (sourceShown && targetShown && entry.amountOut > kThreshold &&
            db.GetAccountCurrency(entry.sourceAccount) != db.GetAccountCurrency(entry.targetAccount))
            plain(2033, u"Exchange rate", GeneralNumber((entry.amountIn - taxed) / entry.amountOut));
        account(424, u"Target account", entry.targetAccount);
        if (targetShown)
            plain(422, u"Credit", db.FormatAccountAmount(entry.amountIn - taxed, entry.targetAccount, true));
    } else {
        // An entry with a single side is income when the source is missing, and an expense
        // otherwise; the account and the amount are taken from the side that is set.
        const bool income = entry.sourceAccount == 0;
        const std::uint64_t accountId = income ? entry.targetAccount : entry.sourceAccount;
        const double amount = income ? entry.amountIn : entry.amountOut;
        if (income)
            account(424, u"Target account", accountId);
        else
            account(423, u"Withdraw account", accountId);
        plain(403, u"Amount", db.FormatAccountAmount(amount - taxed, accountId, true));
        if (quantityShown) {
            plain(402, u"Quantity", GeneralNumber(entry.quantity));
            // The price comes from the amount before the tax is taken off: 100 with a tax of 10
            // and a quantity of 4 shows an amount of 90 and a price of 25.
            plain(404, u"Price", db.FormatAccountAmount(amount / entry.quantity, accountId, false));
        }
    }
    lines.emplace_back();
    if (entry.category != 0)
        lines.emplace_back(Label(406, u"Category"), db.GetCategoryName(entry.category), icons,
                           IconIndex(db.GetCategoryIcon(entry.category)));
    if (entry.familyMember != 0)
        lines.emplace_back(Label(407, u"Family member"), db.GetCategoryName(entry.familyMember), icons,
                           IconIndex(db.GetCategoryIcon(entry.familyMember)));
    // Whether or not this one is added, the list ends with a separator, which HintSize takes off
    // again.
    if (entry.category != 0 || entry.familyMember != 0) lines.emplace_back();
    return lines;
}

// Works for any kind of row, selected or not, as the cell alone decides. A column that isn't
// negative must be a valid index into the row's cells, since it is used without a range test.
std::vector<TRegisterHints::HintLine> TRegisterHints::HiddenFigureLines(const TVTNode& node,
                                                                        int column) const {
    std::vector<HintLine> lines;
    const QRect cell = tree_.ContentRect(&node, column);
    if (cell.isEmpty() || !CellFigureHidden(node.Row, column, cell, tree_.font())) return lines;
    // A tree without header columns paints its rows' first cell.
    const VTColumn& shown =
        column >= 0 ? node.Row.Cells[static_cast<std::size_t>(column)] : node.Row.Cells.front();
    lines.emplace_back(TRegisterColumns::Caption(shown.Tag).toStdU16String(), shown.Text.str(), nullptr, 0);
    if (shown.HasSubTexts) {
        // The small texts of the cell follow without a caption, and empty ones take no line.
        for (const std::u16string* text : {&shown.SubTexts().Upper(), &shown.SubTexts().Lower()})
            if (!text->empty()) lines.emplace_back(std::u16string(), *text, nullptr, 0);
    }
    return lines;
}

std::vector<TRegisterHints::HintLine> TRegisterHints::HintLinesAt(const TVTNode& node, int column) const {
    std::vector<HintLine> lines = HiddenFigureLines(node, column);
    // The cut-off figure goes first: over such a cell, even a selected entry shows the figure and
    // not its details.
    return lines.empty() ? HintLines(node) : lines;
}

QSize TRegisterHints::HintSize(const TVTNode& node, int column) const {
    const std::vector<HintLine> lines = HintLinesAt(node, column);
    // The default size is invalid in Qt's terms, which tells the caller that there is nothing to
    // show.
    if (lines.empty()) return {};
    // An expense with date, account and amount, but no name, category or quantity, has three rows
    // and two separators: 3 * 26 + 2 * 13 = 104. Less the closing separator that is 91, and with
    // both edges the card is 97 high.
    int height = 0;
    for (const HintLine& line : lines)
        height += line.Items.empty() ? kSeparatorHeight : kRowHeight * static_cast<int>(line.Items.size());
    // The separator that closes the card takes no room.
    if (lines.back().Items.empty()) height -= kSeparatorHeight;
    return QSize(kHintWidth, height + 2 * kEdge);
}

void TRegisterHints::DrawHint(QPainter& painter, const QRect& rect, const TVTNode& node, int column) const {
    const std::vector<HintLine> lines = HintLinesAt(node, column);
    if (lines.empty()) return;
    const int width = rect.width();
    // At a width of 300 the labels end at 120 and the values start at 126.
    const int labelEnd = static_cast<int>(kLabelShare * width);
    const int valueStart = static_cast<int>(kLabelShare * width + kLabelGap);

    QFont labelFont = tree_.font();
    labelFont.setWeight(QFont::Normal);
    labelFont.setItalic(false);
    QFont valueFont = labelFont;
    // Qt reports -1 for a font set in pixels, so the host's size is taken only when it is a real
    // point size. The metrics are made after this, or the labels would be placed by the wrong
    // size.
    if (host_.font().pointSize() > 0) labelFont.setPointSize(host_.font().pointSize());
    const QFontMetrics labelMetrics(labelFont);
    const QFontMetrics valueMetrics(valueFont);

    painter.save();
    painter.fillRect(rect, QColor(118, 118, 118));
    // Starts one pixel further in, so the grey fill remains visible as a frame.
    FillGradient(painter, rect.left() + 1, rect.top() + 1, rect.right(), rect.bottom(), 0xFFFFFF, 0xE4E5F0);
    painter.setBrush(Qt::NoBrush);
    int y = kEdge;
    for (const HintLine& line : lines) {
        if (line.Items.empty()) {
            y += kSeparatorHeight;
            continue;
        }
        const int top = rect.top() + y;
        const QString caption = QString::fromStdU16String(line.Caption);
        painter.setFont(labelFont);
        painter.setPen(QColor(128, 128, 128));
        painter.setClipRect(QRect(QPoint(rect.left(), top), QPoint(labelEnd - 1, top + kRowHeight - 1)));
        // Labels are right-aligned against the values: a caption 80 wide on a card 300 wide starts
        // at 120 - 80 - 6 = 34. One that is too long loses its beginning to the clip.
        const int labelX =
            static_cast<int>(kLabelShare * width - labelMetrics.horizontalAdvance(caption) - kLabelGap);
        // drawText expects the baseline, so the ascent is added to the top of the centred text.
        painter.drawText(labelX, top + (kRowHeight - labelMetrics.height()) / 2 + labelMetrics.ascent(),
                         caption);
        // The icon is drawn before the value sets its own clip; with the label's clip still on, it
        // would be cut away.
        painter.setClipping(false);

        painter.setFont(valueFont);
        painter.setPen(Qt::black);
        for (const auto& [image, text] : line.Items) {
            int shift = 0;
            // Index 0 stands for no icon: nothing is drawn and the text keeps its place.
            if (line.Images != nullptr && image != 0) {
                line.Images->Draw(painter, valueStart, top + (kRowHeight - line.Images->Height()) / 2,
                                  static_cast<int>(image), true);
                shift = line.Images->Width() + kLabelGap;
            }
            const int x = valueStart + shift;
            painter.setClipRect(QRect(QPoint(x, top), QPoint(width - 1, top + kRowHeight - 1)));
            painter.drawText(x, top + (kRowHeight - valueMetrics.height()) / 2 + valueMetrics.ascent(),
                             QString::fromStdU16String(text));
            painter.setClipping(false);
            y += kRowHeight;
        }
    }
    painter.restore();
}

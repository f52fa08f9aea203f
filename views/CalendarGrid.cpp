#include "CalendarGrid.h"

#include "ListCommandKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <numeric>

TCalendarGrid::TCalendarGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("CalendarGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    viewport()->setPalette(palette);
    viewport()->setBackgroundRole(QPalette::Window);
}

void TCalendarGrid::SetLayout(std::vector<int> rowHeights, const std::array<int, 7>& columnWidths) {
    rows_ = std::move(rowHeights);
    columns_ = columnWidths;
    if (selectedRow_ >= RowCount()) selectedRow_ = -1;
    SelectHomeWhileNone();
    UpdateScrollBar();
    viewport()->update();
}

void TCalendarGrid::UpdateScrollBar() {
    const int total = std::accumulate(rows_.begin(), rows_.end(), 0);
    const int header = rows_.empty() ? 0 : rows_.front();
    const int client = viewport()->height();
    const bool needed = total > client;
    setVerticalScrollBarPolicy(needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setRange(0, needed ? total - client : 0);
    verticalScrollBar()->setPageStep(std::max(1, client - header));
    verticalScrollBar()->setSingleStep(20);
}

void TCalendarGrid::SelectCell(int column, int row) {
    selectedColumn_ = column;
    selectedRow_ = row;
    viewport()->update();
}

void TCalendarGrid::SetHomeCell(int column, int row) {
    homeColumn_ = column;
    homeRow_ = row;
    SelectHomeWhileNone();
}

bool TCalendarGrid::HasHomeCell() const {
    return homeRow_ >= 1 && homeRow_ < RowCount() && homeColumn_ >= 0 && homeColumn_ < 7;
}

void TCalendarGrid::SelectHomeWhileNone() {
    // The grid may get the keys before its first fill: the home cell is chosen once both are there.
    if (hasFocus() && selectedRow_ < 1 && HasHomeCell()) SelectCell(homeColumn_, homeRow_);
}

QRect TCalendarGrid::CellRect(int column, int row) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= 7) return {};
    const int left = std::accumulate(columns_.begin(), columns_.begin() + column, 0);
    int top = 0;
    for (int i = 0; i < row; ++i)
        top += rows_[static_cast<std::size_t>(i)];
    // The header row stays where it is; the week rows move with the scroll bar.
    if (row > 0) top -= verticalScrollBar()->value();
    return QRect(left, top, columns_[static_cast<std::size_t>(column)], rows_[static_cast<std::size_t>(row)]);
}

bool TCalendarGrid::CellAt(const QPoint& pos, int& column, int& row) const {
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < 7; ++c)
            if (CellRect(c, r).contains(pos) && (r == 0 || pos.y() >= rows_.front())) {
                column = c;
                row = r;
                return true;
            }
    return false;
}

void TCalendarGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!OnDrawCell || rows_.empty()) return;
    const int header = rows_.front();
    const int height = viewport()->height();
    // Week rows first, clipped below the header, then the header over them.
    for (int row = 1; row < RowCount(); ++row)
        for (int column = 0; column < 7; ++column) {
            const QRect cell = CellRect(column, row);
            if (cell.bottom() < header || cell.top() >= height) continue;
            painter.save();
            painter.setClipRect(cell.intersected(QRect(0, header, viewport()->width(), height - header)));
            OnDrawCell(painter, column, row, cell);
            painter.restore();
        }
    DrawFocusMark(painter);
    for (int column = 0; column < 7; ++column) {
        const QRect cell = CellRect(column, 0);
        painter.save();
        painter.setClipRect(cell);
        OnDrawCell(painter, column, 0, cell);
        painter.restore();
    }
}

// The owner's cells show no selection, so a keyboard user would move and open a day unseen: while
// the grid has the keys, the selected day gets a frame in the highlight colour.
void TCalendarGrid::DrawFocusMark(QPainter& painter) {
    if (!hasFocus() || selectedRow_ < 1 || selectedColumn_ < 0) return;
    const QRect cell = CellRect(selectedColumn_, selectedRow_).adjusted(1, 1, -1, -1);
    if (cell.isEmpty()) return;
    constexpr int kWidth = 2;
    const QColor colour = palette().color(QPalette::Highlight);
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), kWidth), colour);
    painter.fillRect(QRect(cell.left(), cell.bottom() - kWidth + 1, cell.width(), kWidth), colour);
    painter.fillRect(QRect(cell.left(), cell.top(), kWidth, cell.height()), colour);
    painter.fillRect(QRect(cell.right() - kWidth + 1, cell.top(), kWidth, cell.height()), colour);
}

void TCalendarGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    SelectHomeWhileNone();
    viewport()->update();
}

void TCalendarGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TCalendarGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (OnResize) OnResize();
}

bool TCalendarGrid::event(QEvent* event) {
    // The window's Edit, Copy and Delete would reach the entry picked in the list beside the grid,
    // unseen: the grid takes them. Enter opens the selected day, as a double click does.
    if (TakeListCommandKey(*event)) return true;
    return QAbstractScrollArea::event(event);
}

void TCalendarGrid::keyPressEvent(QKeyEvent* event) {
    // The arrows move the selected day, from the home cell when none is; the header row cannot be
    // selected this way.
    const bool none = selectedRow_ < 1 || selectedColumn_ < 0;
    int column = none && HasHomeCell() ? homeColumn_ : std::max(0, selectedColumn_);
    int row = none && HasHomeCell() ? homeRow_ : std::max(1, selectedRow_);
    switch (event->key()) {
    case Qt::Key_Left:
        --column;
        break;
    case Qt::Key_Right:
        ++column;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (OnDoubleClick) OnDoubleClick();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (RowCount() < 2) return;
    SelectCell(std::clamp(column, 0, 6), std::clamp(row, 1, RowCount() - 1));
    // Keep the selected week in view below the header.
    const QRect cell = CellRect(selectedColumn_, selectedRow_);
    const int header = rows_.front();
    QScrollBar* bar = verticalScrollBar();
    if (cell.top() < header)
        bar->setValue(bar->value() - (header - cell.top()));
    else if (cell.bottom() >= viewport()->height())
        bar->setValue(bar->value() + cell.bottom() - viewport()->height() + 1);
}

void TCalendarGrid::mousePressEvent(QMouseEvent* event) {
    int column = 0;
    int row = 0;
    if (CellAt(event->position().toPoint(), column, row)) SelectCell(column, row);
    QAbstractScrollArea::mousePressEvent(event);
}

void TCalendarGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    int column = 0;
    int row = 0;
    if (CellAt(event->position().toPoint(), column, row)) SelectCell(column, row);
    if (OnDoubleClick) OnDoubleClick();
}

void TCalendarGrid::scrollContentsBy(int, int) {
    viewport()->update();
}

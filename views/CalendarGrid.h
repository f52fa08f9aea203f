#pragma once

// A drawn grid of seven columns with one fixed header row: the rows' heights and the columns'
// widths are set from outside, every cell is painted by the owner, a click selects a cell and a
// double click reports it. The header stays on top while the week rows scroll.

#include <QAbstractScrollArea>

#include <array>
#include <functional>
#include <vector>

class TCalendarGrid final : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TCalendarGrid(QWidget* parent = nullptr);

    // Row 0 is the header. Shows a vertical scroll bar when the rows are higher than the client.
    void SetLayout(std::vector<int> rowHeights, const std::array<int, 7>& columnWidths);
    const std::vector<int>& RowHeights() const { return rows_; }
    const std::array<int, 7>& ColumnWidths() const { return columns_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }

    // The selected cell; row -1 when none.
    int SelectedRow() const { return selectedRow_; }
    int SelectedColumn() const { return selectedColumn_; }
    void SelectCell(int column, int row);
    // The cell the keys start from while none is selected (the owner's today): the grid selects it
    // when it gets the keys, so the first arrow moves from where the user looks. Row -1 for none.
    void SetHomeCell(int column, int row);
    // The cell's rectangle in viewport coordinates, as now scrolled.
    QRect CellRect(int column, int row) const;

    std::function<void(QPainter&, int column, int row, const QRect& cell)> OnDrawCell;
    std::function<void()> OnDoubleClick;
    std::function<void()> OnResize;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool CellAt(const QPoint& pos, int& column, int& row) const;
    void UpdateScrollBar();
    void DrawFocusMark(QPainter& painter);
    bool HasHomeCell() const;
    void SelectHomeWhileNone();

    std::vector<int> rows_;
    std::array<int, 7> columns_{};
    int selectedRow_ = -1;
    int selectedColumn_ = -1;
    int homeRow_ = -1;
    int homeColumn_ = -1;
};

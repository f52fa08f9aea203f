#pragma once

// The register's hint card: labelled lines of what a selected entry row's transaction holds, or
// the figures of a cell too narrow to show them, drawn on a framed gradient card 450 pixels wide.

#include <QRect>
#include <QSize>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ImageList;
class QPainter;
class QWidget;
class TDataBase;
class TTransactionRows;
class TVirtualDrawTree;
struct TVTNode;

class TRegisterHints {
public:
    struct HintLine {
        HintLine() = default;
        HintLine(std::u16string caption, std::u16string text, const ImageList* images, std::uint32_t image);
        const ImageList* Images = nullptr;
        std::u16string Caption;
        std::vector<std::pair<std::uint32_t, std::u16string>> Items;
    };
    static constexpr int kHintWidth = 450;

    // `db` is the register's own pointer, null while it is detached; the card's captions take the
    // font of `host`, its figures the tree's.
    TRegisterHints(const QWidget& host, const TVirtualDrawTree& tree, const TTransactionRows& rows,
                   TDataBase* const& db);

    // The card's lines for a node; empty when the node gets no card.
    std::vector<HintLine> HintLines(const TVTNode& node) const;
    // The figures of a cell too narrow to show them, in full; empty when the cell shows them.
    std::vector<HintLine> HiddenFigureLines(const TVTNode& node, int column) const;
    // The lines of the hint at a cell: its hidden figures first, else the entry's card.
    std::vector<HintLine> HintLinesAt(const TVTNode& node, int column) const;
    QSize HintSize(const TVTNode& node, int column) const;
    void DrawHint(QPainter& painter, const QRect& rect, const TVTNode& node, int column) const;

private:
    const QWidget& host_;
    const TVirtualDrawTree& tree_;
    const TTransactionRows& rows_;
    TDataBase* const& db_;
};

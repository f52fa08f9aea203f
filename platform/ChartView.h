#pragma once

// Draws a chart model with Qt Charts: one chart view per visible pane, stacked from top to bottom
// and sharing the X range. The X captions are drawn by the view itself in two staggered rows under
// the plot, so that neighbouring captions do not overlap; captions that would still collide with
// the one before them in their row are left out. A pie's captions stand beside their slices, moved
// apart where they would overlap, or left out when no room is near. Clicks on a point, bar or
// slice and the mouse wheel are handed to the owner as signals; the view changes nothing of the
// model.

#include "ChartModel.h"

#include <QWidget>

#include <vector>

class QChartView;
class QMenu;
class QVBoxLayout;

class TChartView final : public QWidget {
    Q_OBJECT

public:
    explicit TChartView(QWidget* parent = nullptr);
    ~TChartView() override;

    // Replaces everything shown by the model's content.
    void Render(const chart::TChartModel& model);
    // The pop-up menu of every pane.
    void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }
    // The views of the visible panes, top to bottom.
    const std::vector<QChartView*>& PaneViews() const { return paneViews_; }

Q_SIGNALS:
    // Pane, series and point index in the model.
    void PointClicked(int pane, int series, int point);
    void PointDoubleClicked(int pane, int series, int point);
    // +1 for the wheel turned forward, -1 backward.
    void WheelTurned(int step);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TPaneView;
    void AddPane(const chart::TChartModel& model, int paneIndex);
    // Stacked panes share the X range: their plots start at one left edge, whatever the width of
    // each pane's Y captions.
    void AlignPanes();

    QVBoxLayout* layout_;
    QMenu* contextMenu_ = nullptr;
    std::vector<QChartView*> paneViews_;
    std::vector<int> leftMargins_; // each pane's own, before aligning
};

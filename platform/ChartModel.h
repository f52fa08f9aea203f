#pragma once

// What a chart shows, without drawing it: panes stacked from top to bottom, each with its series
// of points, colours, value range and captions. The frames that make charts fill it and tests read
// it; TChartView draws it with Qt Charts. Colours are stored values (0x00BBGGRR).

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace chart {

enum class SeriesKind : std::uint8_t {
    Line,
    Bar,
    StackedBar,
    StackedPercentBar,
    Area,
    StackedArea,
    StackedPercentArea,
    Pie,
};

enum class BarShape : std::uint8_t { Rectangle, Cylinder };
enum class ValueCaption : std::uint8_t { None, Normal, Percentage };
// Common: every series of the pane shares one Y range; zero-based ranges also take in 0.
enum class AutoRange : std::uint8_t { Common, CommonZeroBased };
enum class TitlePosition : std::uint8_t { None, Top };

inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kGray = 0x808080;

struct TPoint {
    double value = 0;
    std::uint32_t color = 0; // pie slices and summary bars have a colour each
    QString text;            // a slice's legend text or a bar's X caption
};

struct TSeries {
    QString name;
    QString legendText;
    SeriesKind kind = SeriesKind::Line;
    BarShape barShape = BarShape::Rectangle;
    std::uint32_t color = 0;
    std::uint32_t lineColor = 0;
    int opacity = 255;
    int lineOpacity = 255;
    int lineWidth = 1;
    ValueCaption valueCaption = ValueCaption::None;
    // The digits of value captions and the Y axis in printf form; the model's writer gives the marks.
    QString valueFormat = QStringLiteral("%.2f");
    bool showValue = false;
    bool showInLegend = true;
    AutoRange autoRange = AutoRange::Common;
    bool axesVisible = false;    // this series carries the pane's X and Y axes
    bool drawsXCaptions = false; // the X captions come from the model's axis labels
    int valueWidthPercent = 100; // bar width within its slot
    bool colorPerPoint = false;  // a summary's bars: each point has its own colour and caption
    // Pie only: the size in percent of the pane, the slices' legend, captions outside the slices.
    int pieSizePercent = 90;
    bool pieLegendVisible = true;
    bool pieShowValues = false;
    // What the series stands for, for the frame that made it (a report series' key).
    std::uint64_t tag = 0;
    std::vector<TPoint> points;
};

struct TPane {
    QString title;
    bool visible = true;
    TitlePosition titlePosition = TitlePosition::Top;
    bool titleBold = false;
    bool legendVisible = true;
    bool yGridVisible = false; // dotted grid lines
    bool hasXAxis = true;
    bool hasYAxis = true;
    bool yAxisAutoSize = false;
    int yAxisSize = 80;
    int xAxisSize = 40;
    int leftMargin = 0;
    int topMargin = 0;
    bool bordered = false;
    int barSpacingPercent = 20;
    bool valueTotals = false; // stacked bars show their total above them
    // The first and last X position shown; a pane without points runs from 0 to -1.
    double rangeFrom = 0;
    double rangeTo = -1;
    std::vector<TSeries> series;
};

// Writes a number with the given decimals as the user writes numbers (decimal and grouping marks).
using TNumberWriter = std::function<QString(double value, int decimals)>;

struct TChartModel {
    std::vector<TPane> panes;
    // The X captions, one per X position, drawn in two staggered rows.
    std::vector<QString> axisLabels;
    int zoomLevel = 0;
    // Every value caption and Y-axis caption goes through it; unset: plain decimals with '.'.
    TNumberWriter writeNumber;

    // +1 hides one point at each end, -1 shows one more; refused beyond two steps out, 21 steps
    // in, or when four points or fewer are left. True when the ranges moved.
    bool Zoom(int step);
};

// A value in the printf form of a series ("%.2f", "%.5g", "%0.1f"): the form gives the decimals or
// significant digits, the writer the marks. Not finite values are written as 0.
QString FormatValue(const QString& format, double value, const TNumberWriter& write = {});
// Fixed decimals with '.', no grouping, whatever the process locale.
QString PlainNumber(double value, int decimals);

} // namespace chart

#include "ChartModel.h"

#include <cmath>
#include <cstdio>

namespace chart {

namespace {
constexpr int kMostZoomOutSteps = -1; // below this level no step out is taken
constexpr int kMostZoomInSteps = 20;  // above this level no step in is taken
constexpr double kFewestPointsSpan = 4;
} // namespace

bool TChartModel::Zoom(int step) {
    if (panes.empty()) return false;
    if (step > 0 && std::fabs(panes.front().rangeFrom - panes.front().rangeTo) < kFewestPointsSpan)
        return false;
    if ((zoomLevel < kMostZoomOutSteps && step < 0) || (zoomLevel > kMostZoomInSteps && step > 0))
        return false;
    zoomLevel += step;
    for (TPane& pane : panes) {
        pane.rangeFrom += step;
        pane.rangeTo -= step;
    }
    return true;
}

QString FormatValue(const QString& format, double value) {
    char buffer[64];
    const QByteArray form = format.toLatin1();
    std::snprintf(buffer, sizeof buffer, form.constData(), value);
    return QString::fromLatin1(buffer);
}

} // namespace chart

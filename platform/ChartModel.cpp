/*
 * Moves the X range shown by all panes together and turns values into caption text. FormatValue
 * reads the digit count and kind from a printf form, then passes the number to the caller's
 * writer, or to PlainNumber when there is none. Neither formatter touches the model.
 */
#include "ChartModel.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace chart {

namespace {
constexpr int kMostZoomOutSteps = -1; // below this level no step out is taken
constexpr int kMostZoomInSteps = 20;  // above this level no step in is taken
// Measured as last minus first position: 0 to 4, five points, may still shrink to 1 to 3, while 0
// to 3 is refused.
constexpr double kFewestPointsSpan = 4;
} // namespace

bool TChartModel::Zoom(int step) {
    if (panes.empty()) return false;
    // Only the first pane is measured, though every pane moves.
    if (step > 0 && std::fabs(panes.front().rangeFrom - panes.front().rangeTo) < kFewestPointsSpan)
        return false;
    // The level is tested before the step is added, so -1 still goes to -2 and 20 to 21.
    if ((zoomLevel < kMostZoomOutSteps && step < 0) || (zoomLevel > kMostZoomInSteps && step > 0))
        return false;
    zoomLevel += step;
    for (TPane& pane : panes) {
        pane.rangeFrom += step;
        pane.rangeTo -= step;
    }
    return true;
}

QString PlainNumber(double value, int decimals) {
    char buffer[400]; // the largest double in fixed notation with a few decimals
    // The largest double has 309 digits before the point; sign, point and the 17 decimals the
    // clamp allows make 328 characters.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(value) ? value : 0.0,
                                       std::chars_format::fixed, std::clamp(decimals, 0, 17));
    return QString::fromLatin1(buffer, written.ec == std::errc() ? written.ptr - buffer : 0);
}

QString FormatValue(const QString& format, double value, const TNumberWriter& write) {
    static const QRegularExpression form(QStringLiteral("^%0?\\.(\\d{1,2})([fg])$"));
    const QRegularExpressionMatch match = form.match(format);
    const double finite = std::isfinite(value) ? value : 0.0;
    const auto writeFixed = [&write](double number, int decimals) {
        return write ? write(number, decimals) : PlainNumber(number, decimals);
    };
    if (!match.hasMatch()) {
        // Not a form the frames use: printf as given.
        char buffer[64];
        const QByteArray bytes = format.toLatin1();
        std::snprintf(buffer, sizeof buffer, bytes.constData(), finite);
        return QString::fromLatin1(buffer);
    }
    const int digits = match.captured(1).toInt();
    if (match.captured(2) == QLatin1String("f")) return writeFixed(finite, digits);
    // Significant digits: the shortest text printf's %g gives, its mantissa written with the marks.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, finite, std::chars_format::general,
                                       std::max(digits, 1));
    const std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
    const std::size_t exponent = text.find('e');
    // With "%.5g", 1234567 gives "1.2346e+06": the writer gets 1.2346 with 4 decimals, and "e+06"
    // is appended unchanged. Counting the decimals present keeps dropped trailing zeros from
    // coming back.
    const std::string mantissa = text.substr(0, exponent);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    double number = 0;
    std::from_chars(mantissa.data(), mantissa.data() + mantissa.size(), number);
    QString result = writeFixed(number, decimals);
    if (exponent != std::string::npos) result += QString::fromLatin1(text.substr(exponent));
    return result;
}

} // namespace chart

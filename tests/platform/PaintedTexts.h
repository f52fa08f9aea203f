#pragma once

// A paint device that keeps the texts painted on it: each with the box the whole text takes and
// the part of that box the clip lets through, so that a test reads what the user sees of a widget
// or a drawing, including a text cut by its cell.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <vector>

struct PaintedText {
    QString text;
    QRectF box;     // the whole text, in device pixels
    QRectF visible; // what the clip lets through of it
    bool Seen() const { return visible.width() > 0.5 && visible.height() > 0.5; }
    bool Whole() const { return visible.width() >= box.width() - 0.5; }
    // Some of it shows and some does not.
    bool Cut() const { return Seen() && !Whole(); }
};

// The texts of one painting.
struct PaintedTextList {
    std::vector<PaintedText> items;

    // The texts that show whole, in painting order.
    QStringList Shown() const {
        QStringList shown;
        for (const PaintedText& each : items)
            if (each.Seen() && each.Whole()) shown << each.text;
        return shown;
    }
    // The texts of which only a part shows.
    QStringList CutTexts() const {
        QStringList cut;
        for (const PaintedText& each : items)
            if (each.Cut()) cut << each.text;
        return cut;
    }
};

class PaintedTexts final : public QPaintDevice {
public:
    explicit PaintedTexts(QSize size) : size_(size), engine_(*this) {}
    ~PaintedTexts() override = default;

    // What a widget paints of itself.
    static PaintedTextList Of(QWidget& widget) {
        PaintedTexts device(widget.size());
        widget.render(&device);
        return device.texts;
    }

    QPaintEngine* paintEngine() const override { return &engine_; }

    PaintedTextList texts;
    QStringList Shown() const { return texts.Shown(); }
    QStringList CutTexts() const { return texts.CutTexts(); }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7FFFFFFF;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(PaintedTexts& device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform_ = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const qreal ascent = item.ascent();
            const QRectF box =
                transform_.mapRect(QRectF(at.x(), at.y() - ascent, item.width(), ascent + item.descent()));
            QRectF visible = box;
            const QPainter* canvas = painter();
            if (canvas != nullptr && canvas->hasClipping())
                visible &= canvas->deviceTransform().mapRect(canvas->clipBoundingRect());
            device_.texts.items.push_back({item.text(), box, visible});
        }
        Type type() const override { return User; }

    private:
        PaintedTexts& device_;
        QTransform transform_;
    };

    QSize size_;
    mutable Engine engine_;
};

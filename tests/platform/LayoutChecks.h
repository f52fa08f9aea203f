#pragma once

// What a laid-out window must show whole: every visible control inside the window, every caption
// as wide as its text and no control on top of another. A control placed by hand at pixels fails
// this once a font or a text grows.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "ScreenshotFolder.h"

namespace layoutchecks {

inline bool IsControl(const QWidget& widget) {
    return qobject_cast<const QLabel*>(&widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr;
}

// The outermost visible controls below `parent`: the parts of a control are not controls of their own.
inline void CollectControls(QWidget& parent, std::vector<QWidget*>& out) {
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow() || !widget->isVisible()) continue;
        if (IsControl(*widget))
            out.push_back(widget);
        else
            CollectControls(*widget, out);
    }
}

inline QString Describe(const QWidget& widget) {
    const QString name = widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                                       : widget.objectName();
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return name + QStringLiteral(" '") + label->text() + QLatin1Char('\'');
    return name;
}

// One line for each control cut off by the window's edge or narrower than its caption and each pair
// that overlaps; empty when the window shows every control whole.
inline QStringList Faults(QWidget& window) {
    std::vector<QWidget*> controls;
    CollectControls(window, controls);
    std::vector<QRect> places;
    QStringList faults;
    for (QWidget* control : controls) {
        const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
        places.push_back(place);
        if (!window.rect().contains(place)) faults << Describe(*control) + QStringLiteral(" is cut off");
        const bool captioned =
            qobject_cast<QLabel*>(control) != nullptr || qobject_cast<QAbstractButton*>(control) != nullptr;
        if (captioned && control->width() < control->sizeHint().width())
            faults << Describe(*control) + QStringLiteral(" is narrower than its text");
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (places[i].intersects(places[j]))
                faults << Describe(*controls[i]) + QStringLiteral(" overlaps ") + Describe(*controls[j]);
    return faults;
}

// Saves the window's picture as <name>.png in the tests' screenshot folder.
inline bool SaveShot(QWidget& window, const char* name) {
    const QString folder = ScreenshotFolder();
    return QDir().mkpath(folder) &&
           window.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace layoutchecks

#include "EventsListHost.h"

#include <QFrame>
#include <QVBoxLayout>

QFrame* NewEventsListHost(QWidget* parent) {
    auto* host = new QFrame(parent);
    host->setObjectName(QStringLiteral("EventsFrame1"));
    // Framed and filled like a list, so that the empty place reads as the list it will hold.
    host->setFrameShape(QFrame::StyledPanel);
    host->setFrameShadow(QFrame::Sunken);
    host->setBackgroundRole(QPalette::Base);
    host->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return host;
}

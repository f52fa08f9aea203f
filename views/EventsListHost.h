#pragma once

// The place of the events list in its hosts: a framed list area named EventsFrame1 that stays
// empty until an events list is put into it.

class QFrame;
class QWidget;

QFrame* NewEventsListHost(QWidget* parent);

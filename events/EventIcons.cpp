#include "EventIcons.h"

#include "DiscIcons.h"
#include "ImageList.h"

namespace {

// The events' signs are drawn a pixel smaller than the register's.
constexpr int kSignPixels = 11;

} // namespace

std::unique_ptr<ImageList> MakeEventRowIcons() {
    return MakeDiscIcons(
        {
            {QColor(0x2E, 0x7D, 0x32), u"\u2713"}, // task
            {QColor(0x15, 0x65, 0xC0), u"\u2605"}, // event
            {QColor(0x54, 0x6E, 0x7A), u"\u2261"}, // attached files
            {QColor(0xEF, 0x6C, 0x00), u"R"},      // read-only
            {QColor(0x75, 0x75, 0x75), u"H"},      // hidden
            {QColor(0x00, 0x83, 0x8F), u"\u21BB"}, // occurrence of a scheduled event
            {QColor(0x5E, 0x35, 0xB1), u"\u25A6"}, // day
            {QColor(0xF9, 0xA8, 0x25), u"!"},      // awaiting approval
            {QColor(0x15, 0x65, 0xC0), u"\u21BB"}, // scheduled, with a next date
            {QColor(0x9E, 0x9E, 0x9E), u"\u2205"}, // scheduled, without one
        },
        kSignPixels);
}

std::unique_ptr<ImageList> MakePriorityIcons() {
    return MakeDiscIcons(
        {
            {QColor(0x90, 0xA4, 0xAE), u"1"},
            {QColor(0x4F, 0xC3, 0xF7), u"2"},
            {QColor(0x66, 0xBB, 0x6A), u"3"},
            {QColor(0xFF, 0xA7, 0x26), u"4"},
            {QColor(0xE5, 0x39, 0x35), u"5"},
        },
        kSignPixels);
}

std::unique_ptr<ImageList> MakeStatusIcons() {
    return MakeDiscIcons(
        {
            {QColor(0xC6, 0x28, 0x28), u"\u2717"},
            {QColor(0x15, 0x65, 0xC0), u"\u2026"},
            {QColor(0x2E, 0x7D, 0x32), u"\u2713"},
        },
        kSignPixels);
}

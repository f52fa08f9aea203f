#pragma once

// A window's child by its object name, for tests that drive the widgets a window keeps to itself.
// Qt looks at the direct children first, then down each branch in turn: a name used twice below
// the window needs the branch it is wanted from.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

template <class T> T* Named(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no child named " << name;
    return found;
}

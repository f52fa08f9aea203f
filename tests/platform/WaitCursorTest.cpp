/*
 * Nests two WaitCursor guards, lets the inner one end, then throws, and checks that Qt's override
 * cursor stays until the outer guard is unwound and is gone afterwards.
 */
#include "WaitCursor.h"

#include "GuiTestSupport.h"

#include <QGuiApplication>

#include <stdexcept>

namespace {

class WaitCursorTest : public GuiTest {};

TEST_F(WaitCursorTest, HourglassLastsAsLongAsTheOutermostGuardEvenThroughAnException) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        WaitCursor outer;
        { WaitCursor inner; }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("save failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

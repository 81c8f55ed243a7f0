// The cursor on Qt keeps ShowCursor's display count: hidden (a blank override
// cursor) below zero, and back as it was once a show has cancelled each hide.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <string>
#include <vector>

#include "platform/qt/qt_system.h"

namespace cindrel::qt {
namespace {

TEST(QtCursor, HiddenWhileTheCountIsBelowZeroAndGoneOnceShowsCancelTheHides) {
    const struct {
        std::vector<bool> calls;
        bool hidden;
    } cases[] = {
        {{false}, true},
        {{false, true}, false},
        {{false, false, true}, true},
        {{false, false, true, true}, false},
        {{true, false}, false},          // the count goes from 1 to 0: never below zero
        {{true, false, false}, true},
        {{false, true, false, true}, false},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (bool show : c.calls) trace += show ? "show " : "hide ";
        SCOPED_TRACE(trace);
        {
            QtSystem system("/s");
            for (bool show : c.calls) system.showCursor(show);
            if (c.hidden) {
                ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
                EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
            } else {
                EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            }
            for (int i = 0; i < 4 && system.cursorCount() < 0; ++i) system.showCursor(true);
        }
        // Each case, and each test after this one, starts from a shown cursor.
        const bool leftHidden = QGuiApplication::overrideCursor() != nullptr;
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        ASSERT_FALSE(leftHidden) << "the shows did not take the blank cursor away";
    }
}

}  // namespace
}  // namespace cindrel::qt

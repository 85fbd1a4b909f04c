/*
 * Sends simulated key clicks to whichever widget has the focus; hot keys take the same path with
 * Alt added, then wait for pressed buttons to come up.
 */
#include "dialogkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace dialogkeys {

void key(int k, Qt::KeyboardModifiers modifiers)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused) {
        ADD_FAILURE() << "no widget has the focus";
        return;
    }
    QTest::keyClick(focused, Qt::Key(k), modifiers);
}

void hotKey(int k)
{
    key(k, Qt::AltModifier);
    const QWidget *window = QApplication::activeWindow();
    // With no active window the list is empty, so the wait ends at once.
    const auto buttons = window ? window->findChildren<QAbstractButton *>() : QList<QAbstractButton *>();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::none_of(buttons.begin(), buttons.end(), [](QAbstractButton *b) { return b->isDown(); });
    }));
}

} // namespace dialogkeys

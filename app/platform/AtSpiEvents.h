#pragma once

#include <QAccessible>
#include <QtGlobal>

class QAccessibleInterface;
class QEvent;
class QObject;
class QString;
class QWidget;

// AT-SPI events that Qt's bridge does not send, or sends in a form that
// screen readers cannot use, sent on Qt's own accessibility bus connection
// (named "a11y") as the bridge sends its own. Nothing is sent while no
// client listens.

// `widget` and everything shown within it became visible or not. Qt sends
// only "showing" changes, while clients that keep an object's states
// (libatspi, for Orca) also ask "visible" and go on with what an object
// had when first met: a page first met hidden stayed invisible to Orca's
// flat review after it came to the front.
void sendVisibleChange(QWidget& widget, bool visible);

// `object` is now selected or not.
void sendSelectedChange(QAccessibleInterface& object, bool selected);

// The description of `widget` is now `description`. Qt 6.4's bridge sends
// a reference to the object in place of the new text, which Orca 43 cannot
// speak; the text itself is what Orca presents.
void sendDescriptionChange(QWidget& widget, const QString& description);

// The page stack's role. Orca 43, which comes with Qt 6.4, says a named
// layered pane by its name on the way into a page; Orca 48, which comes
// with Qt 6.8, adds a count of the pane's icons ("0 items", of a stack of
// pages), and says a panel's role and every loose label of the pages after
// its name, a form's leaving ("leaving form"). A plain client area is a
// layout to Orca 48, not spoken: the page's tab that it says next names the
// page.
constexpr QAccessible::Role kPageStackRole =
    QT_VERSION < QT_VERSION_CHECK(6, 8, 0) ? QAccessible::LayeredPane : QAccessible::Client;

// Hands a key pressed or released (a spontaneous key event) to the
// screen readers before the program, as Qt's bridge does, and delivers it
// afterwards unless one of them took it as its own command; true when the
// event is held for that. Qt's bridge gives a screen reader 100 ms to
// answer and then delivers the key anyway: on a loaded machine Orca's
// "say current line" (keypad 8) then also moved the caret up a line, and
// Orca read the line above. Here it gets kScreenReaderAnswerMs; keys that
// follow wait behind the one asked about, in order.
bool holdKeyForScreenReader(QObject* receiver, QEvent* event);
constexpr int kScreenReaderAnswerMs = 5000;

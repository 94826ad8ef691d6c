/*
 * Simulates what a user does at the keyboard. `pressRandomKeys` rolls 0 to 99 and hands off to one
 * helper, which presses a key through QTest on the window, or sends input-method events straight
 * to the focus object. Each helper returns a `PressedKeys` with a description, and `click` also
 * sets whether the press counts as typing only. `paste` replaces the system clipboard and presses
 * Ctrl+V, so the text lands wherever the focus is.
 */
#include "UserKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCharFormat>
#include <QWindow>

namespace {

QString keyName(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is taken out of the sequence text and named separately, so that keypad Enter
    // reads apart from Return.
    return QKeySequence(QKeyCombination(modifiers & ~Qt::KeypadModifier, key)).toString()
           + ((modifiers & Qt::KeypadModifier) ? QStringLiteral(" (keypad)") : QString());
}

PressedKeys click(QWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool typedOnly = true)
{
    QTest::keyClick(&window, key, modifiers);
    // `typedOnly` defaults to true; callers pass false for keys that may bring back earlier text.
    return {keyName(key, modifiers), typedOnly};
}

PressedKeys letter(Random& random, QWindow& window)
{
    const char c = char((pick(random, 2) ? 'a' : 'A') + pick(random, 26));
    QTest::keyClick(&window, c);
    return {QStringLiteral("letter %1").arg(QLatin1Char(c))};
}

PressedKeys enter(Random& random, QWindow& window)
{
    static const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                                      Qt::ShiftModifier | Qt::ControlModifier};
    const Qt::KeyboardModifiers with = modifiers[pick(random, 4)];
    // Either Return, or keypad Enter with the keypad flag, each with one of four combinations of
    // Shift and Ctrl.
    return pick(random, 2) ? click(window, Qt::Key_Return, with) : click(window, Qt::Key_Enter, with | Qt::KeypadModifier);
}

// A preedit shown while composing, then the committed word, as ibus and
// fcitx5 deliver them.
PressedKeys japanese(Random& random)
{
    const QString word = japaneseWord(random);
    QObject* focus = QGuiApplication::focusObject();
    // With no focus object, nothing is sent and the action is only described.
    if (!focus)
        return {QStringLiteral("input method: nothing has the focus")};
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    // The preedit underlines the whole word and puts the cursor after it; the commit that follows
    // carries no preedit, so it replaces the composition with the word.
    QInputMethodEvent preedit(word, {{QInputMethodEvent::TextFormat, 0, int(word.size()), underline},
                                     {QInputMethodEvent::Cursor, int(word.size()), 1, QVariant()}});
    QCoreApplication::sendEvent(focus, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(word);
    QCoreApplication::sendEvent(focus, &commit);
    return {QStringLiteral("input method commits %1").arg(word)};
}

PressedKeys move(Random& random, QWindow& window)
{
    static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp};
    const Qt::Key key = keys[pick(random, int(std::size(keys)))];
    // Ctrl+PageUp turns the page, as Ctrl+Shift+Tab does; it moves no caret.
    const bool control = !pick(random, 4) && key != Qt::Key_PageUp;
    return click(window, key, control ? Qt::ControlModifier : Qt::NoModifier);
}

} // namespace

PressedKeys pressRandomKeys(Random& random, QWindow& window)
{
    // Shares: letters 30, input method 8, Enter 10, Tab 3, Shift+Tab 1, Ctrl+Tab 3, Backspace 9,
    // Delete 6, Ctrl+Z 5, Ctrl+Y 4, Ctrl+A 2, Space 2, and caret moves for the remaining 17.
    const int roll = pick(random, 100);
    if (roll < 30)
        return letter(random, window);
    if (roll < 38)
        return japanese(random);
    if (roll < 48)
        return enter(random, window);
    if (roll < 51)
        return click(window, Qt::Key_Tab);
    if (roll < 52)
        return click(window, Qt::Key_Backtab, Qt::ShiftModifier);
    if (roll < 55)
        return click(window, Qt::Key_Tab, Qt::ControlModifier);
    if (roll < 64)
        return click(window, Qt::Key_Backspace);
    if (roll < 70)
        return click(window, Qt::Key_Delete);
    if (roll < 75)
        return click(window, Qt::Key_Z, Qt::ControlModifier, false);
    if (roll < 79)
        return click(window, Qt::Key_Y, Qt::ControlModifier, false);
    if (roll < 81)
        return click(window, Qt::Key_A, Qt::ControlModifier);
    if (roll < 83)
        return click(window, Qt::Key_Space);
    return move(random, window);
}

void paste(QWindow& window, const QString& text)
{
    // Replaces whatever the clipboard held before; only the key press reaches the window.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
}

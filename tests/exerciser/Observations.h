#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

class MemoEdit;

// What the exerciser looks at after an action.

QString rawText(const MemoEdit& memo);
// The editor's bytes for `text`, or nothing where a save refuses it.
std::optional<std::string> encoded(const QString& text);
// Whether a save refuses `text` for a character other than a byte's
// stand-in: a typed character may rightly make a stand-in before it
// unwritable (a lead byte's and a trail byte read back as one code), but no
// key may bring in a character of its own that has no code.
bool refusesOtherThanStandIn(const QString& text);

// What lies at a path: nothing, a folder, a FIFO, socket or device, or a
// file with these bytes.
struct PathState {
    bool exists = false;
    bool folder = false;
    bool special = false;
    QByteArray bytes;
    bool operator==(const PathState&) const = default;

    static PathState of(const std::string& path);
};

// Every name in a folder, hidden ones too.
QStringList entries(const QString& folder);

// Where two texts part: the position and a few characters of each.
QString difference(const QString& expected, const QString& actual);


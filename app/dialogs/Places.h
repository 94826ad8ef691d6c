#pragma once

#include <QMimeData>

#include <memory>
#include <string>
#include <vector>

class QListWidget;

// The file dialog's sidebar: the computer and the home folder, as Qt's own
// dialog has them, and any folder dropped on it (from the list or from
// elsewhere), each but the computer removable by its menu, for as long as
// the program runs. Each place holds its path as bytes (Qt::UserRole).
void addPlaces(QListWidget& sidebar);

// The folders among `paths` as a drag carries them: file URLs of their
// bytes, percent-encoded.
std::unique_ptr<QMimeData> placesMime(const std::vector<std::string>& paths);

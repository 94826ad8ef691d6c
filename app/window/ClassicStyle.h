#pragma once

class QStyle;

// The classic look the layout was drawn for: Qt's Windows style, with its
// sunken 3-D frames, compact tab row and room for the editor inside its
// page. For QApplication::setStyle, which takes it over.
QStyle* createClassicStyle();

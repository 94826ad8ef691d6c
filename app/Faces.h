#pragma once

#include <QString>

// The layout names "ＭＳ Ｐゴシック" everywhere. Where that face is not
// installed, the derived one-em face in `fontsDir` stands in for it, so the
// editor's lines stay 15 px apart and the guide labels level with them.
// Returns the family that the layout's face resolves to.
QString chooseLayoutFace(const QString& fontsDir);

// Where the derived face is installed, next to the executable's tree.
QString installedFontsDir();

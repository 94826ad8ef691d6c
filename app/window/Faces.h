#pragma once

#include <QFont>
#include <QString>

// The layout names "ＭＳ Ｐゴシック" everywhere. Where that face is not
// installed, the derived one-em face in `fontsDir` stands in for it, so the
// editor's lines stay 15 px apart and the guide labels level with them.
// Returns the family that the layout's face resolves to.
QString chooseLayoutFace(const QString& fontsDir);

// `font`, naming the face that stands in for the layout's where it names
// the layout's and that is not installed. Qt looks a font's own families up
// before their substitutes, and one that is not installed costs a fallback
// query to fontconfig for each script. Nothing drawn changes.
QFont withStandInFace(QFont font);

// Where the derived face is installed, next to the executable's tree.
QString installedFontsDir();

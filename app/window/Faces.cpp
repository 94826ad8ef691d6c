#include "window/Faces.h"

#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace {

const QString kLayoutFace = QStringLiteral("ＭＳ Ｐゴシック");
const QString kLayoutFaceLatinName = QStringLiteral("MS PGothic");
const QString kDerivedFaceFile = QString::fromLatin1(version::kFaceFile);

// Installed under exactly this name. QFontDatabase::hasFamily would first
// ask fontconfig to resolve the name as an alias, which costs more than all
// the rest of choosing the face.
bool installed(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

QString chooseLayoutFace(const QString& fontsDir)
{
    if (installed(kLayoutFace))
        return kLayoutFace;
    QString face = kLayoutFaceLatinName;
    if (!installed(face)) {
        const int id = QFontDatabase::addApplicationFont(QDir(fontsDir).filePath(kDerivedFaceFile));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            return QFont().defaultFamily();
        face = families.first();
    }
    QFont::insertSubstitution(kLayoutFace, face);
    return face;
}

QString installedFontsDir()
{
    // Installed: <prefix>/bin/pellorin and <prefix>/share/pellorin/fonts;
    // built: build/pellorin and build/share/pellorin/fonts.
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString folder = QString::fromLatin1(version::kFontsFolder);
    for (const QString& candidate : {QStringLiteral("../") + folder, folder}) {
        if (QFile::exists(bin.filePath(candidate + QLatin1Char('/') + kDerivedFaceFile)))
            return QDir::cleanPath(bin.filePath(candidate));
    }
    return bin.filePath(folder);
}

QFont withStandInFace(QFont font)
{
    if (font.families() == QStringList{kLayoutFace}) {
        const QStringList standIn = QFont::substitutes(kLayoutFace);
        if (!standIn.isEmpty())
            font.setFamilies(standIn);
    }
    return font;
}

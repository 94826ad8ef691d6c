/*
 * Loads Qt's Japanese qtbase catalog and installs it together with MovedContexts, which answers
 * the file icon provider's context from the catalog's file dialog entries. qtText reads Qt's words
 * through QCoreApplication and reports those that the installed catalog lacks.
 */
#include "platform/QtCatalogTexts.h"

#include "platform/NotAsExpected.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Set only after a successful install: before that, every text comes back as its source, which
// would tell nothing about the catalog.
bool catalogInstalled = false;

// Qt 6 asks for the file list's "Folder", "Drive" and the like under a
// context of their own, while its Japanese catalog still files them under
// the file dialog's.
class MovedContexts final : public QTranslator {
public:
    explicit MovedContexts(const QTranslator& catalog) : catalog_(catalog) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0)
            return catalog_.translate("QFileDialog", source, disambiguation, n);
        // A null text leaves the question to the next translator, here the catalog itself.
        return {};
    }

private:
    const QTranslator& catalog_;
};

} // namespace

void installQtJapaneseCatalog()
{
    static QTranslator qtbase;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qtbase.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qtNotAsExpected("QtCatalogTexts", QStringLiteral("no Japanese qtbase catalog in ") + folder);
        return;
    }
    QCoreApplication::installTranslator(&qtbase);
    // Static because an installed translator is held by pointer. Installed after qtbase, it is
    // asked first, since Qt searches the newest translator first.
    static MovedContexts moved(qtbase);
    QCoreApplication::installTranslator(&moved);
    catalogInstalled = true;
}

QString qtText(const char* source, const char* context, const char* disambiguation)
{
    const QString text = QCoreApplication::translate(context, source, disambiguation);
    if (catalogInstalled && text == QLatin1String(source))
        qtNotAsExpected("QtCatalogTexts", QStringLiteral("Qt's catalog has no Japanese for \"") + QLatin1String(source)
                                              + QStringLiteral("\" under ") + QLatin1String(context));
    return text;
}

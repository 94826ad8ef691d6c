#include "JapaneseLocale.h"

#include <QLocale>
#include <QtCore/private/qlocale_p.h>

namespace {

// Qt asks the system locale first and takes what it leaves open from the
// fallback's data: answering nothing leaves everything to Japanese data.
class JapaneseSystemLocale final : public QSystemLocale {
public:
    QVariant query(QueryType, QVariant) const override { return {}; }
    QLocale fallbackLocale() const override { return QLocale(QLocale::Japanese, QLocale::Japan); }
};

} // namespace

void useJapaneseSystemLocale()
{
    // Installed by being made; lives as long as the program.
    static JapaneseSystemLocale japanese;
}

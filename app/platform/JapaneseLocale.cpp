#include "platform/JapaneseLocale.h"
#include "platform/NotAsExpected.h"

#include <QLocale>
#include <QtCore/private/qlocale_p.h>

namespace {

// Qt 6.4 passes query()'s argument by value, Qt 6.8 as QVariant&&: the
// override takes whichever the installed header declares.
template <typename Query> struct SecondArgument {
    static_assert(sizeof(Query) == 0, "QSystemLocale::query() is no longer (QueryType, QVariant) const: "
                                      "this Qt changed its private system locale (see app/platform/README.md)");
};
template <typename R, typename C, typename A, typename B> struct SecondArgument<R (C::*)(A, B) const> {
    using type = B;
};
using QueryArgument = SecondArgument<decltype(&QSystemLocale::query)>::type;

// Qt asks the system locale first and takes what it leaves open from the
// fallback's data: answering nothing leaves everything to Japanese data.
class JapaneseSystemLocale final : public QSystemLocale {
public:
    QVariant query(QueryType, QueryArgument) const override { return {}; }
    QLocale fallbackLocale() const override { return QLocale(QLocale::Japanese, QLocale::Japan); }
};

} // namespace

void useJapaneseSystemLocale()
{
    // Installed by being made; lives as long as the program.
    static JapaneseSystemLocale japanese;
    if (QLocale::system().language() != QLocale::Japanese)
        qtNotAsExpected("JapaneseLocale", QStringLiteral("the system locale stays ") + QLocale::system().name());
}

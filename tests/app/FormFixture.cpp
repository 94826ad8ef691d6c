#include "FormFixture.h"

// A freshly built main window, shown and active, as at start.
std::unique_ptr<TForm1> showNewForm()
{
    static const bool prepared = [] {
        prepareApplication(QStringLiteral(PELLORIN_FONTS_DIR));
        return true;
    }();
    Q_UNUSED(prepared);
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("window did not become active");
    return form;
}

// The parts of Qt's file dialog that the dialogs reach by name, role or
// wiring. A Qt release that renames one leaves the dialogs on plain Qt's
// behaviour: this says so, loudly, on the release that did it.
#include "platform/QtFileDialogParts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

class QtFileDialogPartsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPartIsFound();
    void theLookInListNamesItsFolders();
    void qtsOwnHandlersCanBeTakenOver();

private:
    QTemporaryDir settings_;
};

namespace {

std::unique_ptr<QFileDialog> plainDialog(const QString& folder)
{
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(folder);
    return dialog;
}

} // namespace

// Qt's dialogs write their history into the user's settings: the test's own.
void QtFileDialogPartsTest::initTestCase()
{
    QVERIFY(settings_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
}

void QtFileDialogPartsTest::everyPartIsFound()
{
    QTemporaryDir folder;
    const auto dialog = plainDialog(folder.path());
    const QtFileDialogParts parts(*dialog);
    QVERIFY2(parts.missing().isEmpty(), qPrintable(QStringLiteral("Qt %1 has no %2").arg(QLatin1String(qVersion()), parts.missing().join(QStringLiteral(", ")))));
    // The list and the details view share Qt's selection of rows.
    QCOMPARE(parts.listView->model(), parts.treeView->model());
    QVERIFY(parts.buttonBox->button(QDialogButtonBox::Open) || parts.buttonBox->button(QDialogButtonBox::Save));
}

void QtFileDialogPartsTest::theLookInListNamesItsFolders()
{
    QTemporaryDir folder;
    const auto dialog = plainDialog(folder.path());
    const QtFileDialogParts parts(*dialog);
    QVERIFY(parts.lookInCombo);
    QVERIFY(parts.lookInCombo->count() > 0);
    QCOMPARE(QtFileDialogParts::lookInFolder(*parts.lookInCombo, 0), folder.path());
    QCOMPARE(QtFileDialogParts::lookInFolder(*parts.lookInCombo, parts.lookInCombo->count()), QString());
}

// Taken over once: Qt's handler is gone, and a second try finds none.
void QtFileDialogPartsTest::qtsOwnHandlersCanBeTakenOver()
{
    QTemporaryDir folder;
    const auto dialog = plainDialog(folder.path());
    const QtFileDialogParts parts(*dialog);
    QVERIFY(QtFileDialogParts::takeOver(parts.listView, &QAbstractItemView::activated, *dialog));
    QVERIFY(QtFileDialogParts::takeOver(static_cast<QAbstractItemView*>(parts.treeView), &QAbstractItemView::activated, *dialog));
    QVERIFY(QtFileDialogParts::takeOver(parts.toParentButton, &QToolButton::clicked, *dialog));
    QVERIFY(QtFileDialogParts::takeOver(parts.lookInCombo, &QComboBox::textActivated, *dialog));
    QVERIFY(!QtFileDialogParts::takeOver(parts.toParentButton, &QToolButton::clicked, *dialog));
    QToolButton* none = nullptr;
    QVERIFY(!QtFileDialogParts::takeOver(none, &QToolButton::clicked, *dialog));

    // Qt no longer goes up: the button does nothing of its own now.
    const QString before = dialog->directory().absolutePath();
    parts.toParentButton->click();
    QCOMPARE(dialog->directory().absolutePath(), before);
}

QTEST_MAIN(QtFileDialogPartsTest)
#include "QtFileDialogPartsTest.moc"

// The file dialogs as a person reads them: at first wide enough for a
// typical file's name, size, type and date, still centred a third down;
// resizable, and each keeps the size it was left at until the program ends.
// The size, type and date, a folder's type too, read as on a Japanese desktop whatever the
// session's locale: CTest runs these under Japanese, C and English locales.
#include "FormFixture.h"
#include "dialogs/ByteNameDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

const QString kTypicalFile = QStringLiteral("template_for_the_spring_stream.asx");
const QDateTime kTypicalTime(QDate(2026, 12, 12), QTime(17, 49));
const QString kFolder = QStringLiteral("spring");

struct SeenDialog {
    QSize size;
    QRect frame;
    QStringList clipped; // columns whose text does not fit
    QStringList typical; // the typical file's size, type and date
    QString folderType;
    bool resizable = false;
    bool listed = false;
};

// Looks at the next file dialog once it lists its folder, notes what the
// user sees, resizes it by `resizeBy` and cancels it.
class DialogWatcher : public QObject {
public:
    explicit DialogWatcher(QSize resizeBy = {}) : resizeBy_(resizeBy) { qApp->installEventFilter(this); }

    const SeenDialog& seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<ByteNameDialog*>(watched))
                QMetaObject::invokeMethod(this, [this, dialog] { look(*dialog); }, Qt::QueuedConnection);
        return false;
    }

private:
    void look(ByteNameDialog& dialog)
    {
        QTreeView* view = dialog.parts().details;
        seen_.listed = QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 10000);
        noteTypicalFile(*view);
        const QAbstractItemView* items = view; // its column hint is public there
        seen_.size = dialog.size();
        seen_.frame = dialog.frameGeometry();
        seen_.resizable = dialog.minimumSize() != dialog.maximumSize();
        for (int column = 0; column < 4; ++column)
            if (view->header()->sectionSize(column) < items->sizeHintForColumn(column))
                seen_.clipped.append(view->model()->headerData(column, Qt::Horizontal).toString() + QStringLiteral(" %1 < %2").arg(view->header()->sectionSize(column)).arg(items->sizeHintForColumn(column)));
        if (resizeBy_.isValid())
            dialog.resize(dialog.size() + resizeBy_);
        dialog.reject();
    }

    // Its details come in after its name.
    void noteTypicalFile(const QTreeView& view)
    {
        const QAbstractItemModel& model = *view.model();
        const QModelIndexList found = model.match(model.index(0, 0, view.rootIndex()), Qt::DisplayRole, kTypicalFile, 1, Qt::MatchExactly);
        if (found.isEmpty())
            return;
        const int row = found.constFirst().row();
        auto detail = [&](int column) { return model.index(row, column, view.rootIndex()).data().toString(); };
        if (!QTest::qWaitFor([&] { return !detail(1).isEmpty() && !detail(3).isEmpty(); }, 10000))
            return;
        for (int column = 1; column < 4; ++column)
            seen_.typical.append(detail(column));
        const QModelIndexList folder = model.match(model.index(0, 0, view.rootIndex()), Qt::DisplayRole, kFolder, 1, Qt::MatchExactly);
        if (!folder.isEmpty())
            seen_.folderType = model.index(folder.constFirst().row(), 2, view.rootIndex()).data().toString();
    }

    QSize resizeBy_;
    SeenDialog seen_;
};

} // namespace

class FileDialogTest : public FormTestCase {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { QDir::setCurrent(previous); }

    void opensWideEnoughForEveryColumn();
    void eachDialogKeepsItsSize();
    void detailsReadAsOnAJapaneseDesktop();

private:
    QTemporaryDir folder;
    QString previous;
};

// The dialogs open in the current folder: one with a typical file.
void FileDialogTest::initTestCase()
{
    QVERIFY(folder.isValid());
    QFile file(folder.filePath(kTypicalFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(421, 'x'));
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(kTypicalTime, QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(QDir(folder.path()).mkdir(kFolder));
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
}

void FileDialogTest::opensWideEnoughForEveryColumn()
{
    for (const char* command : {"C1Click", "ASX11Click"}) {
        DialogWatcher user;
        QMetaObject::invokeMethod(form.get(), command);
        QVERIFY(user.seen().listed);
        QVERIFY2(user.seen().clipped.isEmpty(), qPrintable(user.seen().clipped.join(QStringLiteral(", "))));
        QVERIFY(user.seen().resizable);
        const QRect monitor = form->screen()->geometry();
        const QRect frame = user.seen().frame;
        QCOMPARE(frame.x(), monitor.x() + (monitor.width() - frame.width()) / 2);
        QCOMPARE(frame.y(), monitor.y() + (monitor.height() - frame.height()) / 3);
    }
}

void FileDialogTest::eachDialogKeepsItsSize()
{
    const QSize larger(60, 40);
    QSize first;
    {
        DialogWatcher user(larger);
        form->ASX11Click();
        first = user.seen().size;
    }
    {
        DialogWatcher user;
        form->ASX11Click();
        QCOMPARE(user.seen().size, first + larger);
    }
    {
        DialogWatcher user; // another dialog keeps its own size
        form->ASX22Click();
        QCOMPARE(user.seen().size, first);
    }
}

void FileDialogTest::detailsReadAsOnAJapaneseDesktop()
{
    const QStringList japanese = {QStringLiteral("421 バイト"), QStringLiteral("Microsoft ASX プレイリスト"),
                                  QStringLiteral("2026/12/12 17:49")};
    for (const char* command : {"C1Click", "ASX22Click"}) {
        DialogWatcher user;
        QMetaObject::invokeMethod(form.get(), command);
        QCOMPARE(user.seen().typical, japanese);
        QCOMPARE(user.seen().folderType, QStringLiteral("フォルダ"));
    }
}

QTEST_MAIN(FileDialogTest)
#include "FileDialogTest.moc"

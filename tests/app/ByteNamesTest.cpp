// Names that are no UTF-8, as unzip leaves an archive from Japanese
// Windows: the dialogs list them readably among the others, rows of the
// same kind (sorted, reached, renamed, deleted and entered alike), the user
// chooses them by keys or by typing what is shown, and loading, saving over
// them and the messages use exactly their bytes.
#include "dialogs/ByteNameDialog.h"
#include "dialogs/FolderModel.h"
#include "ChildProcess.h"
#include "FormFixture.h"
#include "ModalAnswerer.h"

#include "BuiltInTemplates.h"
#include "text/EditorCodec.h"
#include "editor/MemoText.h"
#include "text/NameText.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <cstdio>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kTeSuTo = "\x83\x65\x83\x58\x83\x67"; // テスト
const std::string kA = "\x82\xA0";                       // あ
const std::string kI = "\x82\xA2";                       // い
const std::string kNecOne = "\x87\x54"; // Ⅰ by NEC's code
const std::string kIbmOne = "\xFA\x4A"; // Ⅰ by IBM's code
const QString kBox = QChar(pellorin::editor_codec::kByteEscapeBase + 0xFF);

// Printed readably where a comparison fails.
QByteArray bytes(const std::string& path) { return QByteArray::fromStdString(path); }

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Plays the user at the next file dialog with `script`, and answers every
// message box (a replace question with Yes), noting its text.
class ScriptedUser : public ModalAnswerer {
public:
    // `pick`: in a box that asks which file is meant, the button that
    // shows these bytes.
    explicit ScriptedUser(std::function<void(ByteNameDialog&)> script, QString pick = {}) : script_(std::move(script)), pick_(std::move(pick)) {}

    QStringList boxes;

private:
    void answer(QMessageBox& box) override
    {
        boxes.append(box.text());
        for (QAbstractButton* button : box.buttons())
            if (!pick_.isEmpty() && button->text().contains(pick_)) {
                boxes.last() += QLatin1Char('\n') + button->text();
                button->click();
                return;
            }
        QAbstractButton* yes = box.button(QMessageBox::Yes);
        (yes ? yes : box.button(QMessageBox::Cancel) ? box.button(QMessageBox::Cancel) : box.buttons().constFirst())->click();
    }
    void fill(ByteNameDialog& dialog) override
    {
        script_(dialog);
        // A script that left the dialog open failed.
        if (dialog.isVisible() && QApplication::activeModalWidget() == &dialog)
            dialog.reject();
    }

    std::function<void(ByteNameDialog&)> script_;
    QString pick_;
};

QAbstractItemView* shownView(ByteNameDialog& dialog) { return dialog.shownView(); }

QLineEdit* nameField(ByteNameDialog& dialog) { return dialog.parts().nameEdit; }

// What the list shows, once the folder is read: `rows` rows.
QStringList listed(ByteNameDialog& dialog, int rows)
{
    QAbstractItemView* view = shownView(dialog);
    // A list still short after the wait shows in the caller's comparison.
    (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= rows; }, 10000);
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
    return names;
}

// How the user confirms a row.
enum class Road { Enter, KeysAndButton, ClickAndButton, DoubleClick, Completer };

void activate(QWidget& dialog)
{
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// A key that types `character`, as a Japanese keyboard's kana key does.
void typeIn(QWidget* widget, const QString& character)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &release);
}

bool italic(const QModelIndex& index) { return index.data(Qt::FontRole).value<QFont>().italic(); }

void clickButton(ByteNameDialog& dialog)
{
    QPushButton* accept = dialog.parts().buttons->button(QDialogButtonBox::Ok);
    QVERIFY(accept && accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
}

// Moves through the list with the arrow keys to `name` and presses Enter or the dialog's Open or Save
// button; or clicks the row, then the button; or double-clicks it; or types
// the name's first character and picks the row from the names that fit,
// then presses Enter in the name field.
// `which` tells rows that read alike apart: "plain" for Qt's own, else bytes
// that the row's tooltip shows.
void chooseRow(ByteNameDialog& dialog, const QString& name, int rows, Road road = Road::Enter, const QString& which = {})
{
    listed(dialog, rows);
    QAbstractItemView* view = shownView(dialog);
    activate(dialog);
    QModelIndex target;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
        // Rows alike by their bytes; a stand-in for a shared code reads as its character.
        const bool fits = which.isEmpty() ? index.data().toString() == name
                          : which == QLatin1String("plain") ? index.data().toString() == name && !italic(index)
                                                            : index.data(Qt::ToolTipRole).toString().contains(which);
        if (fits && !target.isValid())
            target = index;
    }
    QVERIFY2(target.isValid(), qPrintable(name));
    if (road == Road::Completer) {
        QLineEdit* field = nameField(dialog);
        activate(dialog);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        QInputMethodEvent typed;
        typed.setCommitString(name.left(1));
        QApplication::sendEvent(field, &typed);
        QCompleter* completer = field->completer();
        QTRY_VERIFY(completer->popup()->isVisible());
        QAbstractItemView* popup = completer->popup();
        QModelIndex pick;
        for (int row = 0; row < popup->model()->rowCount() && !pick.isValid(); ++row) {
            const QModelIndex index = popup->model()->index(row, 0);
            const auto* proxy = qobject_cast<const QAbstractProxyModel*>(popup->model());
            if (proxy && proxy->mapToSource(index) == target)
                pick = index;
        }
        QVERIFY2(pick.isValid(), "the row is among the names that fit");
        popup->setCurrentIndex(pick);
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(field->text(), name);
        QTest::keyClick(field, Qt::Key_Return);
        return;
    }
    if (road == Road::ClickAndButton || road == Road::DoubleClick) {
        view->scrollTo(target);
        const QPoint at = view->visualRect(target).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (road == Road::DoubleClick) {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            return;
        }
    } else {
        view->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < rows && view->currentIndex() != target; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex(), target);
        if (road == Road::Enter) {
            QTest::keyClick(view, Qt::Key_Return);
            return;
        }
    }
    if (!dialog.rows().row(target)->folder)
        QCOMPARE(nameField(dialog)->text(), target.data().toString());
    clickButton(dialog);
}

void chooseByKeys(ByteNameDialog& dialog, const QString& name, int rows, bool button = false)
{
    chooseRow(dialog, name, rows, button ? Road::KeysAndButton : Road::Enter);
}

// Types `text` into the name field, without Enter.
void enterName(ByteNameDialog& dialog, const QString& text)
{
    QLineEdit* nameEdit = nameField(dialog);
    activate(dialog);
    nameEdit->setFocus(Qt::OtherFocusReason);
    // A name typed as a person types Japanese, through the input method; a
    // path with its folders set whole, as the completer would leave it.
    if (text.contains(QLatin1Char('/'))) {
        nameEdit->setText(text);
    } else {
        nameEdit->selectAll();
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(nameEdit, &typed);
    }
    QCOMPARE(nameEdit->text(), text);
}

void typeName(ByteNameDialog& dialog, const QString& text)
{
    enterName(dialog, text);
    QTest::keyClick(nameField(dialog), Qt::Key_Return);
}

} // namespace

class ByteNamesTest : public QObject {
    Q_OBJECT

public:
    explicit ByteNamesTest(bool privateMounts) : privateMounts_(privateMounts) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup() { form.reset(); }

    void listedReadablyAndMarked();
    void chosenLoadedAndSavedOver_data();
    void chosenLoadedAndSavedOver();
    void renamedDeletedAndMadeAlike();
    void folderEnteredAndLeft();
    void pathCompletedInTheFolderItLeadsTo();
    void placesDroppedEnteredAndRemoved();
    void lookInListReadsEveryFolderUp();
    void rowsFollowTheFolder();
    void keptOnATmpfsListingNewestFirst();
    void proposedAgainAsTheSameBytes();
    void failureNamesTheFileReadably();

private:
    std::string at(const std::string& name) const { return root + "/" + name; }
    void run(void (TForm1::*command)(), std::function<void(ByteNameDialog&)> script, QStringList* boxes = nullptr, const QString& pick = {});

    const bool privateMounts_;
    std::unique_ptr<TForm1> form;
    QTemporaryDir folder;
    std::string root;
    QString previous;
};

void ByteNamesTest::initTestCase()
{
    QVERIFY(folder.isValid());
    root = QFile::encodeName(folder.path()).toStdString();
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
}

void ByteNamesTest::cleanupTestCase()
{
    QDir::setCurrent(previous);
    std::filesystem::remove_all(root);
}

// Every case starts from the same files; each holds its own name as text.
void ByteNamesTest::init()
{
    form = showNewForm();
    // Qt would leave the names it cannot list. The folder itself stays: it
    // is the current one, where the dialogs open.
    for (const auto& entry : std::filesystem::directory_iterator(root))
        std::filesystem::remove_all(entry.path());
    for (const std::string& name : {kTeSuTo + ".asx", kA + ".asx", std::string("\xFF\x41.asx"), kI + ".asx",
                                    std::string("い.asx"), std::string("plain.asx"), std::string("\x83\x65.txt"),
                                    std::string("テスト.asx"), kNecOne + ".asx", kIbmOne + ".asx"})
        writeBytes(at(name), "<ASX>\n" + name + "\n");
    QCOMPARE(::mkdir(at(kTeSuTo).c_str(), 0755), 0);
    writeBytes(at(kTeSuTo + "/" + kA + ".asx"), "inside\n");
    writeBytes(at(kTeSuTo + "/inside.asx"), "inside UTF-8\n");
}

void ByteNamesTest::run(void (TForm1::*command)(), std::function<void(ByteNameDialog&)> script, QStringList* boxes, const QString& pick)
{
    ScriptedUser user(std::move(script), pick);
    (form.get()->*command)();
    if (boxes)
        *boxes = user.boxes;
}

void ByteNamesTest::listedReadablyAndMarked()
{
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        // The ASX type: "テ.txt" is left out, the folder stays.
        const QStringList names = listed(dialog, 10);
        QStringList sorted = names;
        sorted.sort();
        // テスト.asx and い.asx twice, in UTF-8 and in Shift-JIS; Ⅰ.asx by
        // NEC's and by IBM's code.
        QStringList expected = {QStringLiteral("テスト"), QStringLiteral("テスト.asx"), QStringLiteral("テスト.asx"), QStringLiteral("あ.asx"),
                                kBox + QStringLiteral("A.asx"), QStringLiteral("い.asx"), QStringLiteral("い.asx"), QStringLiteral("plain.asx"),
                                QString::fromStdU16String(pellorin::nameText(kNecOne + ".asx")),
                                QString::fromStdU16String(pellorin::nameText(kIbmOne + ".asx"))};
        expected.sort();
        QCOMPARE(sorted, expected);
        QAbstractItemView* view = shownView(dialog);
        int marked = 0;
        for (int row = 0; row < names.size(); ++row) {
            const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
            const bool italic = index.data(Qt::FontRole).value<QFont>().italic();
            const QString accessible = index.data(Qt::AccessibleTextRole).toString();
            const QString tip = index.data(Qt::ToolTipRole).toString();
            if (names[row] == QStringLiteral("plain.asx")) {
                QVERIFY(!italic);
                QVERIFY(!accessible.contains(QStringLiteral("Shift-JIS")));
            }
            if (!italic)
                continue;
            ++marked;
            QVERIFY2(accessible.contains(QStringLiteral("Shift-JIS")), qPrintable(accessible));
            // Read as drawn: no stand-in the face draws reaches a screen reader.
            QVERIFY2(std::ranges::none_of(accessible, [](QChar c) { return c.category() == QChar::Other_PrivateUse; }), qPrintable(accessible));
            if (tip.contains(QStringLiteral("FA 4A")))
                QVERIFY2(accessible.startsWith(QStringLiteral("Ⅰ.asx（")), qPrintable(accessible));
            else if (!tip.contains(QStringLiteral("FF 41")))
                QVERIFY2(accessible.startsWith(names[row]), qPrintable(accessible));
            QVERIFY(tip.contains(names[row]));
        }
        QCOMPARE(marked, 7);
        QModelIndex first;
        for (int row = 0; row < names.size(); ++row)
            if (names[row] == QStringLiteral("テスト.asx") && italic(view->model()->index(row, 0, view->rootIndex())))
                first = view->model()->index(row, 0, view->rootIndex());
        QVERIFY(first.data(Qt::ToolTipRole).toString().contains(QStringLiteral("83 65 83 58 83 67 2E 61 73 78")));
        QVERIFY(!first.sibling(first.row(), 1).data().toString().isEmpty());   // size
        QVERIFY(!first.sibling(first.row(), 3).data().toString().isEmpty());   // date
        // A Shift-JIS folder's type reads as any folder's does.
        const QModelIndex folder = view->model()->index(names.indexOf(QStringLiteral("テスト")), 2, view->rootIndex());
        QCOMPARE(folder.data().toString(), QStringLiteral("フォルダ"));
        const QModelIndex odd = view->model()->index(names.indexOf(kBox + QStringLiteral("A.asx")), 0, view->rootIndex());
        QVERIFY(odd.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("UTF-8 でも Shift-JIS でもない")));
        QVERIFY2(odd.data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("\\xFFA.asx")), qPrintable(odd.data(Qt::AccessibleTextRole).toString()));

        // Each column either way sorts every row together: descending is
        // ascending reversed, the folder last then.
        QTreeView* details = dialog.parts().details;
        const auto cells = [&](int column) {
            QStringList texts;
            for (int row = 0; row < details->model()->rowCount(); ++row)
                texts.append(details->model()->index(row, column).data().toString());
            return texts;
        };
        for (int column = 0; column < 4; ++column) {
            details->sortByColumn(column, Qt::AscendingOrder);
            const QStringList up = cells(0);
            details->sortByColumn(column, Qt::DescendingOrder);
            QStringList down = cells(0);
            if (column < 2)
                QCOMPARE(down.constLast(), QStringLiteral("テスト"));
            std::reverse(down.begin(), down.end());
            QCOMPARE(down, up);
        }
        // By size: the folder first, then what the size column says, going
        // up, the italic rows among the plain ones (13 to 20 bytes).
        details->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(cells(0).constFirst(), QStringLiteral("テスト"));
        QList<int> sizes;
        QString italics;
        for (int row = 1; row < details->model()->rowCount(); ++row) {
            sizes.append(cells(1)[row].section(QLatin1Char(' '), 0, 0).toInt());
            italics += italic(details->model()->index(row, 0)) ? QLatin1Char('i') : QLatin1Char('p');
        }
        QVERIFY2(std::ranges::is_sorted(sizes), qPrintable(cells(1).join(QLatin1Char(','))));
        QVERIFY2(italics.contains(QStringLiteral("ip")) && italics.contains(QStringLiteral("pi")), qPrintable(italics));

        // Typed in the list, a character reaches each row that reads so,
        // italic or plain, in the list's order.
        details->sortByColumn(0, Qt::AscendingOrder);
        details->setFocus(Qt::OtherFocusReason);
        typeIn(details, QStringLiteral("あ"));
        QCOMPARE(details->currentIndex().data().toString(), QStringLiteral("あ.asx"));
        QVERIFY(italic(details->currentIndex()));
        // テ three times: the italic folder テスト, then both テスト.asx. Each press
        // after the first is the same key again, counted here.
        details->keyboardSearch({});
        QSet<QString> reached;
        for (int press = 0; press < 3; ++press) {
            typeIn(details, QStringLiteral("テ"));
            reached.insert(details->currentIndex().data(Qt::ToolTipRole).toString().isEmpty()
                               ? details->currentIndex().data().toString()
                               : QStringLiteral("italic ") + details->currentIndex().data().toString());
        }
        QCOMPARE(reached, QSet<QString>({QStringLiteral("italic テスト"), QStringLiteral("テスト.asx"), QStringLiteral("italic テスト.asx")}));
    });
}

// Renamed, deleted and made in the list as any row: by F2, Delete and the
// new folder button, in a folder that holds Shift-JIS names; the name field
// follows, and the dialog stays in the folder it shows.
void ByteNamesTest::renamedDeletedAndMadeAlike()
{
    const auto rowOf = [](ByteNameDialog& dialog, const std::string& name) { return dialog.rows().indexOf(name); };
    // The editor a row's name is typed into, where it is open.
    const auto editor = [](ByteNameDialog& dialog) {
        for (auto* field : dialog.shownView()->viewport()->findChildren<QLineEdit*>())
            if (field->isVisible())
                return field;
        return static_cast<QLineEdit*>(nullptr);
    };
    QStringList boxes;
    run(&TForm1::ASX22Click, [&](ByteNameDialog& dialog) {
        listed(dialog, 10);
        QAbstractItemView* view = shownView(dialog);
        activate(dialog);
        // The italic あ.asx renamed by F2: its bytes become the new name's.
        view->setFocus(Qt::OtherFocusReason);
        view->setCurrentIndex(rowOf(dialog, kA + ".asx"));
        QCOMPARE(nameField(dialog)->text(), QStringLiteral("あ.asx"));
        QTest::keyClick(view, Qt::Key_F2);
        QTRY_VERIFY(editor(dialog));
        editor(dialog)->setText(QStringLiteral("う.asx"));
        QTest::keyClick(editor(dialog), Qt::Key_Return);
        QTRY_VERIFY(rowOf(dialog, "う.asx").isValid());
        QVERIFY(!std::filesystem::exists(at(kA + ".asx")));
        QCOMPARE(readBytes(at("う.asx")), "<ASX>\n" + kA + ".asx\n");
        QCOMPARE(nameField(dialog)->text(), QStringLiteral("う.asx"));

        // The italic い.asx deleted by the Delete key (はい to the question):
        // the name field no longer names it, and Enter there leaves the
        // dialog open.
        view->setCurrentIndex(rowOf(dialog, kI + ".asx"));
        QCOMPARE(nameField(dialog)->text(), QStringLiteral("い.asx"));
        QTest::keyClick(view, Qt::Key_Delete);
        QTRY_VERIFY(!rowOf(dialog, kI + ".asx").isValid());
        QVERIFY(!std::filesystem::exists(at(kI + ".asx")));
        QVERIFY(std::filesystem::exists(at("い.asx")));
        QCOMPARE(nameField(dialog)->text(), QString());
        QTest::keyClick(nameField(dialog), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        activate(dialog);

        // A new folder, named in place: made under its new name, the
        // dialog still in the folder it shows, the row selected.
        QTest::mouseClick(dialog.parts().newFolder, Qt::LeftButton);
        QTRY_VERIFY(editor(dialog));
        QVERIFY(std::filesystem::is_directory(at("新しいフォルダ")));
        editor(dialog)->setText(QStringLiteral("sub3"));
        QTest::keyClick(editor(dialog), Qt::Key_Return);
        QTRY_VERIFY(std::filesystem::is_directory(at("sub3")));
        QVERIFY(!std::filesystem::exists(at("新しいフォルダ")));
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        QCOMPARE(view->selectionModel()->selectedRows(), QModelIndexList{rowOf(dialog, "sub3")});
        typeName(dialog, QStringLiteral("x"));
    }, &boxes);
    QVERIFY2(boxes.size() == 1, qPrintable(boxes.join(QLatin1Char('|')))); // the delete question; a rename or a new folder asks nothing
    QCOMPARE(bytes(part<FileDialog>(*form, "SaveDialog2")->FileName()), bytes(at("x.asx")));
    QCOMPARE(readBytes(at("x.asx")), std::string(pellorin::noBannerTemplate()));
}

void ByteNamesTest::chosenLoadedAndSavedOver_data()
{
    QTest::addColumn<QString>("shown"); // the row chosen when `typed` is empty
    QTest::addColumn<QString>("which"); // of rows that read alike
    QTest::addColumn<int>("road");
    QTest::addColumn<QString>("typed"); // before the row is chosen, if any
    QTest::addColumn<QString>("pick"); // the bytes answered when asked which
    QTest::addColumn<QByteArray>("name");
    const QByteArray teSuTo = QByteArray::fromStdString(kTeSuTo + ".asx");
    const QByteArray a = QByteArray::fromStdString(kA + ".asx");
    const int enter = int(Road::Enter), button = int(Road::KeysAndButton), click = int(Road::ClickAndButton), twice = int(Road::DoubleClick),
              completer = int(Road::Completer);
    const QString sjis = QStringLiteral("83 67 2E 61 73 78");
    QTest::newRow("テスト.asx by keys") << "テスト.asx" << sjis << enter << "" << "" << teSuTo;
    QTest::newRow("テスト.asx: the italic row clicked, then the button") << "テスト.asx" << sjis << click << "" << "" << teSuTo;
    QTest::newRow("テスト.asx: the plain row clicked, then the button") << "テスト.asx" << "plain" << click << "" << "" << QByteArray("テスト.asx");
    QTest::newRow("テスト.asx: the italic row double-clicked") << "テスト.asx" << sjis << twice << "" << "" << teSuTo;
    // Picked from the names that fit, it is not asked about.
    QTest::newRow("テスト.asx: the italic one picked as テ is typed, then Enter") << "テスト.asx" << sjis << completer << "" << "" << teSuTo;
    QTest::newRow("テスト.asx: the plain one picked as テ is typed, then Enter") << "テスト.asx" << "plain" << completer << "" << "" << QByteArray("テスト.asx");
    QTest::newRow("Ⅰ.asx: NEC's clicked, then the button") << "Ⅰ.asx" << "87 54" << click << "" << "" << QByteArray::fromStdString(kNecOne + ".asx");
    QTest::newRow("Ⅰ.asx: IBM's clicked, then the button") << "Ⅰ.asx" << "FA 4A" << click << "" << "" << QByteArray::fromStdString(kIbmOne + ".asx");
    QTest::newRow("あ.asx by keys") << "あ.asx" << "" << enter << "" << "" << a;
    QTest::newRow("あ.asx by keys and the button") << "あ.asx" << "" << button << "" << "" << a;
    QTest::newRow("FF 41 by keys") << kBox + "A.asx" << "" << enter << "" << "" << QByteArray("\xFF\x41.asx");
    // The name typed selects the UTF-8 row already: a click on it still chooses it.
    QTest::newRow("テスト.asx typed, then the plain row clicked, then the button") << "テスト.asx" << "plain" << click << "テスト.asx" << "" << QByteArray("テスト.asx");
    QTest::newRow("テスト.asx typed: asked, Shift-JIS answered") << "" << "" << 0 << "テスト.asx" << sjis << teSuTo;
    QTest::newRow("テスト.asx typed: asked, UTF-8 answered") << "" << "" << 0 << "テスト.asx" << "E3 83 86" << QByteArray("テスト.asx");
    QTest::newRow("Ⅰ.asx typed: asked, IBM's answered") << "" << "" << 0 << "Ⅰ.asx" << "FA 4A" << QByteArray::fromStdString(kIbmOne + ".asx");
    QTest::newRow("い.asx typed: asked, UTF-8 answered") << "" << "" << 0 << "い.asx" << "E3 81 84" << QByteArray("い.asx");
    QTest::newRow("あ typed, .asx added") << "" << "" << 0 << "あ" << "" << a;
    QTest::newRow("あ.asx typed") << "" << "" << 0 << "あ.asx" << "" << a;
    QTest::newRow("FF 41 typed as shown") << "" << "" << 0 << kBox + "A.asx" << "" << QByteArray("\xFF\x41.asx");
    QTest::newRow("with the folder") << "" << "" << 0 << "テスト/あ.asx" << "" << QByteArray::fromStdString(kTeSuTo + "/" + kA + ".asx");
    QTest::newRow("the full path") << "" << "" << 0 << folder.filePath(QStringLiteral("あ.asx")) << "" << a;
    QTest::newRow("the full path of a name read twice: asked") << "" << "" << 0 << folder.filePath(QStringLiteral("テスト.asx")) << sjis << teSuTo;
}

void ByteNamesTest::chosenLoadedAndSavedOver()
{
    QFETCH(QString, shown);
    QFETCH(QString, which);
    QFETCH(int, road);
    QFETCH(QString, typed);
    QFETCH(QString, pick);
    QFETCH(QByteArray, name);
    const std::string path = at(name.toStdString());
    const auto choose = [&](ByteNameDialog& dialog) {
        if (shown.isEmpty()) {
            typeName(dialog, typed);
            return;
        }
        if (!typed.isEmpty()) {
            enterName(dialog, typed);
            // As the user's first click elsewhere does.
            if (QCompleter* names = nameField(dialog)->completer())
                names->popup()->hide();
        }
        chooseRow(dialog, shown, 10, Road(road), which);
    };
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            before[entry.path().string()] = readBytes(entry.path().string());
    QVERIFY(!before[path].empty());

    QStringList asked;
    run(&TForm1::C1Click, choose, &asked, pick);
    QCOMPARE(bytes(part<FileDialog>(*form, "OpenDialog1")->FileName()), bytes(path));
    QCOMPARE(asked.size(), pick.isEmpty() ? 0 : 1);
    auto* memo = part<MemoEdit>(*form, "Memo1");
    std::string loaded = before[path];
    for (std::size_t at = loaded.find('\n'); at != std::string::npos; at = loaded.find('\n', at + 2))
        loaded.insert(at, 1, '\r');
    QCOMPARE(MemoText(*memo).text(), loaded);

    MemoText(*memo).replaceText(pellorin::bannerTemplate());
    QStringList questions;
    run(&TForm1::ASX11Click, choose, &questions, pick);
    QCOMPARE(bytes(part<FileDialog>(*form, "SaveDialog1")->FileName()), bytes(path));
    QCOMPARE(questions.size(), pick.isEmpty() ? 1 : 2); // which file, if asked; then the replace question
    // It names the file as shown, by its bytes too where another reads alike.
    const QByteArray fileName = name.mid(name.lastIndexOf('/') + 1);
    const QString shownName = QString::fromStdU16String(pellorin::nameText(fileName.toStdString()));
    QVERIFY2(questions.last().contains(shownName), qPrintable(questions.last()));
    if (!which.isEmpty() || !pick.isEmpty())
        QVERIFY2(questions.last().contains(QString::fromLatin1(fileName.toHex(' ').toUpper())), qPrintable(questions.last()));
    // That file holds the text, every other one is as it was, none is new.
    before[path] = pellorin::bannerTemplate();
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            after[entry.path().string()] = readBytes(entry.path().string());
    QVERIFY(after == before);
}

void ByteNamesTest::folderEnteredAndLeft()
{
    const std::string inside = at(kTeSuTo);
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        chooseByKeys(dialog, QStringLiteral("テスト"), 10);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(inside));
        const QStringList names = listed(dialog, 2);
        QCOMPARE(QSet<QString>(names.begin(), names.end()), QSet<QString>({QStringLiteral("あ.asx"), QStringLiteral("inside.asx")}));
        QTest::keyClick(shownView(dialog), Qt::Key_Backspace);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        chooseByKeys(dialog, QStringLiteral("テスト"), 10);
        QTest::mouseClick(dialog.parts().toParent, Qt::LeftButton);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        // The look-in list shows the whole path of the folder, as it reads,
        // and opens by a click, the folder above next.
        chooseByKeys(dialog, QStringLiteral("テスト"), 10);
        QComboBox* lookIn = dialog.parts().lookIn;
        QCOMPARE(lookIn->currentText(), folder.filePath(QStringLiteral("テスト")));
        QTest::mouseClick(lookIn, Qt::LeftButton);
        QTRY_VERIFY(lookIn->view()->isVisible());
        QCOMPARE(lookIn->itemText(1), folder.path());
        QTest::keyClick(lookIn->view(), Qt::Key_Down);
        QTest::keyClick(lookIn->view(), Qt::Key_Return);
        QTRY_COMPARE(bytes(dialog.shownFolder()), bytes(root));
        QCOMPARE(lookIn->currentText(), folder.path());
        chooseByKeys(dialog, QStringLiteral("テスト"), 10);
        // In the list view, the same roads.
        QTest::mouseClick(dialog.parts().listMode, Qt::LeftButton);
        QCOMPARE(dialog.shownView(), static_cast<QAbstractItemView*>(dialog.parts().list));
        chooseByKeys(dialog, QStringLiteral("inside.asx"), 2);
    });
    QCOMPARE(bytes(part<FileDialog>(*form, "OpenDialog1")->FileName()), bytes(inside + "/inside.asx"));
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string("inside UTF-8\r\n"));

    // A new dialog opens where the last one was; the folder's name typed
    // enters it; a new name in it is saved as typed, in UTF-8.
    run(&TForm1::ASX22Click, [&](ByteNameDialog& dialog) {
        QCOMPARE(bytes(dialog.shownFolder()), bytes(inside));
        QTest::keyClick(shownView(dialog), Qt::Key_Backspace);
        typeName(dialog, QStringLiteral("テスト"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(bytes(dialog.shownFolder()), bytes(inside));
        typeName(dialog, QStringLiteral("新規"));
    });
    QCOMPARE(bytes(part<FileDialog>(*form, "SaveDialog2")->FileName()), bytes(inside + "/新規.asx"));
    QCOMPARE(readBytes(inside + "/新規.asx"), std::string(pellorin::noBannerTemplate()));
}

// A path typed into the name field is completed in the folder it leads
// to, a Shift-JIS one too; without the slash the names offered are the
// shown folder's again. A name chosen from the list completes the text;
// Enter with none chosen opens the text as typed, as without the list.
void ByteNamesTest::pathCompletedInTheFolderItLeadsTo()
{
    const auto offered = [](QCompleter& completer) {
        QStringList names;
        for (int row = 0; row < completer.popup()->model()->rowCount(); ++row)
            names.append(completer.popup()->model()->index(row, 0).data().toString());
        names.sort();
        return names;
    };
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        // From the folder of the files, wherever the last dialog was.
        typeName(dialog, folder.path() + QLatin1Char('/'));
        QTRY_COMPARE(bytes(dialog.shownFolder()), bytes(root));
        listed(dialog, 10);
        QLineEdit* field = nameField(dialog);
        activate(dialog);
        field->setFocus(Qt::OtherFocusReason);
        const auto commit = [field](const QString& text) {
            field->selectAll();
            QInputMethodEvent typed;
            typed.setCommitString(text);
            QApplication::sendEvent(field, &typed);
        };
        commit(QStringLiteral("テスト/"));
        QCompleter* completer = field->completer();
        QAbstractItemView* popup = completer->popup();
        QTRY_VERIFY(popup->isVisible());
        QTRY_COMPARE(offered(*completer), QStringList({QStringLiteral("inside.asx"), QStringLiteral("あ.asx")}));
        QTest::keyClicks(field, QStringLiteral("i"));
        QTRY_COMPARE(offered(*completer), QStringList({QStringLiteral("inside.asx")}));
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("p"));
        QTRY_COMPARE(offered(*completer), QStringList({QStringLiteral("plain.asx")}));

        commit(QStringLiteral("テスト/"));
        QTRY_COMPARE(offered(*completer), QStringList({QStringLiteral("inside.asx"), QStringLiteral("あ.asx")}));
        QTRY_VERIFY(popup->isVisible());
        for (int row = 0; row < popup->model()->rowCount(); ++row)
            if (popup->model()->index(row, 0).data().toString() == QStringLiteral("inside.asx"))
                popup->setCurrentIndex(popup->model()->index(row, 0));
        // The list has the keys while it shows.
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(field->text(), QStringLiteral("テスト/inside.asx"));
        QVERIFY(dialog.isVisible());

        commit(QStringLiteral("テスト/あ.asx"));
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(!popup->currentIndex().isValid());
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QCOMPARE(bytes(part<FileDialog>(*form, "OpenDialog1")->FileName()), bytes(at(kTeSuTo + "/" + kA + ".asx")));
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string("inside\r\n"));
}

// A folder row dragged onto the sidebar becomes a place that enters it, a
// Shift-JIS one by its bytes; a file is refused; a place's menu removes it,
// all but the computer.
void ByteNamesTest::placesDroppedEnteredAndRemoved()
{
    const auto drop = [](QListWidget& sidebar, const QMimeData& mime) {
        const QPoint at = sidebar.viewport()->rect().bottomLeft() + QPoint(4, -4);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(sidebar.viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(sidebar.viewport(), &dropped);
        return dropped.isAccepted();
    };
    // Chooses the place's menu item, once its menu shows.
    const auto fromMenu = [](QListWidget& sidebar, int row, bool& enabled) {
        QTimer::singleShot(0, &sidebar, [&enabled] {
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions()[0]->text(), QStringLiteral("削除"));
            enabled = menu->actions()[0]->isEnabled();
            if (enabled) {
                menu->setActiveAction(menu->actions()[0]);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        emit sidebar.customContextMenuRequested(sidebar.visualItemRect(sidebar.item(row)).center());
    };
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        // From the folder of the files, wherever the last dialog was.
        typeName(dialog, folder.path() + QLatin1Char('/'));
        QTRY_COMPARE(bytes(dialog.shownFolder()), bytes(root));
        listed(dialog, 10);
        QListWidget& sidebar = *dialog.parts().sidebar;
        QCOMPARE(sidebar.count(), 2);
        const QModelIndex folderRow = dialog.rows().indexOf(kTeSuTo);
        QVERIFY((dialog.rows().flags(folderRow) & Qt::ItemIsDragEnabled) != 0);
        QVERIFY((dialog.rows().flags(dialog.rows().indexOf("plain.asx")) & Qt::ItemIsDragEnabled) == 0);
        std::unique_ptr<QMimeData> mime(dialog.rows().mimeData({folderRow}));
        QVERIFY(mime);
        QVERIFY(drop(sidebar, *mime));
        QCOMPARE(sidebar.count(), 3);
        QCOMPARE(sidebar.item(2)->text(), QStringLiteral("テスト"));
        QCOMPARE(sidebar.item(2)->data(Qt::UserRole).toByteArray(), bytes(at(kTeSuTo)));
        // Once only.
        QVERIFY(drop(sidebar, *mime));
        QCOMPARE(sidebar.count(), 3);
        QMimeData file;
        file.setData(QStringLiteral("text/uri-list"), "file://" + bytes(at("plain.asx")) + "\r\n");
        QVERIFY(!drop(sidebar, file));
        QCOMPARE(sidebar.count(), 3);

        QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, sidebar.visualItemRect(sidebar.item(2)).center());
        QTRY_COMPARE(bytes(dialog.shownFolder()), bytes(at(kTeSuTo)));

        bool enabled = false;
        fromMenu(sidebar, 0, enabled);
        QVERIFY(!enabled);
        QCOMPARE(sidebar.count(), 3);
        fromMenu(sidebar, 2, enabled);
        QVERIFY(enabled);
        QCOMPARE(sidebar.count(), 2);
        chooseByKeys(dialog, QStringLiteral("inside.asx"), 2);
    });
}

// The look-in list holds the folder shown and every one above it to "/",
// each once and by its whole path as it reads, also below a Shift-JIS
// folder; the next dialog's list too.
void ByteNamesTest::lookInListReadsEveryFolderUp()
{
    const std::string deep = at("f/\x83\x74\x83\x48\x83\x8B\x83\x5F/子/孫"); // f/フォルダ/子/孫
    std::filesystem::create_directories(deep);
    writeBytes(deep + "/x.asx", "deep\n");
    QStringList chain;
    for (QString up = folder.filePath(QStringLiteral("f/フォルダ/子/孫")); up != QLatin1String("/"); up = QFileInfo(up).path())
        chain.append(up);
    chain.append(QStringLiteral("/"));
    const auto lookInList = [](ByteNameDialog& dialog) {
        QComboBox* lookIn = dialog.parts().lookIn;
        QTest::mouseClick(lookIn, Qt::LeftButton);
        (void)QTest::qWaitFor([lookIn] { return lookIn->view()->isVisible(); });
        QStringList items;
        for (int i = 0; i < lookIn->count(); ++i) {
            items.append(lookIn->itemText(i));
            const QString tip = lookIn->itemData(i, Qt::ToolTipRole).toString();
            if (tip.contains(QStringLiteral("/proc/")))
                items.append(QStringLiteral("descriptor: ") + tip);
        }
        return items;
    };

    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        typeName(dialog, folder.path() + QLatin1Char('/'));
        for (const auto& [name, rows] : {std::pair{"f", 11}, {"フォルダ", 1}, {"子", 1}, {"孫", 1}})
            chooseByKeys(dialog, QString::fromUtf8(name), rows);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(deep));
        const QStringList items = lookInList(dialog);
        QCOMPARE(items.mid(0, chain.size()), chain);
        QCOMPARE(items.count(QStringLiteral("/")), 1);
        QVERIFY2(!items.join(QLatin1Char(' ')).contains(QStringLiteral("descriptor")), qPrintable(items.join(QLatin1Char(' '))));
        // Chosen in the list, a folder above is entered.
        QComboBox* lookIn = dialog.parts().lookIn;
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(lookIn->view(), Qt::Key_Down);
        QTest::keyClick(lookIn->view(), Qt::Key_Return);
        QTRY_COMPARE(bytes(dialog.shownFolder()), bytes(at("f")));
        for (const auto& [name, rows] : {std::pair{"フォルダ", 1}, {"子", 1}, {"孫", 1}, {"x.asx", 1}})
            chooseByKeys(dialog, QString::fromUtf8(name), rows);
    });
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string("deep\r\n"));

    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        QCOMPARE(bytes(dialog.shownFolder()), bytes(deep));
        const QStringList items = lookInList(dialog);
        QCOMPARE(items.mid(0, chain.size()), chain);
        QCOMPARE(items.count(QStringLiteral("/")), 1);
        QVERIFY2(!items.join(QLatin1Char(' ')).contains(QStringLiteral("descriptor")), qPrintable(items.join(QLatin1Char(' '))));
    });
}

// While the dialog is open, names made and removed in its folder come and
// go in the list, Shift-JIS ones as UTF-8 ones; hidden ones show with the
// hidden files, as the view's menu shows them. A row chosen stays chosen
// while the folder is read again around it.
void ByteNamesTest::rowsFollowTheFolder()
{
    const auto shows = [](ByteNameDialog& dialog, const QString& name) {
        QAbstractItemView* view = shownView(dialog);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            if (view->model()->index(row, 0, view->rootIndex()).data().toString() == name)
                return true;
        return false;
    };
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        typeName(dialog, folder.path() + QLatin1Char('/'));
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        listed(dialog, 10);
        struct Change {
            std::function<void()> make;
            QString name;
            bool shown;
        };
        const Change changes[] = {
            {[&] { writeBytes(at(kA + kI + ".asx"), "new\n"); }, QStringLiteral("あい.asx"), true},
            {[&] { writeBytes(at("新.asx"), "new\n"); }, QStringLiteral("新.asx"), true},
            {[&] { std::filesystem::remove(at(kA + ".asx")); }, QStringLiteral("あ.asx"), false},
            {[&] { std::filesystem::rename(at(kA + kI + ".asx"), at(kI + kA + ".asx")); }, QStringLiteral("いあ.asx"), true},
            {[&] { writeBytes(at("." + kTeSuTo + ".asx"), "hidden\n"); }, QStringLiteral(".テスト.asx"), false},
            {[&] { dialog.setShowHidden(true); }, QStringLiteral(".テスト.asx"), true},
            {[&] { dialog.setShowHidden(false); }, QStringLiteral(".テスト.asx"), false},
        };
        QAbstractItemView* view = shownView(dialog);
        view->setCurrentIndex(dialog.rows().indexOf(kTeSuTo + ".asx"));
        const auto chosen = [&] {
            const QModelIndexList rows = view->selectionModel()->selectedRows();
            return rows.size() == 1 ? dialog.rows().row(rows.constFirst())->name : std::string();
        };
        QSignalSpy reads(&dialog.rows(), &FolderModel::listed);
        for (const Change& change : changes) {
            const qsizetype before = reads.count();
            change.make();
            // Judged once the folder was read again after the change.
            QTRY_VERIFY_WITH_TIMEOUT(reads.count() > before, 5000);
            QTRY_VERIFY2_WITH_TIMEOUT(shows(dialog, change.name) == change.shown, qPrintable(change.name), 5000);
            QCOMPARE(bytes(chosen()), bytes(kTeSuTo + ".asx"));
            QCOMPARE(nameField(dialog)->text(), QStringLiteral("テスト.asx"));
        }
        QVERIFY(!shows(dialog, QStringLiteral("あい.asx")));
    });
}

// A tmpfs lists the newest name first: a Shift-JIS name made last comes
// before every other one, in the folder shown and in the one above it.
// Each listing of the folder shown, again and again, keeps every row.
void ByteNamesTest::keptOnATmpfsListingNewestFirst()
{
    if (!privateMounts_)
        QSKIP("a tmpfs of the test's own needs root");
    const std::string fresh = at("tmpfs");
    QCOMPARE(::mkdir(fresh.c_str(), 0755), 0);
    QCOMPARE(::mount("pellorin-test", fresh.c_str(), "tmpfs", 0, "mode=0755"), 0);
    const auto unmount = qScopeGuard([&fresh] { ::umount2(fresh.c_str(), MNT_DETACH); });
    QCOMPARE(::mkdir((fresh + "/sub").c_str(), 0755), 0);
    writeBytes(fresh + "/sub/inner.asx", "inner\n");
    writeBytes(fresh + "/sub/" + kI + ".asx", "i\n");
    writeBytes(fresh + "/b.asx", "b\n");
    writeBytes(fresh + "/" + kA + ".asx", "a\n");
    const QString freshText = QString::fromStdString(fresh);
    const auto rowsOf = [](ByteNameDialog& dialog) {
        QStringList names;
        QAbstractItemView* view = shownView(dialog);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
        names.sort();
        return names;
    };
    // Once the folder shown was read again with `made` in it.
    const auto relisted = [&](ByteNameDialog& dialog, const std::string& made) {
        QSignalSpy reads(&dialog.rows(), &FolderModel::listed);
        writeBytes(dialog.shownFolder() + "/" + made, "new\n");
        QTRY_VERIFY_WITH_TIMEOUT(!reads.isEmpty() && dialog.rows().indexOf(made).isValid(), 10000);
    };
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        typeName(dialog, freshText + QLatin1Char('/'));
        listed(dialog, 3);
        QVERIFY(QTest::qWaitFor([&] { return rowsOf(dialog) == QStringList({"b.asx", "sub", "あ.asx"}); }, 5000));
        chooseByKeys(dialog, QStringLiteral("sub"), 3);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(fresh + "/sub"));
        relisted(dialog, "c.asx");
        QCOMPARE(bytes(dialog.shownFolder()), bytes(fresh + "/sub"));
        QCOMPARE(rowsOf(dialog), QStringList({"c.asx", "inner.asx", "い.asx"}));
        QTest::keyClick(shownView(dialog), Qt::Key_Backspace);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(fresh));
        relisted(dialog, "d.asx");
        relisted(dialog, "\x82\xA4.asx"); // う
        const QStringList all = {"b.asx", "d.asx", "sub", "あ.asx", "う.asx"};
        QVERIFY2(QTest::qWaitFor([&] { return rowsOf(dialog) == all; }, 5000), qPrintable(rowsOf(dialog).join(QLatin1Char(' '))));
        chooseByKeys(dialog, QStringLiteral("b.asx"), 5);
    });
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string("b\r\n"));
}

void ByteNamesTest::proposedAgainAsTheSameBytes()
{
    const std::string path = at(kTeSuTo + "/" + kA + ".asx");
    run(&TForm1::ASX21Click, [&](ByteNameDialog& dialog) { typeName(dialog, folder.filePath(QStringLiteral("テスト/あ.asx"))); });
    QCOMPARE(bytes(part<FileDialog>(*form, "OpenDialog2")->FileName()), bytes(path));
    // A UTF-8 "あ.asx" beside it now would win a typed name, not the proposal.
    writeBytes(at(kTeSuTo + "/あ.asx"), "UTF-8\n");
    run(&TForm1::ASX21Click, [&](ByteNameDialog& dialog) {
        QCOMPARE(bytes(dialog.shownFolder()), bytes(at(kTeSuTo)));
        QCOMPARE(nameField(dialog)->text(), QStringLiteral("あ.asx"));
        // Shown selected: the proposed row, not the twin Qt selects for the name.
        QItemSelectionModel* selection = shownView(dialog)->selectionModel();
        QTRY_VERIFY_WITH_TIMEOUT(selection->selectedRows().size() == 1 && italic(selection->selectedRows().constFirst()), 10000);
        QTest::keyClick(nameField(dialog), Qt::Key_Return);
    });
    QCOMPARE(bytes(part<FileDialog>(*form, "OpenDialog2")->FileName()), bytes(path));
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo2")).text(), std::string("inside\r\n"));
}

void ByteNamesTest::failureNamesTheFileReadably()
{
    // A link to nowhere, named カ.asx in Shift-JIS, in the Shift-JIS folder.
    const std::string link = at(kTeSuTo + "/\x83\x4A.asx");
    QCOMPARE(::symlink("nowhere.asx", link.c_str()), 0);
    QStringList boxes;
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) { typeName(dialog, folder.filePath(QStringLiteral("テスト/カ.asx"))); }, &boxes);
    QCOMPARE(bytes(part<FileDialog>(*form, "OpenDialog1")->FileName()), bytes(link));
    QCOMPARE(boxes.size(), 1);
    const QString expected = QStringLiteral("ファイル \"") + folder.filePath(QStringLiteral("テスト/カ.asx")) + QStringLiteral("\". ");
    QVERIFY2(boxes.first().startsWith(expected), qPrintable(boxes.first()));
}

int main(int argc, char** argv)
{
    // Before any thread starts, so that all of them see the test's mounts.
    bool privateMounts = geteuid() == 0;
    try {
        if (privateMounts)
            enterPrivateMounts();
    } catch (const SystemRefused& refused) {
        std::fprintf(stderr, "no mounts of the test's own: %s\n", refused.reason.c_str());
        privateMounts = false;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ByteNamesTest test(privateMounts);
    return QTest::qExec(&test, argc, argv);
}
#include "ByteNamesTest.moc"

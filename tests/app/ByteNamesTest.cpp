// Names that are no UTF-8, as unzip leaves an archive from Japanese
// Windows: the dialogs list them readably among the others, the user
// chooses them by keys or by typing what is shown, and loading, saving over
// them and the messages use exactly their bytes.
#include "dialogs/ByteNameDialog.h"
#include "ChildProcess.h"
#include "FormFixture.h"
#include "ModalAnswerer.h"
#include "platform/QtFileDialogParts.h"

#include "BuiltInTemplates.h"
#include "text/EditorCodec.h"
#include "editor/MemoText.h"
#include "text/NameText.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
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
    void fill(QFileDialog& dialog) override
    {
        auto* bytes = qobject_cast<ByteNameDialog*>(&dialog);
        QVERIFY(bytes);
        script_(*bytes);
        // A script that left the dialog open failed.
        if (dialog.isVisible() && QApplication::activeModalWidget() == &dialog)
            dialog.reject();
    }

    std::function<void(ByteNameDialog&)> script_;
    QString pick_;
};

QAbstractItemView* shownView(QFileDialog& dialog)
{
    const QtFileDialogParts parts(dialog);
    return parts.treeView && parts.treeView->isVisible() ? parts.treeView : parts.listView;
}

QLineEdit* nameField(QFileDialog& dialog) { return QtFileDialogParts(dialog).fileNameEdit; }

// What the list shows, once Qt has read the folder: `rows` rows.
QStringList listed(QFileDialog& dialog, int rows)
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
enum class Road { Enter, KeysAndButton, ClickAndButton, DoubleClick };

void activate(QWidget& dialog)
{
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

bool italic(const QModelIndex& index) { return index.data(Qt::FontRole).value<QFont>().italic(); }

void clickButton(QFileDialog& dialog)
{
    auto* buttons = QtFileDialogParts(dialog).buttonBox;
    QPushButton* accept = buttons->button(dialog.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
    QVERIFY(accept && accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
}

// Moves through the list with the arrow keys to `name` and presses Enter or the dialog's Open or Save
// button; or clicks the row, then the button; or double-clicks it.
// `which` tells rows that read alike apart: "plain" for Qt's own, else bytes
// that the row's tooltip shows.
void chooseRow(QFileDialog& dialog, const QString& name, int rows, Road road = Road::Enter, const QString& which = {})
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
    if (!view->model()->hasChildren(target) && !QFileInfo(target.data(QFileSystemModel::FilePathRole).toString()).isDir()
        && !target.data(Qt::ToolTipRole).toString().contains(QStringLiteral("フォルダー")))
        QCOMPARE(nameField(dialog)->text(), target.data().toString());
    clickButton(dialog);
}

void chooseByKeys(QFileDialog& dialog, const QString& name, int rows, bool button = false)
{
    chooseRow(dialog, name, rows, button ? Road::KeysAndButton : Road::Enter);
}

// Types `text` into the name field, without Enter.
void enterName(QFileDialog& dialog, const QString& text)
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

void typeName(QFileDialog& dialog, const QString& text)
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
    void folderEnteredAndLeft();
    void lookInListReadsEveryFolderUp();
    void rowsFollowTheFolder();
    void keptWhereQtsListingStops();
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
        const QModelIndex first = view->model()->index(names.lastIndexOf(QStringLiteral("テスト.asx")), 0, view->rootIndex());
        QVERIFY(first.data(Qt::ToolTipRole).toString().contains(QStringLiteral("83 65 83 58 83 67 2E 61 73 78")));
        QVERIFY(!first.sibling(first.row(), 1).data().toString().isEmpty());   // size
        QVERIFY(!first.sibling(first.row(), 3).data().toString().isEmpty());   // date
        // A Shift-JIS folder's type reads as Qt's folders' do.
        const QModelIndex folder = view->model()->index(names.indexOf(QStringLiteral("テスト")), 2, view->rootIndex());
        QCOMPARE(folder.data().toString(), dialog.iconProvider()->type(QFileInfo(QString::fromStdString(root))));
        QVERIFY(!folder.data().toString().isEmpty());
        const QModelIndex odd = view->model()->index(names.indexOf(kBox + QStringLiteral("A.asx")), 0, view->rootIndex());
        QVERIFY(odd.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("UTF-8 でも Shift-JIS でもない")));
        QVERIFY2(odd.data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("\\xFFA.asx")), qPrintable(odd.data(Qt::AccessibleTextRole).toString()));

        // Sorted by name, descending: as Qt puts its own rows, folders last.
        view->model()->sort(0, Qt::DescendingOrder);
        const QStringList descending = listed(dialog, 10);
        QStringList reversed = names.mid(3);
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(descending.mid(3), reversed);
        QCOMPARE(descending.constLast(), QStringLiteral("テスト"));
    });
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
    const int enter = int(Road::Enter), button = int(Road::KeysAndButton), click = int(Road::ClickAndButton), twice = int(Road::DoubleClick);
    const QString sjis = QStringLiteral("83 67 2E 61 73 78");
    QTest::newRow("テスト.asx by keys") << "テスト.asx" << sjis << enter << "" << "" << teSuTo;
    QTest::newRow("テスト.asx: the italic row clicked, then the button") << "テスト.asx" << sjis << click << "" << "" << teSuTo;
    QTest::newRow("テスト.asx: the plain row clicked, then the button") << "テスト.asx" << "plain" << click << "" << "" << QByteArray("テスト.asx");
    QTest::newRow("テスト.asx: the italic row double-clicked") << "テスト.asx" << sjis << twice << "" << "" << teSuTo;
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
        QTest::mouseClick(QtFileDialogParts(dialog).toParentButton, Qt::LeftButton);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        // The look-in list names the folder and the one above it as they read.
        chooseByKeys(dialog, QStringLiteral("テスト"), 10);
        QComboBox* lookIn = QtFileDialogParts(dialog).lookInCombo;
        QCOMPARE(lookIn->currentText(), QStringLiteral("テスト"));
        QTest::mouseClick(lookIn, Qt::LeftButton);
        QCOMPARE(lookIn->itemText(1), QFileInfo(folder.path()).fileName());
        QTest::keyClick(lookIn->view(), Qt::Key_Down);
        QTest::keyClick(lookIn->view(), Qt::Key_Return);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        chooseByKeys(dialog, QStringLiteral("テスト"), 10);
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

// The look-in list holds the folder shown and every one above it to "/",
// each once and as it reads, also below a Shift-JIS folder that the
// dialog shows by a descriptor; the next dialog's list and history hold no
// descriptor's path.
void ByteNamesTest::lookInListReadsEveryFolderUp()
{
    const std::string deep = at("f/\x83\x74\x83\x48\x83\x8B\x83\x5F/子/孫"); // f/フォルダ/子/孫
    std::filesystem::create_directories(deep);
    writeBytes(deep + "/x.asx", "deep\n");
    QStringList chain = {QStringLiteral("孫"), QStringLiteral("子"), QStringLiteral("フォルダ"), QStringLiteral("f")};
    for (QString up = folder.path(); up != QLatin1String("/"); up = QFileInfo(up).path())
        chain.append(QFileInfo(up).fileName());
    chain.append(QStringLiteral("/"));
    const auto lookInList = [](ByteNameDialog& dialog) {
        QComboBox* lookIn = QtFileDialogParts(dialog).lookInCombo;
        QTest::mouseClick(lookIn, Qt::LeftButton);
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
        QComboBox* lookIn = QtFileDialogParts(dialog).lookInCombo;
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(lookIn->view(), Qt::Key_Down);
        QTest::keyClick(lookIn->view(), Qt::Key_Return);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(at("f")));
        for (const auto& [name, rows] : {std::pair{"フォルダ", 1}, {"子", 1}, {"孫", 1}, {"x.asx", 1}})
            chooseByKeys(dialog, QString::fromUtf8(name), rows);
    });
    QCOMPARE(MemoText(*part<MemoEdit>(*form, "Memo1")).text(), std::string("deep\r\n"));
    // What Qt keeps for the next dialog.
    const QStringList kept = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).value(QStringLiteral("FileDialog/history")).toStringList();
    QVERIFY(!kept.isEmpty());
    for (const QString& url : kept)
        QVERIFY2(!url.contains(QStringLiteral("/proc/")) && QFileInfo(QUrl(url).toLocalFile()).isDir(), qPrintable(url));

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
// hidden files, as the view's menu shows them.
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
            {[&] { dialog.setFilter(dialog.filter() | QDir::Hidden); }, QStringLiteral(".テスト.asx"), true},
            {[&] { dialog.setFilter(dialog.filter() & ~QDir::Hidden); }, QStringLiteral(".テスト.asx"), false},
        };
        for (const Change& change : changes) {
            change.make();
            // A row that must not show is given the time one would take to.
            const bool settled = QTest::qWaitFor([&] { return shows(dialog, change.name) == change.shown; }, 5000);
            if (!change.shown)
                QTest::qWait(300);
            QVERIFY2(settled && shows(dialog, change.name) == change.shown, qPrintable(change.name));
        }
        QVERIFY(!shows(dialog, QStringLiteral("あい.asx")));
    });
}

// Qt 6.8 lists a folder only up to its first name that is no UTF-8, and
// its model then drops the rows of every name it did not list. A tmpfs
// lists the newest name first: a Shift-JIS name made last hides all the
// others, the folder shown below among them, whenever Qt lists again.
void ByteNamesTest::keptWhereQtsListingStops()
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
    // Once Qt's model has listed the folder again with `made` in it.
    const auto relisted = [&](ByteNameDialog& dialog, const std::string& made) {
        writeBytes(fresh + "/" + made, "new\n");
        auto* files = qobject_cast<QFileSystemModel*>(qobject_cast<QAbstractProxyModel*>(shownView(dialog)->model())->sourceModel());
        const QModelIndex folderIndex = files->index(freshText);
        QVERIFY(QTest::qWaitFor([&] {
            for (int row = 0; row < files->rowCount(folderIndex); ++row)
                if (files->index(row, 0, folderIndex).data().toString() == QString::fromStdString(made))
                    return true;
            return false;
        }, 10000));
        QTest::qWait(300);
    };
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        typeName(dialog, freshText + QLatin1Char('/'));
        listed(dialog, 3);
        QVERIFY(QTest::qWaitFor([&] { return rowsOf(dialog) == QStringList({"b.asx", "sub", "あ.asx"}); }, 5000));
        chooseByKeys(dialog, QStringLiteral("sub"), 3);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(fresh + "/sub"));
        relisted(dialog, "c.asx");
        QCOMPARE(bytes(dialog.shownFolder()), bytes(fresh + "/sub"));
        QVERIFY2(QTest::qWaitFor([&] { return rowsOf(dialog) == QStringList({"inner.asx", "い.asx"}); }, 5000),
                 qPrintable(rowsOf(dialog).join(QLatin1Char(' '))));
        QTest::keyClick(shownView(dialog), Qt::Key_Backspace);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(fresh));
        relisted(dialog, "d.asx");
        const QStringList all = {"b.asx", "c.asx", "d.asx", "sub", "あ.asx"};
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

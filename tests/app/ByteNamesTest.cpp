// Names that are no UTF-8, as unzip leaves an archive from Japanese
// Windows: the dialogs list them readably among the others, the user
// chooses them by keys or by typing what is shown, and loading, saving over
// them and the messages use exactly their bytes.
#include "dialogs/ByteNameDialog.h"
#include "FormFixture.h"
#include "ModalAnswerer.h"

#include "BuiltInTemplates.h"
#include "text/EditorCodec.h"
#include "editor/MemoText.h"
#include "text/NameText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kTeSuTo = "\x83\x65\x83\x58\x83\x67"; // テスト
const std::string kA = "\x82\xA0";                       // あ
const std::string kI = "\x82\xA2";                       // い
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
    explicit ScriptedUser(std::function<void(ByteNameDialog&)> script) : script_(std::move(script)) {}

    QStringList boxes;

private:
    void answer(QMessageBox& box) override
    {
        boxes.append(box.text());
        QAbstractButton* yes = box.button(QMessageBox::Yes);
        (yes ? yes : box.buttons().constFirst())->click();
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
};

QAbstractItemView* shownView(QFileDialog& dialog)
{
    auto* tree = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    return tree && tree->isVisible() ? tree : dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
}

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

// Moves through the list with the arrow keys to `name` and presses Enter,
// or the dialog's Open or Save button once the name field shows the name.
void chooseByKeys(QFileDialog& dialog, const QString& name, int rows, bool button = false)
{
    listed(dialog, rows);
    QAbstractItemView* view = shownView(dialog);
    QApplication::setActiveWindow(&dialog);
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < rows && view->currentIndex().data().toString() != name; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentIndex().data().toString(), name);
    if (!button) {
        QTest::keyClick(view, Qt::Key_Return);
        return;
    }
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), name);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept = buttons->button(dialog.acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
    QVERIFY(accept && accept->isEnabled());
    accept->click();
}

void typeName(QFileDialog& dialog, const QString& text)
{
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QApplication::setActiveWindow(&dialog);
    nameEdit->setFocus(Qt::OtherFocusReason);
    nameEdit->setText(text);
    QTest::keyClick(nameEdit, Qt::Key_Return);
}

} // namespace

class ByteNamesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup() { form.reset(); }

    void listedReadablyAndMarked();
    void chosenLoadedAndSavedOver_data();
    void chosenLoadedAndSavedOver();
    void folderEnteredAndLeft();
    void proposedAgainAsTheSameBytes();
    void failureNamesTheFileReadably();

private:
    std::string at(const std::string& name) const { return root + "/" + name; }
    void run(void (TForm1::*command)(), std::function<void(ByteNameDialog&)> script, QStringList* boxes = nullptr);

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
                                    std::string("い.asx"), std::string("plain.asx"), std::string("\x83\x65.txt")})
        writeBytes(at(name), "<ASX>\n" + name + "\n");
    QCOMPARE(::mkdir(at(kTeSuTo).c_str(), 0755), 0);
    writeBytes(at(kTeSuTo + "/" + kA + ".asx"), "inside\n");
    writeBytes(at(kTeSuTo + "/inside.asx"), "inside UTF-8\n");
}

void ByteNamesTest::run(void (TForm1::*command)(), std::function<void(ByteNameDialog&)> script, QStringList* boxes)
{
    ScriptedUser user(std::move(script));
    (form.get()->*command)();
    if (boxes)
        *boxes = user.boxes;
}

void ByteNamesTest::listedReadablyAndMarked()
{
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        // The ASX type: "テ.txt" is left out, the folder stays.
        const QStringList names = listed(dialog, 7);
        QStringList sorted = names;
        sorted.sort();
        // い.asx twice: in UTF-8 and in Shift-JIS.
        QStringList expected = {QStringLiteral("テスト"), QStringLiteral("テスト.asx"), QStringLiteral("あ.asx"), kBox + QStringLiteral("A.asx"),
                                QStringLiteral("い.asx"), QStringLiteral("い.asx"), QStringLiteral("plain.asx")};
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
            QVERIFY2(accessible.startsWith(names[row]) && accessible.contains(QStringLiteral("Shift-JIS")), qPrintable(accessible));
            QVERIFY(tip.contains(names[row]));
        }
        QCOMPARE(marked, 5);
        const QModelIndex first = view->model()->index(names.indexOf(QStringLiteral("テスト.asx")), 0, view->rootIndex());
        QVERIFY(first.data(Qt::ToolTipRole).toString().contains(QStringLiteral("83 65 83 58 83 67 2E 61 73 78")));
        QVERIFY(!first.sibling(first.row(), 1).data().toString().isEmpty());   // size
        QVERIFY(!first.sibling(first.row(), 3).data().toString().isEmpty());   // date
        const QModelIndex odd = view->model()->index(names.indexOf(kBox + QStringLiteral("A.asx")), 0, view->rootIndex());
        QVERIFY(odd.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("UTF-8 でも Shift-JIS でもない")));

        // Sorted by name, descending: as Qt puts its own rows, folders last.
        view->model()->sort(0, Qt::DescendingOrder);
        const QStringList descending = listed(dialog, 7);
        QCOMPARE(descending.mid(2), QStringList({kBox + QStringLiteral("A.asx"), QStringLiteral("テスト.asx"), QStringLiteral("い.asx"),
                                             QStringLiteral("あ.asx"), QStringLiteral("テスト")}));
    });
}

void ByteNamesTest::chosenLoadedAndSavedOver_data()
{
    QTest::addColumn<QString>("shown"); // chosen by keys when `typed` is empty
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("button"); // Open or Save, not Enter
    const QByteArray teSuTo = QByteArray::fromStdString(kTeSuTo + ".asx");
    const QByteArray a = QByteArray::fromStdString(kA + ".asx");
    QTest::newRow("テスト.asx by keys") << "テスト.asx" << "" << teSuTo << false;
    QTest::newRow("あ.asx by keys") << "あ.asx" << "" << a << false;
    QTest::newRow("あ.asx by keys and the button") << "あ.asx" << "" << a << true;
    QTest::newRow("FF 41 by keys") << kBox + "A.asx" << "" << QByteArray("\xFF\x41.asx") << false;
    QTest::newRow("テスト.asx typed") << "" << "テスト.asx" << teSuTo << false;
    QTest::newRow("あ typed, .asx added") << "" << "あ" << a << false;
    QTest::newRow("あ.asx typed") << "" << "あ.asx" << a << false;
    QTest::newRow("FF 41 typed as shown") << "" << kBox + "A.asx" << QByteArray("\xFF\x41.asx") << false;
    QTest::newRow("with the folder") << "" << "テスト/あ.asx" << QByteArray::fromStdString(kTeSuTo + "/" + kA + ".asx") << false;
    QTest::newRow("the full path") << "" << folder.filePath(QStringLiteral("テスト.asx")) << teSuTo << false;
    QTest::newRow("い.asx: UTF-8 wins") << "" << "い.asx" << QByteArray("い.asx") << false;
}

void ByteNamesTest::chosenLoadedAndSavedOver()
{
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QByteArray, name);
    QFETCH(bool, button);
    const std::string path = at(name.toStdString());
    const auto choose = [&](ByteNameDialog& dialog) {
        if (typed.isEmpty())
            chooseByKeys(dialog, shown, 7, button);
        else
            typeName(dialog, typed);
    };
    const std::string before = readBytes(path);
    QVERIFY(!before.empty());

    run(&TForm1::C1Click, choose);
    QCOMPARE(bytes(part<FileDialog>(*form, "OpenDialog1")->FileName()), bytes(path));
    auto* memo = part<MemoEdit>(*form, "Memo1");
    std::string loaded = before;
    for (std::size_t at = loaded.find('\n'); at != std::string::npos; at = loaded.find('\n', at + 2))
        loaded.insert(at, 1, '\r');
    QCOMPARE(MemoText(*memo).text(), loaded);

    MemoText(*memo).replaceText(pellorin::bannerTemplate());
    QStringList questions;
    run(&TForm1::ASX11Click, choose, &questions);
    QCOMPARE(bytes(part<FileDialog>(*form, "SaveDialog1")->FileName()), bytes(path));
    QCOMPARE(questions.size(), 1); // the replace question, naming the file as shown
    const QString shownName = QString::fromStdU16String(pellorin::nameText(name.mid(name.lastIndexOf('/') + 1).toStdString()));
    QVERIFY2(questions.first().contains(shownName), qPrintable(questions.first()));
    QCOMPARE(readBytes(path), std::string(pellorin::bannerTemplate()));
    const auto entries = std::filesystem::directory_iterator(root);
    QCOMPARE(std::distance(begin(entries), end(entries)), 8); // no new file
}

void ByteNamesTest::folderEnteredAndLeft()
{
    const std::string inside = at(kTeSuTo);
    run(&TForm1::C1Click, [&](ByteNameDialog& dialog) {
        chooseByKeys(dialog, QStringLiteral("テスト"), 7);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(inside));
        const QStringList names = listed(dialog, 2);
        QCOMPARE(QSet<QString>(names.begin(), names.end()), QSet<QString>({QStringLiteral("あ.asx"), QStringLiteral("inside.asx")}));
        QTest::keyClick(shownView(dialog), Qt::Key_Backspace);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        chooseByKeys(dialog, QStringLiteral("テスト"), 7);
        dialog.findChild<QToolButton*>(QStringLiteral("toParentButton"))->click();
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        // The look-in list names the folder and the one above it as they read.
        chooseByKeys(dialog, QStringLiteral("テスト"), 7);
        auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        QCOMPARE(lookIn->currentText(), QStringLiteral("テスト"));
        lookIn->showPopup();
        QCOMPARE(lookIn->itemText(1), QFileInfo(folder.path()).fileName());
        QTest::keyClick(lookIn->view(), Qt::Key_Down);
        QTest::keyClick(lookIn->view(), Qt::Key_Return);
        QCOMPARE(bytes(dialog.shownFolder()), bytes(root));
        chooseByKeys(dialog, QStringLiteral("テスト"), 7);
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

void ByteNamesTest::proposedAgainAsTheSameBytes()
{
    const std::string path = at(kTeSuTo + "/" + kA + ".asx");
    run(&TForm1::ASX21Click, [&](ByteNameDialog& dialog) { typeName(dialog, folder.filePath(QStringLiteral("テスト/あ.asx"))); });
    QCOMPARE(bytes(part<FileDialog>(*form, "OpenDialog2")->FileName()), bytes(path));
    // A UTF-8 "あ.asx" beside it now would win a typed name, not the proposal.
    writeBytes(at(kTeSuTo + "/あ.asx"), "UTF-8\n");
    run(&TForm1::ASX21Click, [&](ByteNameDialog& dialog) {
        QCOMPARE(bytes(dialog.shownFolder()), bytes(at(kTeSuTo)));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("あ.asx"));
        QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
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

QTEST_MAIN(ByteNamesTest)
#include "ByteNamesTest.moc"

#include "Unit1.h"
#include "ui_Unit1.h"

#include "accessibility/ScreenReaders.h"
#include "window/KeyboardAccess.h"
#include "BuiltInTemplates.h"
#include "Command.h"
#include "failures/Failure.h"
#include "dialogs/FileDialog.h"
#include "desktop/FixedFrame.h"
#include "window/LayoutScaling.h"
#include "editor/MemoText.h"
#include "TemplateCommands.h"

#include <QApplication>
#include <QScreen>

namespace {

// A menu item captioned "-" is a separator line, which has no name for a
// screen reader to read.
void makeSeparators(QMainWindow& form)
{
    for (QAction* action : form.findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        if (action->text() == QLatin1String("-")) {
            action->setSeparator(true);
            action->setText(QString());
        }
}

void fill(MemoEdit& memo, std::string_view bytes)
{
    MemoText(memo).replaceText(bytes);
}

void loadInto(FileDialog& dialog, MemoEdit& memo)
{
    if (dialog.Execute())
        ::loadInto(memo, dialog.FileName());
}

// A character that no save can write is selected where it stands, its page
// left as it is: the user sees it as soon as that editor has the focus.
void selectRefusedCharacter(MemoEdit& memo, const pellorin::Failure& failure)
{
    QTextCursor cursor(memo.document());
    const int start = static_cast<int>(failure.position());
    cursor.setPosition(start);
    // A byte's stand-in is one unit; a character without a code may be two.
    const bool pair = failure.kind() == pellorin::FailureKind::NoCode && QChar::requiresSurrogates(failure.character());
    cursor.setPosition(start + (pair ? 2 : 1), QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
}

void saveFrom(FileDialog& dialog, MemoEdit& memo)
{
    if (!dialog.Execute())
        return;
    try {
        ::saveFrom(memo, dialog.FileName());
    } catch (const pellorin::Failure& failure) {
        if (failure.kind() == pellorin::FailureKind::NoCode || failure.kind() == pellorin::FailureKind::ByteReadBack)
            selectRefusedCharacter(memo, failure);
        throw;
    }
}

} // namespace

// A fixed frame: window menu, minimize and close; no maximize. Set at
// construction: changing flags later reparents, which reorders the focus
// chain of everything already built.
constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent, kFrame), ui(std::make_unique<Ui::TForm1>())
{
    installScreenReaderSupport();
    ui->setupUi(this);
    OpenDialog1 = new FileDialog(this, FileDialog::Kind::Open, "OpenDialog1");
    SaveDialog1 = new FileDialog(this, FileDialog::Kind::Save, "SaveDialog1");
    OpenDialog2 = new FileDialog(this, FileDialog::Kind::Open, "OpenDialog2");
    SaveDialog2 = new FileDialog(this, FileDialog::Kind::Save, "SaveDialog2");
    makeSeparators(*this);
    // A word still being composed goes into the text before the menu
    // opens, so that a save writes what the editor shows.
    connect(ui->F1, &QMenu::aboutToShow, this, [] {
        if (auto* memo = qobject_cast<MemoEdit*>(QApplication::focusWidget()))
            memo->commitComposition();
    });
    describePagesForAssistiveTechnology(*ui->PageControl1);
    addDesktopKeys(*this, *ui->MainMenu1, *ui->PageControl1);
    // The guide labels are placed by where the templates' lines lie.
    fill(*ui->Memo1, pellorin::bannerTemplate());
    fill(*ui->Memo2, pellorin::noBannerTemplate());
    const QScreen* screen = QGuiApplication::screenAt(QPoint(property("left").toInt(), property("top").toInt()));
    scaleToScreen(*this, screen ? *screen : *QGuiApplication::primaryScreen());
    placeAtLayoutPosition(*this);
    holdFixedFrame(*this);

    ui->PageControl1->setCurrentIndex(0);
    ui->PageControl1->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1() = default;

void TForm1::C1Click()
{
    runCommand([this] { loadInto(*OpenDialog1, *ui->Memo1); });
}

void TForm1::ASX11Click()
{
    runCommand([this] { saveFrom(*SaveDialog1, *ui->Memo1); });
}

void TForm1::ASX21Click()
{
    runCommand([this] { loadInto(*OpenDialog2, *ui->Memo2); });
}

void TForm1::ASX22Click()
{
    runCommand([this] { saveFrom(*SaveDialog2, *ui->Memo2); });
}

void TForm1::N2Click()
{
    close();
}

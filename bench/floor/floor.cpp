// The least Qt Widgets program with Pellorin's widgets: a fixed-size window,
// a menu bar with one menu, a tab widget, two plain-text editors holding the
// two templates. It loads
// no layout file, face or translation and sets no style. A load is one
// read and setPlainText, a save toPlainText, one write and fsync; the bytes
// cross Shift-JIS with the core's editor codec, one pass each way with the
// CR LF rewriting included (--qt-codec: Qt's QStringDecoder/QStringEncoder).
//
// The editors have Pellorin's settings that decide the cost of a large
// text: no wrapping, scroll bars always shown. Options to see what other
// choices cost: --wrap (wrap at the widget's width), --as-needed (scroll
// bars only when needed), --suspend (no painting during setPlainText),
// --qt-codec.
//
//   pellorin_floor [OPTIONS] [MODE ...]   (modes: BenchHarness.h; none: just run)

#include "BenchHarness.h"

#include "text/EditorCodec.h"
#include "files/HugePages.h"
#include "files/ReadFile.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTabWidget>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr char kBanner[] = "<ASX version = \"3.0\">\n<Entry>\n<title>タイトル名</title>\n"
                           "<author>制作権表示</author>\n<copyright>著作者表示</copyright>\n\n"
                           "<ref href =\"mms://アドレス名/フォルダ名/ファイル名.wmv\"/>\n\n"
                           "<BANNER FIXED HREF=\"http://www.アドレス名/フォルダ名/バナー名.gif\">\n\n"
                           "<MOREINFO href=\"http://www.リンク先アドレス名\" target=\"_blank\"></MOREINFO>\n\n"
                           "<ABSTRACT>バナーのメッセージ</ABSTRACT>\n</BANNER>\n</Entry>\n</ASX>\n<!---TORVI--->\n";
constexpr char kNoBanner[] = "<ASX version = \"3.0\">\n<Entry>\n<title>タイトル名</title>\n"
                             "<author>制作権表示</author>\n<copyright>著作者表示</copyright>\n\n"
                             "<ref href =\"mms://アドレス名/フォルダ名/ファイル名.wmv\"/>\n\n"
                             "</Entry>\n</ASX>\n<!---TORVI--->\n";

bool qtCodec = false;
bool suspend = false;

// The core's whole-file read: one read into new memory, as the program's
// load does, so the floor moves bytes no slower than the program.
std::string readAll(const QString& path)
{
    const std::string name = QFile::encodeName(path).toStdString();
    return pellorin::readWholeFile(pellorin::openForLoad(name).get(), name);
}

void load(QPlainTextEdit& editor, const QString& path)
{
    const std::string bytes = readAll(path);
    if (suspend)
        editor.setUpdatesEnabled(false);
    struct Resume {
        QPlainTextEdit& e;
        ~Resume()
        {
            if (suspend)
                e.setUpdatesEnabled(true);
        }
    } resume{editor};
    if (qtCodec) {
        QStringDecoder decoder("Shift_JIS");
        editor.setPlainText(decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))));
        return;
    }
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    text.truncate(static_cast<qsizetype>(pellorin::decodeEditorText(bytes, reinterpret_cast<char16_t*>(text.data()))));
    editor.setPlainText(text);
}

void save(const QPlainTextEdit& editor, const QString& path)
{
    std::string bytes;
    if (qtCodec) {
        QStringEncoder encoder("Shift_JIS");
        const QByteArray encoded = encoder(editor.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
        bytes.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    } else {
        const QString text = editor.toPlainText();
        bytes = pellorin::encodeEditorText(
            {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())});
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0
        || ::close(fd) != 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    bench::markStart();
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    bool wrap = false;
    bool asNeeded = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        qtCodec |= option == QLatin1String("--qt-codec");
        wrap |= option == QLatin1String("--wrap");
        suspend |= option == QLatin1String("--suspend");
        asNeeded |= option == QLatin1String("--as-needed");
    }

    QWidget window;
    window.setFixedSize(665, 377);
    auto* menuBar = new QMenuBar(&window);
    menuBar->setGeometry(0, 0, 665, 16);
    QMenu* file = menuBar->addMenu(QStringLiteral("File"));
    for (const char* item : {"Load 1", "Save 1", "Load 2", "Save 2", "Close"})
        file->addAction(QString::fromLatin1(item));
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 16, 665, 329);
    QPlainTextEdit* memos[2];
    const char* texts[2] = {kBanner, kNoBanner};
    for (int i = 0; i < 2; ++i) {
        auto* page = new QWidget;
        memos[i] = new QPlainTextEdit(page);
        memos[i]->setGeometry(128, 23, 529, 281);
        if (!wrap)
            memos[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Scroll bars that come and go resize the text area, and a resize
        // lays out every line of the document: with a large text that
        // costs more than the load itself.
        if (!asNeeded) {
            memos[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memos[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        memos[i]->setPlainText(QString::fromUtf8(texts[i]));
        tabs->addTab(page, i == 0 ? QStringLiteral("ASX-1") : QStringLiteral("ASX-2"));
    }

    bench::Subject subject{&window, memos[0], [&](const QString& p) { load(*memos[0], p); },
                           [&](const QString& p) { save(*memos[0], p); }};
    if (!args.isEmpty() && !bench::armMode(args, subject))
        return 2;
    window.show();
    return QApplication::exec();
}

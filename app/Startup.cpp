#include "Startup.h"

#include "Application.h"
#include "ApplicationTitle.h"
#include "window/ClassicStyle.h"
#include "desktop/EndOfSession.h"
#include "window/Faces.h"
#include "platform/JapaneseLocale.h"
#include "platform/QtCatalogTexts.h"
#include "StartupFailure.h"
#include "platform/TaskbarText.h"
#include "platform/WindowManagerPlaces.h"
#include "Unit1.h"
#include "Version.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "32x32/pellorin.xpm"

namespace {

QtMessageHandler qtsOwnHandler = nullptr;

// Qt ends with abort() on a fatal message while it starts, most often "no
// display"; the program ends with its failure code and the reason instead.
void endOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        qtsOwnHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "pellorin: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    _exit(1);
}

// The program takes no arguments, so Qt is handed none of the real ones
// (it would honour -style, -reverse and others).
struct Arguments {
    int argc = 1;
    char* argv[2] = {const_cast<char*>("pellorin"), nullptr};
};

// Qt's file dialog keeps its history and sidebar in a settings file; the
// program keeps nothing between runs, so that file lives and dies with it.
void keepNoSettings()
{
    static QTemporaryDir settings;
    const QString path = settings.isValid() ? settings.path() : QStringLiteral("/nonexistent");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

// Where X is at hand, also on a Wayland desktop, the window is an X one:
// there its frame holds, while Qt 6.4 on Wayland draws a maximize button
// that weston may answer with a protocol error ending the program. A
// platform the user names is kept.
void preferX()
{
    // An empty QT_QPA_PLATFORM names none: Qt takes its default then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

void prepareApplication(const QString& fontsDir)
{
    registerVersion();
    // The names under which the desktop knows the program and finds its menu
    // entry and icon (WM_CLASS, the Wayland app id), whatever the executable
    // file is called. No display name: Qt would append it to every title.
    QCoreApplication::setApplicationName(QString::fromLatin1(version::kName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(version::kAppId));
    QApplication::setStyle(createClassicStyle());
    QApplication::setWindowIcon(QPixmap::fromImage(QImage(pellorin_xpm)));
    chooseLayoutFace(fontsDir);
    useJapaneseSystemLocale();
    installQtJapaneseCatalog();
    keepNoSettings();
    checkWindowManagerPlaces();
}

std::unique_ptr<QWidget> createForm1()
{
    return std::make_unique<TForm1>();
}

int runPellorin(std::unique_ptr<QWidget> (*createMainWindow)())
{
    // A file-size limit must make a save fail, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    catchEndOfSessionSignals();
    qtsOwnHandler = qInstallMessageHandler(endOnFatalMessage);

    preferX();
    static Arguments arguments;
    Application app(arguments.argc, arguments.argv);
    qInstallMessageHandler(qtsOwnHandler);
    prepareApplication(installedFontsDir());

    std::unique_ptr<QWidget> mainWindow;
    try {
        mainWindow = createMainWindow();
        setTaskbarText(*mainWindow, applicationTitle());
        mainWindow->show();
        app.rethrowStartupFailure();
    } catch (const std::exception& failure) {
        mainWindow.reset();
        showStartupFailure(failure, reinterpret_cast<const void*>(createMainWindow));
        return 1;
    }
    app.endStartup();
    answerEndOfSessionSignals();
    const int code = QApplication::exec();
    mainWindow.reset();
    return code;
}

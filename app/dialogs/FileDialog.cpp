#include "dialogs/FileDialog.h"

#include "dialogs/ByteNameDialog.h"
#include "platform/FrameExtents.h"

#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

namespace {

// The filter's pairs as the dialog lists them. "*.*" means every file, as
// on the system the filter was written for, not "names with a dot".
std::vector<ByteNameDialog::FileType> fileTypes()
{
    const QStringList parts = QString::fromUtf8(FileDialog::kFilter).split(QLatin1Char('|'));
    std::vector<ByteNameDialog::FileType> types;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        ByteNameDialog::FileType type{parts[i], {}};
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            type.patterns.push_back(pattern == QLatin1String("*.*") ? u"*" : pattern.trimmed().toStdU16String());
        types.push_back(std::move(type));
    }
    return types;
}

void widenForColumns(ByteNameDialog& dialog, int widest);

// Centred across and a third of the way down the monitor nearest the
// owner, its full bounds and the window manager's frame counting; placed
// as it shows, when its size is final and before the window manager has
// framed it. A dialog that has no size of the user's yet is first made
// wide enough for its columns.
class PlacedOnOwnersMonitor : public QObject {
public:
    PlacedOnOwnersMonitor(const QWidget* owner, bool widen) : owner_(owner), widen_(widen) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<ByteNameDialog*>(watched))
                place(*dialog);
        return false;
    }

private:
    void place(ByteNameDialog& dialog) const
    {
        const QWidget* window = owner_ ? owner_->window() : nullptr;
        const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
        if (window)
            if (QScreen* nearest = QGuiApplication::screenAt(window->frameGeometry().center()))
                screen = nearest;
        if (!screen)
            return;
        const QRect monitor = screen->geometry();
        const QMargins frame = expectedFrame(dialog, window);
        if (widen_)
            widenForColumns(dialog, monitor.width() - frame.left() - frame.right());
        const QSize size = dialog.size().grownBy(frame);
        const QPoint outer(monitor.left() + (monitor.width() - size.width()) / 2,
                           monitor.top() + (monitor.height() - size.height()) / 3);
        // move() places the frame that Qt knows of, none before it shows.
        const QPoint known = dialog.geometry().topLeft() - dialog.frameGeometry().topLeft();
        dialog.move(outer + QPoint(frame.left(), frame.top()) - known);
    }

    // The window manager's word, else the frame that Qt knows of, else the
    // owner's, which the same window manager framed.
    static QMargins expectedFrame(const QWidget& dialog, const QWidget* owner)
    {
        if (std::optional<QMargins> asked = askFrameExtents(dialog))
            return *asked;
        const QWidget& known = dialog.frameGeometry() != dialog.geometry() || !owner ? dialog : *owner;
        const QRect outer = known.frameGeometry();
        const QRect inner = known.geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    }

    const QWidget* owner_;
    bool widen_;
};

// Qt sizes the detail columns for short English texts, so a Japanese size,
// type and date end in an ellipsis. Each column gets room for the widest
// text a typical template file shows in it; the dialog widens to match.
void fitColumnsToTypicalFiles(ByteNameDialog& dialog)
{
    QTreeView* view = dialog.parts().details;
    const QFontMetrics metrics = view->fontMetrics();
    const QLocale locale = QLocale::system();
    auto wider = [&metrics](const QString& a, const QString& b) {
        return metrics.horizontalAdvance(a) >= metrics.horizontalAdvance(b) ? a : b;
    };
    const QString typical[] = {
        QStringLiteral("brisvane_template_for_the_spring_stream.asx"),
        wider(locale.formattedDataSize(1023), locale.formattedDataSize(1023 * 1000)),
        QMimeDatabase().mimeTypeForFile(QStringLiteral("typical.asx"), QMimeDatabase::MatchExtension).comment(),
        locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat),
    };
    // Room for the item's margins, and for the icon in the first column.
    const int margins = 4 * metrics.averageCharWidth();
    QHeaderView* header = view->header();
    for (int column = 0; column < 4 && column < header->count(); ++column) {
        const int room = metrics.horizontalAdvance(typical[column]) + margins + (column == 0 ? view->iconSize().width() : 0);
        header->resizeSection(column, qMax(header->sectionSize(column), room));
    }
}

// Once laid out, as it shows: wide enough for its columns, as far as the
// monitor is wide.
void widenForColumns(ByteNameDialog& dialog, int widest)
{
    QTreeView* view = dialog.parts().details;
    const int wanted = view->header()->length() + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    if (wanted > view->width())
        dialog.resize(qMin(dialog.width() + wanted - view->width(), qMax(dialog.width(), widest)), dialog.height());
}

} // namespace

FileDialog::FileDialog(QWidget* owner, Kind kind, const char* name) : QObject(owner), owner_(owner), kind_(kind)
{
    setObjectName(QString::fromLatin1(name));
}

bool FileDialog::Execute()
{
    const std::vector<ByteNameDialog::FileType> types = fileTypes();
    const int index = qBound(1, filterIndex_, static_cast<int>(types.size()));
    ByteNameDialog dialog(owner_ ? owner_->window() : nullptr, kind_ == Kind::Save ? ByteNameDialog::Mode::Save : ByteNameDialog::Mode::Open,
                          types, index - 1, QString::fromUtf8(kDefaultExt));
    if (!fileName_.empty())
        dialog.propose(fileName_);
    dialog.setWindowModality(Qt::ApplicationModal);
    fitColumnsToTypicalFiles(dialog);
    if (size_.isValid())
        dialog.resize(size_);
    PlacedOnOwnersMonitor placement(owner_, !size_.isValid());
    dialog.installEventFilter(&placement);

    const int result = dialog.exec();
    size_ = dialog.size();
    if (result != QDialog::Accepted || dialog.chosenPath().empty())
        return false;
    fileName_ = dialog.chosenPath();
    filterIndex_ = dialog.fileType() + 1;
    return true;
}

#include "FileDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

namespace {

struct FileType {
    QString shownAs;
    QString qtFilter;
};

// The filter's pairs as Qt wants them. "*.*" means every file, as on the
// system the filter was written for; Qt would read it as "names with a
// dot", so Qt is given "*" and the list still shows "(*.*)".
QList<FileType> fileTypes()
{
    const QStringList parts = QString::fromUtf8(FileDialog::kFilter).split(QLatin1Char('|'));
    QList<FileType> types;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        QString shown = description;
        const qsizetype open = shown.lastIndexOf(QLatin1Char('('));
        const QString name = open > 0 ? shown.left(open).trimmed() : shown;
        types.append({shown, name + QStringLiteral(" (") + patterns + QLatin1Char(')')});
    }
    return types;
}

// Centred across and a third of the way down the monitor nearest the
// owner, its full bounds counting; placed as it shows, when its size is
// final.
class PlacedOnOwnersMonitor : public QObject {
public:
    explicit PlacedOnOwnersMonitor(const QWidget* owner) : owner_(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QWidget*>(watched))
                place(*dialog);
        return false;
    }

private:
    void place(QWidget& dialog) const
    {
        const QWidget* window = owner_ ? owner_->window() : nullptr;
        const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
        if (window)
            if (QScreen* nearest = QGuiApplication::screenAt(window->frameGeometry().center()))
                screen = nearest;
        if (!screen)
            return;
        const QRect monitor = screen->geometry();
        const QSize size = dialog.frameGeometry().size();
        dialog.move(monitor.left() + (monitor.width() - size.width()) / 2,
                    monitor.top() + (monitor.height() - size.height()) / 3);
    }

    const QWidget* owner_;
};

} // namespace

FileDialog::FileDialog(QWidget* owner, Kind kind, const char* name) : QObject(owner), owner_(owner), kind_(kind)
{
    setObjectName(QString::fromLatin1(name));
}

bool FileDialog::Execute()
{
    const QList<FileType> types = fileTypes();
    QStringList qtFilters;
    for (const FileType& type : types)
        qtFilters.append(type.qtFilter);

    QFileDialog dialog(owner_ ? owner_->window() : nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(kind_ == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog takes the name of a file that does not exist: the load
    // then reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromUtf8(kDefaultExt));
    dialog.setNameFilters(qtFilters);
    const int index = qBound(1, filterIndex_, static_cast<int>(qtFilters.size()));
    dialog.selectNameFilter(qtFilters.value(index - 1));
    // Relabelled after selecting: Qt finds a filter by its label.
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count() && i < types.size(); ++i)
            combo->setItemText(i, types[i].shownAs);
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);
    dialog.setWindowModality(Qt::ApplicationModal);
    PlacedOnOwnersMonitor placement(owner_);
    dialog.installEventFilter(&placement);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName_ = dialog.selectedFiles().constFirst();
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    filterIndex_ = combo ? combo->currentIndex() + 1 : static_cast<int>(qtFilters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}


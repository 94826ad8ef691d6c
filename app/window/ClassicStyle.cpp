#include "window/ClassicStyle.h"

#include <QIcon>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <functional>
#include <optional>
#include <utility>

namespace {

// An icon made when it is first drawn or measured.
class DeferredIcon final : public QIconEngine {
public:
    explicit DeferredIcon(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIcon"); }
    QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon& icon()
    {
        if (!icon_)
            icon_ = make_();
        return *icon_;
    }

    std::function<QIcon()> make_;
    std::optional<QIcon> icon_;
};

class ClassicStyle final : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    // The menu bar makes the icon of its overflow button as it is built,
    // though the button shows only on a window too narrow for the menus.
    // The icon is an image file, and Qt's first read of one looks through
    // every image-format plugin installed: a fortieth of the program's
    // start, spent on a button that the fixed window never shows.
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (which != SP_ToolBarHorizontalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        // Qt's styles make this icon from the option's direction alone; the
        // widget that asks may be gone when it is drawn.
        const QPointer<QStyle> base = baseStyle();
        const std::optional<QStyleOption> asked = option ? std::make_optional(*option) : std::nullopt;
        return QIcon(new DeferredIcon([base, which, asked] {
            return base ? base->standardIcon(which, asked ? &*asked : nullptr) : QIcon();
        }));
    }
};

} // namespace

QStyle* createClassicStyle()
{
    return new ClassicStyle;
}

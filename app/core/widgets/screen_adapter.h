/*
 * Turns the size of the root view into scale factors and a wide or narrow verdict that QML can
 * bind to. The size is the one input: setSize() replaces it and emits sizeChanged, and the inline
 * getters recompute from it at each read. The insets stand apart, being filled once and then
 * constant, so the real size should be set before anything reads them.
 */
#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace merdiva {

// Scales the design sizes of the 375 x 812 canvas to the root view, and tells
// wide layout (a window at least 600 wide) from narrow. Recomputed whenever
// the root view's size changes.
class ScreenAdapter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal width READ width NOTIFY sizeChanged)
    Q_PROPERTY(qreal height READ height NOTIFY sizeChanged)
    Q_PROPERTY(qreal widthFactor READ widthFactor NOTIFY sizeChanged)
    Q_PROPERTY(qreal heightFactor READ heightFactor NOTIFY sizeChanged)
    Q_PROPERTY(qreal radiusFactor READ radiusFactor NOTIFY sizeChanged)
    Q_PROPERTY(qreal textFactor READ textFactor NOTIFY sizeChanged)
    Q_PROPERTY(bool isTablet READ isTablet NOTIFY sizeChanged)
    // Shared insets, computed once from the size at their first use.
    Q_PROPERTY(qreal horizontalPaddingValue READ horizontalPaddingValue CONSTANT)
    Q_PROPERTY(qreal mobileBodyPaddingTop READ mobileBodyPaddingTop CONSTANT)
    Q_PROPERTY(qreal mobileBodyPaddingBottom READ mobileBodyPaddingBottom CONSTANT)

public:
    static constexpr qreal kDesignWidth = 375;
    static constexpr qreal kDesignHeight = 812;
    // A floor for heightFactor() alone; height() still reports the real height.
    static constexpr qreal kMinimumHeight = 700;
    static constexpr qreal kWideLayoutWidth = 600;

    explicit ScreenAdapter(QSizeF size, QObject *parent = nullptr);
    static ScreenAdapter *create(QQmlEngine *, QJSEngine *);

    void setSize(QSizeF size);

    [[nodiscard]] qreal width() const { return m_size.width(); }
    [[nodiscard]] qreal height() const { return m_size.height(); }
    [[nodiscard]] qreal widthFactor() const { return m_size.width() / kDesignWidth; }
    // Below 700 the factor stops shrinking: a height of 600 gives 700 / 812, about 0.86, the same
    // as 700 does.
    [[nodiscard]] qreal heightFactor() const { return std::max(m_size.height(), kMinimumHeight) / kDesignHeight; }
    // The smaller factor keeps corners from outgrowing the tighter side: 750 x 812 has factors 2
    // and 1, so radii stay at 1.
    [[nodiscard]] qreal radiusFactor() const { return std::min(widthFactor(), heightFactor()); }
    [[nodiscard]] qreal textFactor() const { return widthFactor(); }
    [[nodiscard]] bool isTablet() const { return isTablet(m_size.width()); }
    // Takes any width, so a caller can test one other than the root's; the bound is inclusive, 600
    // being wide and 599 narrow.
    [[nodiscard]] static bool isTablet(qreal width) { return width >= kWideLayoutWidth; }

    [[nodiscard]] qreal horizontalPaddingValue() const;
    [[nodiscard]] qreal mobileBodyPaddingTop() const;
    [[nodiscard]] qreal mobileBodyPaddingBottom() const;

Q_SIGNALS:
    void sizeChanged();

private:
    struct Insets
    {
        qreal horizontal;
        qreal top;
        qreal bottom;
    };
    const Insets &insets() const;

    QSizeF m_size { kDesignWidth, kDesignHeight };
    // Empty until insets() first runs; mutable because that const getter fills it.
    mutable std::optional<Insets> m_insets;
};

} // namespace merdiva

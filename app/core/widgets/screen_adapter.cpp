/*
 * Keeps the root view's size and derives the insets from it, caching them at their first use.
 */
#include "screen_adapter.h"

#include "di/qml_singleton.h"

namespace merdiva {

ScreenAdapter::ScreenAdapter(QSizeF size, QObject *parent)
    : QObject(parent)
    , m_size(size)
{
}

ScreenAdapter *ScreenAdapter::create(QQmlEngine *, QJSEngine *)
{
    return registrySingleton<ScreenAdapter>();
}

void ScreenAdapter::setSize(QSizeF size)
{
    // QSizeF::isEmpty() holds when either side is zero or less, so a window shrunk to 0 x 0 keeps
    // the last size and its factors.
    if (size == m_size || size.isEmpty())
        return;
    m_size = size;
    Q_EMIT sizeChanged();
}

const ScreenAdapter::Insets &ScreenAdapter::insets() const
{
    // At 750 x 812 the factors are 2 and 1, giving 36, 20 and 40; a later setSize() leaves these
    // values as they are.
    if (!m_insets)
        m_insets = Insets { 18 * widthFactor(), 20 * heightFactor(), 40 * heightFactor() };
    return *m_insets;
}

qreal ScreenAdapter::horizontalPaddingValue() const
{
    return insets().horizontal;
}

qreal ScreenAdapter::mobileBodyPaddingTop() const
{
    return insets().top;
}

qreal ScreenAdapter::mobileBodyPaddingBottom() const
{
    return insets().bottom;
}

} // namespace merdiva

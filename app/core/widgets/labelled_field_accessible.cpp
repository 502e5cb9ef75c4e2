/*
 * Wraps items that declare a label property in an accessible interface that reads the label afresh
 * at each name query, so later changes need no update here.
 */
#include "core/widgets/labelled_field_accessible.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>

namespace merdiva {

namespace {

constexpr const char *kLabelProperty = "accessibleLabel";

class LabelledField : public QAccessibleQuickItem
{
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString label = object()->property(kLabelProperty).toString();
            // An empty label falls through to Qt Quick's own name.
            if (!label.isEmpty())
                return label;
        }
        return QAccessibleQuickItem::text(kind);
    }
};

QAccessibleInterface *labelledFieldFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Null passes the object on to the next factory. Only declared properties count: one set
    // dynamically is not in the meta-object.
    if (item == nullptr || object->metaObject()->indexOfProperty(kLabelProperty) < 0)
        return nullptr;
    return new LabelledField(item);
}

} // namespace

void LabelledFieldAccessible::install()
{
    // The static's initialiser runs once, so repeated calls add no second factory.
    static const bool installed = [] {
        // Asked before Qt Quick's own factory, which was installed earlier.
        QAccessible::installFactory(&labelledFieldFactory);
        return true;
    }();
    (void)installed;
}

} // namespace merdiva

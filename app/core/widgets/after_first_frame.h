#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace merdiva {

// Turns `reached` on once the window this item is in has shown a frame. What
// costs time to build but is not seen at first (an effect that starts off its
// target) waits for it, so that the window appears sooner.
class AfterFirstFrame : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reached READ reached NOTIFY reachedChanged)

public:
    explicit AfterFirstFrame(QQuickItem *parent = nullptr);

    [[nodiscard]] bool reached() const { return m_reached; }

signals:
    void reachedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    bool m_reached = false;
    bool m_waiting = false;
};

} // namespace merdiva

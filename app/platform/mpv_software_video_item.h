#pragma once

#include "mpv_player.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace merdiva {

class SoftwareRenderThread;
class UpdateRelay;

// Draws an MpvPlayer's picture with mpv's software renderer on a thread of its
// own: works with every scene graph, offscreen included. The picture is
// scaled to fit the item, centred on black.
class MpvSoftwareVideoItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(merdiva::MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit MpvSoftwareVideoItem(QQuickItem *parent = nullptr);
    ~MpvSoftwareVideoItem() override;

    [[nodiscard]] MpvPlayer *player() const { return m_player; }
    void setPlayer(MpvPlayer *player);
    [[nodiscard]] int framesDrawn() const { return m_framesDrawn; }
    // From the render thread, on the UI thread: the latest picture.
    void takeFrame(const QImage &frame, bool newFrame);

Q_SIGNALS:
    void playerChanged();
    void framesDrawnChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void startRendering();
    void stopRendering();

    QPointer<MpvPlayer> m_player;
    std::shared_ptr<UpdateRelay> m_relay;
    std::unique_ptr<SoftwareRenderThread> m_thread;
    QImage m_frame;
    bool m_frameChanged = false;
    int m_framesDrawn = 0;
};

} // namespace merdiva

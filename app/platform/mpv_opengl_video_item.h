#pragma once

#include "mpv_player.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace merdiva {

class UpdateRelay;

// Draws an MpvPlayer's picture with mpv's OpenGL renderer into a framebuffer
// object on the scene graph's render thread; needs the OpenGL scene graph.
class MpvOpenGlVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(merdiva::MpvPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit MpvOpenGlVideoItem(QQuickItem *parent = nullptr);
    ~MpvOpenGlVideoItem() override;

    [[nodiscard]] MpvPlayer *player() const { return m_player; }
    void setPlayer(MpvPlayer *player);
    [[nodiscard]] int framesDrawn() const { return m_framesDrawn; }
    [[nodiscard]] Renderer *createRenderer() const override;

    // From the renderer, on the UI thread.
    void renderContextCreated();
    void frameDrawn();

Q_SIGNALS:
    void playerChanged();
    void framesDrawnChanged();

private:
    QPointer<MpvPlayer> m_player;
    std::shared_ptr<UpdateRelay> m_relay;
    int m_framesDrawn = 0;
};

} // namespace merdiva

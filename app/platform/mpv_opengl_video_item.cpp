#include "mpv_opengl_video_item.h"

#include "mpv_player.h"
#include "platform/platform_log.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>

#include <mpv/render_gl.h>

namespace merdiva {

namespace {

void *procAddress(void * /*context*/, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context != nullptr ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// Lives on the render thread; creates, uses and frees the render context
// there. It holds the engine, so the engine outlives the render context.
class OpenGlRenderer : public QQuickFramebufferObject::Renderer
{
public:
    OpenGlRenderer(std::shared_ptr<MpvCore> core, std::shared_ptr<UpdateRelay> relay)
        : m_core(std::move(core))
        , m_relay(std::move(relay))
    {
    }

    ~OpenGlRenderer() override
    {
        if (m_context != nullptr)
            mpvLibrary().render_context_free(m_context);
    }

    OpenGlRenderer(const OpenGlRenderer &) = delete;
    OpenGlRenderer &operator=(const OpenGlRenderer &) = delete;

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        if (m_context == nullptr && m_core)
            createContext();
        return QQuickFramebufferObject::Renderer::createFramebufferObject(size);
    }

    void render() override
    {
        if (m_context == nullptr)
            return;
        QOpenGLFramebufferObject *target = framebufferObject();
        mpv_opengl_fbo fbo { static_cast<int>(target->handle()), target->width(), target->height(), 0 };
        int flipY = 0;
        mpv_render_param params[] = {
            { MPV_RENDER_PARAM_OPENGL_FBO, &fbo },
            { MPV_RENDER_PARAM_FLIP_Y, &flipY },
            { MPV_RENDER_PARAM_INVALID, nullptr },
        };
        const bool newFrame = (mpvLibrary().render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME) != 0;
        mpvLibrary().render_context_render(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
        if (newFrame)
            m_relay->post([](QQuickItem *item) { static_cast<MpvOpenGlVideoItem *>(item)->frameDrawn(); });
    }

private:
    void createContext()
    {
        mpv_opengl_init_params glInit { &procAddress, nullptr };
        char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {
            { MPV_RENDER_PARAM_API_TYPE, apiType },
            { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit },
            { MPV_RENDER_PARAM_INVALID, nullptr },
        };
        if (const int error = mpvLibrary().render_context_create(&m_context, m_core->handle(), params); error < 0) {
            m_context = nullptr;
            platformLog(lcPlatformVideo(),
                QStringLiteral("Video engine: no OpenGL render context: %1")
                    .arg(QString::fromUtf8(mpvLibrary().error_string(error))));
            return;
        }
        // Makes no mpv call: it only asks the item for another frame.
        mpvLibrary().render_context_set_update_callback(
            m_context, [](void *relay) { static_cast<UpdateRelay *>(relay)->requestUpdate(); }, m_relay.get());
        m_relay->post([](QQuickItem *item) { static_cast<MpvOpenGlVideoItem *>(item)->renderContextCreated(); });
    }

    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<UpdateRelay> m_relay;
    mpv_render_context *m_context = nullptr;
};

} // namespace

MpvOpenGlVideoItem::MpvOpenGlVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , m_relay(std::make_shared<UpdateRelay>(this))
{
}

MpvOpenGlVideoItem::~MpvOpenGlVideoItem()
{
    m_relay->detach();
}

void MpvOpenGlVideoItem::setPlayer(MpvPlayer *player)
{
    if (m_player == player)
        return;
    m_player = player;
    Q_EMIT playerChanged();
    update();
}

QQuickFramebufferObject::Renderer *MpvOpenGlVideoItem::createRenderer() const
{
    return new OpenGlRenderer(m_player ? m_player->core() : nullptr, m_relay);
}

void MpvOpenGlVideoItem::renderContextCreated()
{
    if (m_player)
        m_player->renderContextCreated();
}

void MpvOpenGlVideoItem::frameDrawn()
{
    ++m_framesDrawn;
    Q_EMIT framesDrawnChanged();
    if (m_player)
        m_player->frameDrawn();
}

} // namespace merdiva

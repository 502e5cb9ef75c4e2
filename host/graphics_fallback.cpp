/*
 * Tests OpenGL with a throwaway context on an offscreen surface, unless the environment already
 * names a backend, and sets Qt Quick's graphics API by the result.
 */
#include "graphics_fallback.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

bool chooseSceneGraphBackend()
{
    // An explicit choice by the person starting the program wins.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL;

    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // The order matters: a context is made current only once it exists and the surface is valid.
    const bool openGlWorks = surface.isValid() && context.create() && context.makeCurrent(&surface);
    if (openGlWorks)
        context.doneCurrent();
    QQuickWindow::setGraphicsApi(openGlWorks ? QSGRendererInterface::OpenGL : QSGRendererInterface::Software);
    return openGlWorks;
}

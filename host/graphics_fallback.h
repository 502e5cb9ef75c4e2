#pragma once

// Chooses OpenGL for Qt Quick when an OpenGL context can be made current, and
// the software scene graph otherwise, so a broken driver still gets a window
// (without shader effects). Call after the QGuiApplication exists and before
// the first window is created. Returns true when OpenGL was chosen.
bool chooseSceneGraphBackend();

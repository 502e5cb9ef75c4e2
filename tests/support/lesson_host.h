#pragma once

#include <QByteArray>

namespace merdiva::test {

// Shows a lesson as the content screen does: one player for the URLs given
// to show() one after another, none for an empty one (which disposes of it).
inline const QByteArray kLessonHostQml = R"(
import QtQuick
import Merdiva
Item {
    width: 960; height: 540
    property string url
    function show(lesson) { if (lesson === "") loader.active = false; url = lesson; loader.active = lesson !== "" }
    Loader {
        id: loader
        objectName: "lessonLoader"
        anchors.fill: parent
        active: false
        sourceComponent: HlsVideoPlayer { videoUrl: url }
    }
}
)";

} // namespace merdiva::test

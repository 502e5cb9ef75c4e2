import QtQuick
import Merdiva
import Merdiva.Design

AppScreen {
    objectName: "probeScreen"
    CustomTextWidget {
        objectName: "probeLabel"
        width: 200
        label: "noInternet"
        translate: true
    }
}

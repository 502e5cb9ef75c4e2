pragma Singleton
import QtQml
import Merdiva

// Design units of the 375 x 812 canvas scaled to the window. The functions
// read the adapter's properties, so bindings that call them follow resizes.
QtObject {
    readonly property bool isTablet: ScreenAdapter.isTablet

    function w(units) { return units * ScreenAdapter.widthFactor }
    function h(units) { return units * ScreenAdapter.heightFactor }
    function r(units) { return units * ScreenAdapter.radiusFactor }
    function sp(units) { return units * ScreenAdapter.textFactor }
}

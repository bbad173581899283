import QtQuick
import Tavoro
import Tavoro.Core as Core

// A picture of a period (a PictureElement), filling its area less its margins, scaled to fit.
Item {
    id: root

    required property Core.PictureElement element

    Image {
        objectName: "periodPicture"
        anchors.fill: parent
        anchors.leftMargin: Theme.dp(root.element ? root.element.leftMargin : 0)
        anchors.topMargin: Theme.dp(root.element ? root.element.topMargin : 0)
        anchors.rightMargin: Theme.dp(root.element ? root.element.rightMargin : 0)
        anchors.bottomMargin: Theme.dp(root.element ? root.element.bottomMargin : 0)
        visible: root.element ? root.element.visible : false
        // A picture of the application ("assets/...") is named relative to the module's root.
        source: !root.element || root.element.source === "" ? ""
              : root.element.source.indexOf(":") < 0 ? "../" + root.element.source : root.element.source
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: true
        smooth: true
        Accessible.role: Accessible.Graphic
        Accessible.name: root.element ? root.element.description : ""
    }
}

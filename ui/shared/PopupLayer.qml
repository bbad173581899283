import QtQuick
import Qt.labs.qmlmodels
import Tavoro
import Tavoro.Core as Core

// The pop-up layer of a screen: draws the screen's `popups` list (toasts and picture notices) in
// front of everything else on the screen, later ones in front of earlier ones. Put it last in a
// page and let it fill the page's content; it takes no input.
Item {
    id: popupLayerRoot
    objectName: "popupLayer"

    // The screen controller (a View) whose pop-ups are drawn.
    property Core.View view

    anchors.fill: parent
    z: 1000

    Repeater {
        model: popupLayerRoot.view ? popupLayerRoot.view.popups : null

        // Every pop-up sits in a holder as large as the layer and places itself in it.
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "toast"
                Item {
                    id: toastHolder
                    required property Core.ToastLabelComponent element
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    ToastLabelComponent {
                        element: toastHolder.element
                    }
                }
            }
            DelegateChoice {
                roleValue: "imageNotice"
                Item {
                    id: noticeHolder
                    required property Core.ImageNotice element
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    Image {
                        objectName: "imageNotice"
                        x: Math.round((parent.width - width) / 2)
                        y: Math.round((parent.height - height) / 2)
                        width: Theme.dp(implicitWidth)
                        height: Theme.dp(implicitHeight)
                        source: noticeHolder.element ? noticeHolder.element.source : ""
                        visible: source != ""
                        fillMode: Image.PreserveAspectFit
                        Accessible.role: Accessible.Graphic
                    }
                }
            }
        }
    }
}

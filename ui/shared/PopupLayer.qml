import QtQuick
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

        delegate: Loader {
            id: slot

            required property QtObject element
            required property string kind

            // Every slot covers the whole layer; each pop-up sits in a holder of that size and places
            // itself in it.
            width: popupLayerRoot.width
            height: popupLayerRoot.height
            sourceComponent: kind === "toast" ? toastComponent
                           : kind === "imageNotice" ? noticeComponent
                           : null

            Component {
                id: toastComponent
                Item {
                    width: slot.width
                    height: slot.height
                    ToastLabelComponent {
                        element: slot.element
                    }
                }
            }

            Component {
                id: noticeComponent
                Item {
                    width: slot.width
                    height: slot.height
                    Image {
                        objectName: "imageNotice"
                        x: Math.round((parent.width - width) / 2)
                        y: Math.round((parent.height - height) / 2)
                        width: Theme.dp(implicitWidth)
                        height: Theme.dp(implicitHeight)
                        source: slot.element ? slot.element.source : ""
                        visible: source != ""
                        fillMode: Image.PreserveAspectFit
                        Accessible.role: Accessible.Graphic
                    }
                }
            }
        }
    }
}

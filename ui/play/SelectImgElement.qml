import QtQuick
import Tavoro
import Tavoro.Core as Core

// One option image of a choice question (a SelectImg) in the answer bar's row: 60 × 60 design
// pixels, drawn smoothed. A plan with more options than there are pictures still shows each of them,
// as a plain round button with the option's name.
Item {
    id: root

    required property Core.SelectImg element

    implicitWidth: Theme.dp(root.element ? root.element.width : 60)
    implicitHeight: Theme.dp(root.element ? root.element.height : 60)
    visible: root.element ? root.element.visible : false

    objectName: "selectImg"
    readonly property int imgNum: root.element ? root.element.imgNum : 0
    readonly property string source: root.element ? root.element.source : ""

    Accessible.role: root.element && root.element.exclusive ? Accessible.RadioButton : Accessible.CheckBox
    Accessible.name: root.element ? root.element.accessibleName : ""
    Accessible.checkable: true
    Accessible.checked: root.element ? root.element.chosen : false
    Accessible.focusable: true
    Accessible.onPressAction: root.press()
    Accessible.onToggleAction: root.press()

    function press() {
        if (root.element && root.visible)
            root.element.tap()
    }

    Image {
        id: picture
        anchors.fill: parent
        source: root.source === "" ? "" : "../" + root.source
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    Rectangle {
        anchors.fill: parent
        visible: picture.status === Image.Error
        radius: width / 2
        color: root.element && root.element.chosen ? Theme.primary : Theme.surface
        border.color: Theme.primary
        border.width: Theme.dp(3)
        Text {
            anchors.centerIn: parent
            text: root.element ? root.element.accessibleName.replace("选项", "") : ""
            color: root.element && root.element.chosen ? Theme.textOnPrimary : Theme.primaryDark
            font.family: Theme.fontFamily
            font.bold: true
            font.pixelSize: Theme.dp(24)
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.press()
    }
}

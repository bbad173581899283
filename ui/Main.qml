import QtQuick
import QtQuick.Controls

// The application window: a phone-shaped window whose content is the screen on top of the stack.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 480 * shell.scaleFactor
    height: 800 * shell.scaleFactor
    visible: true
    title: "Tavoro"

    Label {
        objectName: "startCaption"
        anchors.centerIn: parent
        text: "Tavoro " + shell.version
        font.pixelSize: 24 * shell.scaleFactor
        Accessible.name: text
    }
}

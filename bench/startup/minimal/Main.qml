import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 480
    height: 800
    visible: true
    title: "Minimal"

    Page {
        anchors.fill: parent
        Column {
            anchors.centerIn: parent
            spacing: 16
            TextField { width: 320; placeholderText: "Name" }
            Button { text: "OK" }
        }
    }
}

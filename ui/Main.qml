import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Tavoro
import Tavoro.Core as Core

// The application window: a phone-shaped window whose content is the page of the screen on top of
// the stack. Only that page exists; the navigator creates and drops the controllers.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 480 * Core.Shell.scaleFactor
    height: 800 * Core.Shell.scaleFactor
    visible: true
    title: "Tavoro"
    color: Theme.background
    // The one font of the application: every control of every page inherits it from here (the UI
    // tests' window sets the same); only plain Text items name it themselves.
    font.family: Theme.fontFamily
    // The application's own colours for every control of the style (focus lines, cursors, busy
    // and progress indicators), set once here and inherited by every page.
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    // The content shrinks above the on-screen keyboard so that the input in use stays visible.
    readonly property real keyboardHeight: Core.SoftKeyboard.visible
        ? Core.SoftKeyboard.height / Screen.devicePixelRatio : 0

    Loader {
        id: screenLoader
        objectName: "screenLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: parent.height - window.keyboardHeight
        focus: true
        onLoaded: Core.Navigator.pageReady(Core.Navigator.currentView)
    }

    function showCurrent() {
        if (Core.Navigator.currentPage === "")
            screenLoader.source = ""
        else
            screenLoader.setSource(Core.Navigator.currentPage, { "controller": Core.Navigator.currentView })
    }

    Connections {
        target: Core.Navigator
        function onCurrentChanged() { window.showCurrent() }
    }
    Component.onCompleted: showCurrent()

    // The device keys: back (Escape, Alt+Left) and menu (F10, Menu).
    Shortcut {
        sequences: ["Esc", "Alt+Left", "Back"]
        context: Qt.ApplicationShortcut
        onActivated: Core.Navigator.backKey()
    }
    Shortcut {
        sequences: ["F10", "Menu"]
        context: Qt.ApplicationShortcut
        onActivated: Core.Navigator.menuKey()
    }

    Label {
        objectName: "startCaption"
        visible: Core.Navigator.currentPage === ""
        anchors.centerIn: parent
        text: "Tavoro " + Core.Shell.version
        font.pixelSize: Theme.dp(24)
        Accessible.name: text
    }
}

pragma Singleton
import QtQuick
import Tavoro.Core as Core

// The look of the whole application in one place. Sizes in the pages are design pixels (a phone of
// 480 × 800 at 240 dpi) multiplied by `scale`; write them as Theme.dp(n).
QtObject {
    // The device's density class divided by the design density, as the application says (1 in a
    // window without it); a test's window may set its own.
    property real scale: Core.Shell.scaleFactor

    function dp(designPixels) {
        return designPixels * scale
    }

    readonly property string fontFamily: "Noto Sans CJK SC"
    readonly property real fontSizeSmall: 14
    readonly property real fontSizeNormal: 16
    readonly property real fontSizeLarge: 20

    readonly property color primary: "#2e8b7a"
    readonly property color primaryDark: "#1f6b5d"
    readonly property color accent: "#f29d38"
    readonly property color background: "#f5f6f4"
    readonly property color surface: "#ffffff"
    readonly property color text: "#2b2f2e"
    readonly property color secondaryText: "#6b7371"
    readonly property color divider: "#dde2e0"
    readonly property color textOnPrimary: "#ffffff"

    // Opaque: a toast stays readable over any screen, and over an earlier toast at its place.
    readonly property color toastBackground: "#262a29"
    readonly property color toastText: "#ffffff"
    readonly property color toastEdge: "#8cffffff"
    readonly property color scrim: "#66000000"
    readonly property real cornerRadius: 8
    // The cache of a list or row, in design pixels: large enough that every card of it is made,
    // also those out of view, so that screen readers reach all of them (a list shows what the
    // server or the library gave, a few dozen cards at most).
    readonly property real wholeListBuffer: 20000

    // The named styles that screens give their labels. Each is a text colour, a background and a
    // weight; a page applies one with Theme.style("selected").color and so on.
    readonly property var styles: ({
        "selectedItem": { "color": "#ffffff", "background": "#2e8b7a", "bold": true },
        "unselectedItem": { "color": "#2b2f2e", "background": "#ffffff", "bold": false },
        "settledItem": { "color": "#1f6b5d", "background": "#e3f1ee", "bold": false },
        "settledselectedItem": { "color": "#ffffff", "background": "#1f6b5d", "bold": true },
        "selected": { "color": "#2e8b7a", "background": "transparent", "bold": true },
        "unselected": { "color": "#6b7371", "background": "transparent", "bold": false },
        "playing": { "color": "#f29d38", "background": "#33f29d38", "bold": true },
        "notplay": { "color": "#ffffff", "background": "transparent", "bold": false }
    })
    function style(name) {
        return styles[name] !== undefined ? styles[name] : styles["unselectedItem"]
    }
}

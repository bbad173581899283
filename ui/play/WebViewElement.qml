import QtQml
import QtQuick
import Tavoro.Core as Core

// An embedded web view (a WebViewElement). Its rectangle comes in device pixels, which are this
// scene's own units, so it is used as it stands. Off the screen it is hidden but keeps its page;
// released, the platform view is destroyed.
//
// Every web view has its own page guard and, through it, its own profile: the guard is asked about
// every load of the page and refuses what the period's content policy does not allow (files
// outside the plan folder, any file for a page from the server); GuardedWebView holds the two.
// It comes from a plugin loaded with the first web view (PluginWebView.qml), which is why the
// Loader names a file and not a type.
Item {
    id: root

    required property Core.WebViewElement element

    Loader {
        id: holder
        active: root.element !== null && !root.element.released
        x: root.element ? root.element.x : 0
        y: root.element ? root.element.y : 0
        width: root.element ? root.element.width : 0
        height: root.element ? root.element.height : 0
        visible: root.element ? root.element.onScreen : false
        source: "PluginWebView.qml"
    }

    Binding {
        target: holder.item
        property: "element"
        value: root.element
        when: holder.status === Loader.Ready
    }
}

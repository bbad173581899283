import QtQml
import QtQuick
import Tavoro
import Tavoro.Core as Core

// An embedded web view (a WebViewElement). Its rectangle comes in device pixels, which are this
// scene's own units, so it is used as it stands. Off the screen it is hidden but keeps its page;
// released, the platform view is destroyed.
//
// Every web view has its own page guard and, through it, its own profile: the guard is asked about
// every load of the page and refuses what the period's content policy does not allow (files
// outside the plan folder, any file for a page from the server); GuardedWebView holds the two.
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
        sourceComponent: GuardedWebView {}
        onLoaded: (item as GuardedWebView).element = root.element
    }
}

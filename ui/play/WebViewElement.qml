import QtQuick
import Tavoro
import QtWebView

// An embedded web view (a WebViewElement). Its rectangle comes in device pixels, which are this
// scene's own units, so it is used as it stands. Off the screen it is hidden but keeps its page;
// released, the platform view is destroyed.
Item {
    id: root

    property QtObject element
    property QtObject player

    Loader {
        id: holder
        active: root.element !== null && !root.element.released
        x: root.element ? root.element.x : 0
        y: root.element ? root.element.y : 0
        width: root.element ? root.element.width : 0
        height: root.element ? root.element.height : 0
        visible: root.element ? root.element.onScreen : false

        sourceComponent: WebView {
            id: web
            objectName: "webView"
            url: root.element ? root.element.url : ""
            Accessible.role: Accessible.WebDocument
            Accessible.name: title !== "" ? title : "网页"

            onLoadingChanged: function(request) {
                if (!root.element)
                    return
                if (request.status === WebView.LoadStartedStatus)
                    root.element.loadingChanged(1, request.url.toString())
                else if (request.status === WebView.LoadSucceededStatus)
                    root.element.loadingChanged(2, request.url.toString())
                else if (request.status === WebView.LoadFailedStatus)
                    root.element.loadingChanged(3, request.url.toString())
            }

            Connections {
                target: root.element
                function onLoadRequested() {
                    if (web.url.toString() === root.element.url)
                        web.reload()
                    else
                        web.url = root.element.url
                }
            }
        }
    }
}

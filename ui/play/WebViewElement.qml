import QtQml
import QtQuick
import Tavoro
import QtWebEngine
import Tavoro.Core as Core

// An embedded web view (a WebViewElement). Its rectangle comes in device pixels, which are this
// scene's own units, so it is used as it stands. Off the screen it is hidden but keeps its page;
// released, the platform view is destroyed.
//
// Every web view has its own page guard and, through it, its own profile: the guard is asked about
// every load of the page and refuses what the period's content policy does not allow (files
// outside the plan folder, any file for a page from the server).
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

        sourceComponent: Item {
            PlanPageGuard {
                id: guard
                element: root.element
            }

            WebEngineView {
                id: web
                objectName: "webView"
                anchors.fill: parent
                profile: guard.profile
                // A plan page may read files of its own folder (the guard keeps it there); a page
                // from the server reads none.
                settings.localContentCanAccessFileUrls: guard.fromPlanFolder
                settings.localContentCanAccessRemoteUrls: false
                settings.javascriptCanAccessClipboard: false
                settings.javascriptCanOpenWindows: false
                settings.pluginsEnabled: false
                url: root.element ? root.element.url : ""
                Accessible.role: Accessible.WebDocument
                Accessible.name: title !== "" ? title : "网页"

                onLoadingChanged: function(request) {
                    if (!root.element)
                        return
                    if (request.status === WebEngineView.LoadStartedStatus)
                        root.element.loadingChanged(1, request.url.toString())
                    else if (request.status === WebEngineView.LoadSucceededStatus)
                        root.element.loadingChanged(2, request.url.toString())
                    else if (request.status === WebEngineView.LoadFailedStatus)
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
}

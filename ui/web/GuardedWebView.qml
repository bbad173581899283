import QtQml
import QtQuick
import QtWebEngine
import Tavoro.Core as Core
import Tavoro.Web

// The platform web view of one WebViewElement with its page guard: WebViewElement (ui/play) makes
// it while the element is not released and destroys it when it is. The guard gives the view its
// own profile and refuses every load the period's content policy does not allow.
Item {
    id: view

    property Core.WebViewElement element

    PlanPageGuard {
        id: guard
        planFolder: view.element ? view.element.planFolder : ""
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
        url: view.element ? view.element.url : ""
        Accessible.role: Accessible.WebDocument
        Accessible.name: title !== "" ? title : "网页"

        onLoadingChanged: function(request) {
            if (!view.element)
                return
            if (request.status === WebEngineView.LoadStartedStatus)
                view.element.loadingChanged(1, request.url.toString())
            else if (request.status === WebEngineView.LoadSucceededStatus)
                view.element.loadingChanged(2, request.url.toString())
            else if (request.status === WebEngineView.LoadFailedStatus)
                view.element.loadingChanged(3, request.url.toString())
        }

        Connections {
            target: view.element
            function onLoadRequested() {
                if (String(web.url) === view.element.url)
                    web.reload()
                else
                    web.url = view.element.url
            }
        }
    }
}

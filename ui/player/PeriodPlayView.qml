import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tavoro
import Tavoro.Core as Core

// The lesson player (a PeriodPlayView, `controller`), back to front: the touch area
// `controllerArea` with the green strip at the top, the period's content `periodPlayGroup`, the
// player's own action bar `actionBar` (back image, `getNextPeriod`, the row `contentActionBar`), and
// the period list `periodList` with its rows `listP` at the right edge, in front of everything.
//
// The content area covers the whole screen. Taps and swipes on what takes no touches of its own
// (pictures, labels, video) reach the controller area below it; web views, alerts, editors and
// answer bars take their own.
Item {
    id: page
    objectName: "periodPlayView"

    required property Core.PeriodPlayView controller
    readonly property real barHeight: Theme.dp(controller ? controller.actionBarHeight : 60)
    // A move shorter than this (design pixels) is a tap.
    readonly property real swipeThreshold: 30

    // Periods compute their rectangles from the screen's size and scale.
    Binding { target: page.controller; property: "scaleFactor"; value: Theme.scale; when: page.controller !== null }
    Binding {
        target: page.controller; property: "screenWidth"; value: page.width / Theme.scale
        when: page.controller !== null && page.width > 0
    }
    Binding {
        target: page.controller; property: "screenHeight"; value: page.height / Theme.scale
        when: page.controller !== null && page.height > 0
    }
    Binding {
        target: page.controller; property: "fullScreen"
        value: page.Window.window ? page.Window.window.visibility === Window.FullScreen : false
        when: page.controller !== null
    }

    Rectangle {
        anchors.fill: parent
        color: "#20302d"
    }

    MouseArea {
        id: controllerArea
        objectName: "controllerArea"
        anchors.fill: parent
        visible: page.controller ? page.controller.controllerAreaVisible : false
        enabled: visible

        property point start

        Accessible.role: Accessible.Button
        Accessible.name: "显示操作栏"
        Accessible.description: "左右滑动切换课时"
        Accessible.focusable: true
        Accessible.onPressAction: if (visible) page.controller.controllerAreaTapHandler()

        onPressed: function(mouse) { start = Qt.point(mouse.x, mouse.y) }
        onReleased: function(mouse) {
            const dx = (mouse.x - start.x) / Theme.scale
            const dy = (mouse.y - start.y) / Theme.scale
            if (Math.max(Math.abs(dx), Math.abs(dy)) < page.swipeThreshold)
                page.controller.controllerAreaTapHandler()
            else if (Math.abs(dx) >= Math.abs(dy))
                page.controller.controllerAreaSwipeHandler(dx > 0 ? 1 : -1, 0)
            else
                page.controller.controllerAreaSwipeHandler(0, dy > 0 ? 1 : -1)
        }

        // The green area at the top, of which the periods' hints speak.
        Rectangle {
            objectName: "greenArea"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: page.barHeight
            color: Theme.primary
            opacity: 0.85
        }
    }

    PlayArea {
        id: periodPlayGroup
        objectName: "periodPlayGroup"
        anchors.fill: parent
        // An alert of the period covers the action bar too.
        z: modal ? 2 : 0
        elements: page.controller ? page.controller.periodPlayGroup : null
    }

    ActionBar {
        id: actionBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.barHeight
        visible: page.controller ? page.controller.actionBarVisible : false
        // The middle holds the period's own controls, not a title.
        titleVisible: false
        iconSize: 30
        navIcon: "assets/playBack.png"
        navAccessibleName: "返回"
        navObjectName: "backImg"
        onNavTapped: page.controller.backImgHandler()
        actionIcon: "assets/periodList.png"
        actionAccessibleName: "课程列表"
        actionObjectName: "getNextPeriod"
        onActionTapped: page.controller.getNextPeriodHandler()

        // Taps on the bar itself do not fall through to the content below (beneath its controls).
        MouseArea {
            anchors.fill: parent
            z: -1
        }

        PlayRow {
            id: contentActionBar
            objectName: "contentActionBar"
            anchors.left: actionBar.navControl.right
            anchors.right: actionBar.actionControl.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            clip: true
            elements: page.controller ? page.controller.contentActionBar : null
            }
    }

    Rectangle {
        id: periodList
        objectName: "periodList"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Theme.dp(200)
        // In front of everything the periods add.
        z: 100
        color: "#ee1f6b5d"
        visible: page.controller ? page.controller.periodListVisible : false

        MouseArea {
            anchors.fill: parent
        }

        Label {
            id: listTitle
            anchors.left: parent.left
            anchors.leftMargin: Theme.dp(12)
            anchors.top: parent.top
            height: Theme.dp(48)
            verticalAlignment: Text.AlignVCenter
            text: "课程列表"
            color: Theme.textOnPrimary
            font.pixelSize: Theme.dp(Theme.fontSizeLarge)
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        ListView {
            id: listP
            objectName: "listP"
            cacheBuffer: Theme.dp(Theme.wholeListBuffer)
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: listTitle.bottom
            anchors.bottom: parent.bottom
            clip: true
            spacing: Theme.dp(10)
            boundsBehavior: Flickable.StopAtBounds
            model: page.controller ? page.controller.listP : null
            delegate: PeriodListComponent {
                required element
                width: ListView.view.width
            }

            // The course sets the offset; what lies beyond the end of the list is never shown.
            function follow() {
                if (!page.controller)
                    return
                forceLayout()
                const wanted = Theme.dp(page.controller.listPScrollOffset)
                contentY = originY + Math.max(0, Math.min(wanted, contentHeight - height))
            }
            Connections {
                target: page.controller
                function onListPScrollOffsetChanged() { listP.follow() }
            }
            onCountChanged: follow()
            onMovementEnded: if (page.controller) page.controller.listPScrollOffset = (contentY - originY) / Theme.scale
            Binding {
                target: page.controller; property: "listPHeight"; value: listP.height / Theme.scale
                when: page.controller !== null && listP.height > 0
            }
        }
    }

    PopupLayer {
        view: page.controller
    }
}

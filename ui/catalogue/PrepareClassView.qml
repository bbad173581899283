import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavoro
import Tavoro.Core as Core

// The course detail screen (a PrepareClassView, `controller`): the cover with the package transfer
// under it, the plan's texts, the start control, the period cards, the introduction panel and the
// alert area of the download's network check.
Item {
    id: page
    objectName: "prepareClassView"

    required property Core.PrepareClassView controller

    // One caption and value of the plan's fields, half the width of the field grid it stands in.
    component PlanField: Row {
        id: field
        property string caption
        // The object name of the value, for tests and screen readers' tools.
        property string name
        property string value
        width: parent ? (parent.width - (parent as Grid).columnSpacing) / 2 : 0
        spacing: Theme.dp(6)
        Label {
            text: field.caption
            color: Theme.secondaryText
            font.pixelSize: Theme.dp(Theme.fontSizeSmall)
        }
        Label {
            objectName: field.name
            width: parent.width - x
            elide: Text.ElideRight
            text: field.value
            color: Theme.text
            font.pixelSize: Theme.dp(Theme.fontSizeSmall)
            Accessible.name: field.caption + " " + text
        }
    }
    readonly property string defaultCover: "assets/class1.jpg"

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ActionBar {
        id: actionBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 2
        title: "Tavoro"
        iconSize: 30
        navIcon: "assets/prepareBack.png"
        navAccessibleName: "返回"
        navObjectName: "backBtn"
        onNavTapped: page.controller.backHandler()
        // The download control is a pill with the state of the download as its caption.
        actionVisible: false

        TapButton {
            id: downloadCourseBtn
            objectName: "downloadCourseBtn"
            anchors.right: parent.right
            anchors.rightMargin: Theme.dp(8)
            anchors.verticalCenter: parent.verticalCenter
            height: Theme.dp(40)
            width: Math.max(Theme.dp(72), implicitWidth)
            padding: Theme.dp(12)
            text: page.controller ? page.controller.downloadCourseBtnText : ""
            color: Theme.textOnPrimary
            font.bold: true
            Accessible.description: page.controller && page.controller.downloading
                                    ? "正在下载 " + page.controller.downloadProgressText : ""
            onTapped: page.controller.downloadCourseBtnHandler()

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "transparent"
                border.color: Theme.textOnPrimary
                border.width: Math.max(1, Theme.dp(1.5))
                opacity: 0.8
            }
        }
    }

    Flickable {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: actionBar.bottom
        anchors.bottom: parent.bottom
        contentHeight: body.implicitHeight + Theme.dp(24)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            x: Theme.dp(16)
            y: Theme.dp(16)
            width: content.width - Theme.dp(32)
            spacing: Theme.dp(12)

            Item {
                width: parent.width
                height: Theme.dp(220)

                Rectangle {
                    anchors.fill: parent
                    radius: Theme.dp(Theme.cornerRadius * 1.5)
                    color: "#e3f1ee"
                }
                Image {
                    id: courseImg
                    objectName: "courseImg"
                    anchors.fill: parent
                    source: page.controller && page.controller.courseImg !== "" ? page.controller.courseImg
                                                                                 : page.defaultCover
                    asynchronous: true
                    cache: true
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: Theme.dp(896)
                    smooth: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "封面"
                    onStatusChanged: if (status === Image.Error && source != page.defaultCover) source = page.defaultCover
                }

                // The start control, over the cover.
                Item {
                    objectName: "startBtn"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: Theme.dp(12)
                    width: Theme.dp(72)
                    height: Theme.dp(72)
                    Accessible.role: Accessible.Button
                    Accessible.name: "开始学习"
                    Accessible.focusable: true
                    Accessible.onPressAction: page.controller.startHandler()
                    Image {
                        anchors.fill: parent
                        source: "assets/startClass.png"
                        sourceSize.width: width * 2
                        sourceSize.height: height * 2
                        smooth: true
                        scale: startArea.pressed ? 0.92 : 1
                    }
                    MouseArea {
                        id: startArea
                        anchors.fill: parent
                        onClicked: page.controller.startHandler()
                    }
                }
            }

            // The package transfer, while it runs: a bar under the cover and the bytes received.
            Column {
                objectName: "downloadProgress"
                width: parent.width
                spacing: Theme.dp(4)
                visible: page.controller ? page.controller.downloading : false

                ProgressBar {
                    objectName: "downloadProgressBar"
                    width: parent.width
                    Material.accent: Theme.primary
                    from: 0
                    to: 1
                    indeterminate: !page.controller || page.controller.downloadProgress < 0
                    value: page.controller && page.controller.downloadProgress >= 0 ? page.controller.downloadProgress : 0
                    Accessible.name: "下载进度"
                }
                Label {
                    objectName: "downloadProgressLabel"
                    text: page.controller ? "正在下载 " + page.controller.downloadProgressText : ""
                    color: Theme.secondaryText
                    font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                    Accessible.name: text
                }
            }

            Label {
                objectName: "courseText"
                width: parent.width
                text: page.controller ? page.controller.courseText : ""
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: Theme.dp(22)
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Row {
                spacing: Theme.dp(8)
                Label {
                    objectName: "courseDate"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.controller ? page.controller.courseDate : ""
                    color: Theme.secondaryText
                    font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                    Accessible.name: text
                }
                TapButton {
                    objectName: "introBtn"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "课程简介"
                    font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                    onTapped: page.controller.introHandler()
                }
            }

            Grid {
                id: fields
                width: parent.width
                columns: 2
                columnSpacing: Theme.dp(12)
                rowSpacing: Theme.dp(8)

                PlanField { caption: "类型"; name: "courseType"; value: page.controller ? page.controller.courseType : "" }
                PlanField { caption: "学段"; name: "courseChannel"; value: page.controller ? page.controller.courseChannel : "" }
                PlanField { caption: "学科"; name: "courseSubject"; value: page.controller ? page.controller.courseSubject : "" }
                PlanField { caption: "版本"; name: "courseTextbook"; value: page.controller ? page.controller.courseTextbook : "" }
                PlanField { caption: "册别"; name: "courseGrade"; value: page.controller ? page.controller.courseGrade : "" }
                PlanField { caption: "教师"; name: "courseTeacher"; value: page.controller ? page.controller.courseTeacher : "" }
            }

            Label {
                text: "课时"
                color: Theme.text
                font.pixelSize: Theme.dp(Theme.fontSizeLarge)
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            ListView {
                id: periodItemGroup
                objectName: "periodItemGroup"
                width: parent.width
                height: Theme.dp(176)
                orientation: ListView.Horizontal
                spacing: Theme.dp(10)
                clip: true
                cacheBuffer: Theme.dp(Theme.wholeListBuffer)
                model: page.controller ? page.controller.periodItemGroup : null
                delegate: PeriodItemComponent {
                    required element
                    onTapped: element.clickHandler()
                }
            }
        }
    }

    // The introduction panel: a tap on it, or on its close control, puts it away. It covers the
    // action bar too (z above it): its controls take no taps while the panel stands.
    Rectangle {
        anchors.fill: parent
        z: 3
        color: Theme.scrim
        visible: introPlace.visible
        MouseArea {
            anchors.fill: parent
            onClicked: page.controller.introHandler()
        }
    }
    Rectangle {
        id: introPlace
        objectName: "introPlace"
        z: 3
        anchors.centerIn: parent
        width: parent.width - Theme.dp(48)
        height: Math.min(parent.height - Theme.dp(120), introColumn.implicitHeight + Theme.dp(40))
        radius: Theme.dp(Theme.cornerRadius * 2)
        color: Theme.surface
        visible: page.controller ? page.controller.introPlaceVisible : false
        clip: true
        Accessible.role: Accessible.Button
        Accessible.name: "课程简介"
        Accessible.onPressAction: page.controller.introHandler()

        MouseArea {
            anchors.fill: parent
            onClicked: page.controller.introHandler()
        }
        Column {
            id: introColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.dp(20)
            spacing: Theme.dp(12)
            Label {
                text: "课程简介"
                color: Theme.text
                font.pixelSize: Theme.dp(Theme.fontSizeLarge)
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "courseIntroduction"
                width: parent.width
                text: page.controller ? page.controller.courseIntroduction : ""
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                Accessible.name: text
            }
        }
        TapButton {
            objectName: "introClose"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.dp(8)
            width: Theme.dp(44)
            height: Theme.dp(44)
            text: ""
            accessibleName: "关闭"
            onTapped: page.controller.introHandler()
            Image {
                anchors.centerIn: parent
                width: Theme.dp(24)
                height: Theme.dp(24)
                source: "assets/close.png"
                sourceSize.width: width * 2
                sourceSize.height: height * 2
            }
        }
    }

    // The alert area of the network check.
    Item {
        id: netAlert
        objectName: "netAlert"
        anchors.fill: parent
        z: 3
        visible: page.controller ? page.controller.netAlert.count > 0 : false

        Rectangle {
            anchors.fill: parent
            color: Theme.scrim
            MouseArea { anchors.fill: parent }
        }
        Repeater {
            model: page.controller ? page.controller.netAlert : null
            delegate: AlertComponent {
                required element
            }
        }
    }

    PopupLayer {
        view: page.controller
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavoro
import Tavoro.Core as Core

// The audio player control (a MediaPlayerComponent, `element`) over its whole area: a card in the
// middle with the position slider `proSlider` and the times `showPrograss` (group `prograss`), and
// below them `controllerGroup` with the play/pause button `playBtn`, the stop button `stopBtn` and
// the volume button `voiceBtn`, over which the volume slider `voiceSlider` opens. The platform's
// player plays beside it. The taps and slider moves go to the element's handlers; the pictures and
// values come from the element.
Item {
    id: root
    objectName: "mediaPlayerComponent"

    property Core.MediaPlayerComponent element
    readonly property Core.MediaPlayback playback: root.element ? root.element.mediaPlayer : null
    readonly property real buttonSize: Theme.dp(56)

    Material.accent: Theme.primary

    PlaybackBridge {
        id: bridge
        objectName: "mediaPlayback"
        playback: root.playback
    }

    Rectangle {
        id: mediaGroup
        objectName: "mediaGroup"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: Theme.dp(30)
        width: Math.min(parent.width - Theme.dp(32), Theme.dp(440))
        height: content.implicitHeight + Theme.dp(32)
        radius: Theme.dp(Theme.cornerRadius * 2)
        color: Theme.surface

        // The card takes its own taps; the rest of the area leaves them to the player.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.dp(16)
            spacing: Theme.dp(8)

            Item {
                id: prograss
                objectName: "prograss"
                width: parent.width
                height: Math.max(proSlider.implicitHeight, showPrograss.implicitHeight)

                Slider {
                    id: proSlider
                    objectName: "proSlider"
                    anchors.left: parent.left
                    anchors.right: showPrograss.left
                    anchors.rightMargin: Theme.dp(8)
                    anchors.verticalCenter: parent.verticalCenter
                    from: 0
                    to: Math.max(root.element ? root.element.duration : 0, 0)
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    Accessible.name: "播放进度"

                    // The element's position, except while the student holds the handle.
                    Binding on value {
                        value: root.element ? root.element.proSliderValue : 0
                        when: !proSlider.pressed
                        restoreMode: Binding.RestoreNone
                    }
                    // A drag seeks once, where it ends; keys, wheel and screen readers seek at once.
                    onPressedChanged: if (!pressed && root.element) root.element.proSlider_changeHandler(value)
                    onMoved: if (!pressed && root.element) root.element.proSlider_changeHandler(value)
                }

                Label {
                    id: showPrograss
                    objectName: "showPrograss"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.element ? root.element.currentTimes + " / " + root.element.durations : ""
                    color: Theme.secondaryText
                    font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Item {
                id: controllerGroup
                objectName: "controllerGroup"
                width: parent.width
                height: root.buttonSize

                Row {
                    spacing: Theme.dp(12)

                    TapButton {
                        id: playBtn
                        objectName: "playBtn"
                        width: root.buttonSize
                        height: root.buttonSize
                        padding: 0
                        text: ""
                        // Read from the picture, so that a screen reader hears what a person sees.
                        accessibleName: {
                            const picture = root.element ? root.element.playBtnSource : ""
                            if (picture.endsWith("pause.png"))
                                return "暂停"
                            if (picture.endsWith("stop.png"))
                                return "无法播放"
                            return "播放"
                        }
                        onTapped: if (root.element) root.element.play_clickHandler()
                        Image {
                            objectName: "playBtnImage"
                            anchors.fill: parent
                            source: root.element ? root.element.playBtnSource : ""
                            sourceSize.width: width * 2
                            sourceSize.height: height * 2
                            smooth: true
                        }
                    }

                    TapButton {
                        id: stopBtn
                        objectName: "stopBtn"
                        width: root.buttonSize
                        height: root.buttonSize
                        padding: 0
                        text: ""
                        accessibleName: "停止"
                        onTapped: if (root.element) root.element.stopBtn_clickHandler()
                        Image {
                            anchors.fill: parent
                            source: root.element ? root.element.stopBtnSource : ""
                            sourceSize.width: width * 2
                            sourceSize.height: height * 2
                            smooth: true
                        }
                    }
                }

                TapButton {
                    id: voiceBtn
                    objectName: "voiceBtn"
                    anchors.right: parent.right
                    width: root.buttonSize
                    height: root.buttonSize
                    padding: 0
                    text: ""
                    accessibleName: root.element && root.element.voiceSliderVisible ? "收起音量" : "音量"
                    onTapped: if (root.element) root.element.voiceBtn_clickHandler()
                    Image {
                        objectName: "voiceBtnImage"
                        anchors.fill: parent
                        source: root.element ? root.element.voiceBtnSource : ""
                        sourceSize.width: width * 2
                        sourceSize.height: height * 2
                        smooth: true
                    }
                }
            }
        }

        // Opens over the card, above the volume button.
        Rectangle {
            id: voicePanel
            anchors.right: parent.right
            anchors.rightMargin: Theme.dp(16)
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.dp(16) + root.buttonSize + Theme.dp(4)
            width: root.buttonSize
            height: Theme.dp(160)
            radius: Theme.dp(Theme.cornerRadius)
            color: Theme.surface
            border.color: Theme.divider
            border.width: Math.max(1, Theme.dp(1))
            visible: root.element ? root.element.voiceSliderVisible : false

            Slider {
                id: voiceSlider
                objectName: "voiceSlider"
                anchors.fill: parent
                anchors.margins: Theme.dp(4)
                orientation: Qt.Vertical
                from: 0
                to: 10
                stepSize: 1
                snapMode: Slider.SnapAlways
                enabled: voicePanel.visible
                Accessible.name: "音量"
                Binding on value {
                    value: root.element ? root.element.voiceSliderValue : 5
                    when: !voiceSlider.pressed
                    restoreMode: Binding.RestoreNone
                }
                onMoved: if (root.element) root.element.voiceSlider_changeHandler(value)
            }
        }
    }
}

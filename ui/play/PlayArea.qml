import QtQuick
import Qt.labs.qmlmodels
import Tavoro
import Tavoro.Core as Core

// Draws one area of the lesson player (an ElementList of play elements) with every element stacked
// over the whole area, later ones in front. Each element is drawn by the delegate its kind names
// below (kind "webView" by WebViewElement, "video" by VideoElement, and so on): a new kind of this
// area needs its file beside this one and its line here. A delegate gets its `element` and places
// itself in the area.
Item {
    id: area

    // The ElementList to draw.
    property Core.ElementList elements
    // An element of the area asks something (an alert stands): nothing outside it takes taps.
    readonly property bool modal: {
        for (let i = 0; i < slots.count; ++i) {
            const alert = slots.itemAt(i) as AlertElement
            if (alert && alert.modal)
                return true
        }
        return false
    }

    Repeater {
        id: slots
        model: area.elements

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "alert"
                AlertElement { anchors.fill: parent }
            }
            DelegateChoice {
                roleValue: "answerPlaceBg"
                AnswerPlaceBgElement { anchors.fill: parent }
            }
            DelegateChoice {
                roleValue: "answerQuestionType"
                AnswerQuestionTypeElement { anchors.fill: parent }
            }
            DelegateChoice {
                roleValue: "mediaPlayer"
                MediaPlayerElement { anchors.fill: parent }
            }
            DelegateChoice {
                roleValue: "noteEditor"
                NoteEditorElement { anchors.fill: parent }
            }
            DelegateChoice {
                roleValue: "picture"
                PictureElement { anchors.fill: parent }
            }
            DelegateChoice {
                roleValue: "video"
                VideoElement { anchors.fill: parent }
            }
            DelegateChoice {
                roleValue: "webView"
                WebViewElement { anchors.fill: parent }
            }
        }
    }
}

import QtQuick
import Tavoro
import Tavoro.Core as Core

// The offline deletion screen: the downloaded learning plans, each with a mark that a tap toggles.
// "删除" asks for a confirmation that names how many plans are marked; "返回" goes back.
OfflineLibraryPage {
    id: page
    objectName: "deleteDownloadCourseViewPage"

    required property Core.DeleteDownloadCourseView controller

    library: controller
    bar.navText: "返回"
    bar.actionText: "删除"
    bar.actionAccessibleName: "删除选中的导学案"
    listName: "选择要删除的离线课程"
    onBackTapped: page.controller.backBtnHandler()
    onDeleteTapped: page.controller.deleteBtnHandler()

    plan: DeleteClassesItemComponent {
        required element
        width: ListView.view.width
        onTapped: element.clickHandler()
    }

    // While the confirmation is asked, the screen beneath takes no taps.
    Rectangle {
        objectName: "confirmScrim"
        anchors.fill: parent
        color: Theme.scrim
        visible: page.controller ? page.controller.confirmPanelVisible : false
        MouseArea { anchors.fill: parent }
    }

    Item {
        objectName: "deleteAlert"
        anchors.fill: parent
        Repeater {
            model: page.controller ? page.controller.deleteAlert : null
            delegate: AlertComponent { required element }
        }
    }
}

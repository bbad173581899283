import QtQuick
import Tavoro
import Tavoro.Core as Core

// The offline list screen: the downloaded learning plans under the single "全部" tab. A tap on a
// plan opens its offline copy; the back picture leads to the course list, the delete picture to
// the deletion screen.
OfflineLibraryPage {
    id: page
    objectName: "downloadViewPage"

    required property Core.DownloadView controller

    library: controller
    bar.navIcon: "assets/offlineBack.png"
    bar.navAccessibleName: "返回课程列表"
    bar.actionIcon: "assets/offlineDelete.png"
    bar.actionAccessibleName: "删除离线课程"
    listName: "离线课程"
    onBackTapped: page.controller.backBtnHandler()
    onDeleteTapped: page.controller.deleteBtnHandler()

    plan: DownloadClassesItemComponent {
        required element
        width: ListView.view.width
        onTapped: element.clickHandler()
    }
}

// Prepares the folders of an accessibility run of the application, and reads back what the run
// left in the user record:
//   a11y_prepare --data-dir D --documents-dir E setup    a signed-in user in use, with one plan in
//                                                         the history and one in the offline library
//   a11y_prepare --data-dir D --documents-dir E history  prints the stored history IDs, one a line
//                                                         ("<no record>" when the store holds none)
#include "TestStores.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

bool write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

LocalStore* userStore()
{
    LocalStore* store = LocalStore::open(QStringLiteral("userData"));
    UserVO::registerTypeTags(store);
    return store;
}

int setup()
{
    auto* user = new UserVO;
    user->setUserID(QStringLiteral("stu042"));
    user->setUserName(QStringLiteral("stu042"));
    user->setUserImg(QStringLiteral("assets/noUserImg.jpg"));
    user->channel()->setChannelCode(QStringLiteral("C0001"));
    user->channel()->setChannelName(QStringLiteral("初中"));
    user->subject()->setSubjectID(QStringLiteral("10002"));
    user->subject()->setSubjectName(QStringLiteral("数学"));
    user->textBook()->setTextBookID(QStringLiteral("20038"));
    user->textBook()->setTextBookName(QStringLiteral("人教版"));
    user->grade()->setGradeCode(QStringLiteral("GO004"));
    user->grade()->setGradeName(QStringLiteral("七年级上"));
    auto* combination = new UserSubjectVO;
    combination->setChannelCode(QStringLiteral("C0001"));
    combination->setChannelName(QStringLiteral("初中"));
    combination->setSubjectID(QStringLiteral("10002"));
    combination->setSubjectName(QStringLiteral("数学"));
    combination->setTextBookID(QStringLiteral("20038"));
    combination->setTextBookName(QStringLiteral("人教版"));
    combination->setGradeCode(QStringLiteral("GO004"));
    combination->setGradeName(QStringLiteral("七年级上"));
    user->userSubjectArray()->append(combination);
    auto* earlier = new ClassItemVO;
    earlier->setId(QStringLiteral("LP0"));
    earlier->setTitle(QStringLiteral("以前的计划"));
    earlier->setImgSource(QStringLiteral("assets/class1.jpg"));
    earlier->setReleaseDate(QStringLiteral("3天前"));
    user->historyClass()->append(earlier);
    LocalStore* store = userStore();
    store->set(QStringLiteral("user"), user);
    if (!store->write())
        return 1;

    // The base data is on the device, so the course list opens without fetching it.
    QDir().mkpath(Platform::privateFolder() + QStringLiteral("/BaseData"));

    const QString plan = Platform::documentsFolder() + QStringLiteral("/.learnPlanDocs/LP1/");
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<learnPlan ID=\"LP1\" imgSource=\"\"><learnPlanName>离线的分数课</learnPlanName>"
                           "<releaseDate>2013-05-06 10:20:30.0</releaseDate><size>1.2M</size>"
                           "<segment name=\"S\"><activity name=\"A\">"
                           "<period ID=\"p1\" type=\"picture\" name=\"看图片\" links=\"/p1.jpg\"/>"
                           "</activity></segment></learnPlan>";
    return write(plan + QStringLiteral("LP1.xml"), xml) ? 0 : 1;
}

int history()
{
    QTextStream out(stdout);
    auto* user = userStore()->readAs<UserVO>(QStringLiteral("user"));
    if (!user) {
        out << "<no record>\n";
        return 0;
    }
    for (const ClassItemVO* item : user->historyClass()->itemsAs<ClassItemVO>())
        out << item->id() << '\n';
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Settings s = Settings::load(args);
    Platform::setSettings(s);
    const QString command = args.last();
    int rc = 2;
    if (command == QLatin1String("setup"))
        rc = setup();
    else if (command == QLatin1String("history"))
        rc = history();
    TestStores::resetAll();
    return rc;
}

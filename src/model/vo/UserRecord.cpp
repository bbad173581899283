/*
 * Opens the shared store, registers the type tags on it, and reads or writes the single user
 * record through it.
 */
#include "model/vo/UserRecord.h"

#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"

namespace UserRecord {

LocalStore* store()
{
    LocalStore* store = LocalStore::open(StoreName);
    if (store)
        UserVO::registerTypeTags(store);
    return store;
}

UserVO* read()
{
    LocalStore* s = store();
    return s ? s->readAs<UserVO>(Key) : nullptr;
}

void save(UserVO* user)
{
    if (LocalStore* s = store())
        s->set(Key, user);
}

UploadAnswerContent uploadRecord(const QString& periodId)
{
    UploadAnswerContent record;
    if (const UserVO* user = read()) {
        // The test is for null, not for empty: a userID set to "" is still sent, as "".
        if (!user->userID().isNull())
            record.setUserName(user->userID());
        if (ClassItemVO* plan = user->currentClass(); plan && !plan->id().isNull())
            record.setLearnPlanId(plan->id());
    }
    // Set even when no user record could be read.
    record.setResourceID(periodId);
    return record;
}

} // namespace UserRecord

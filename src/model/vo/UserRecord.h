#pragma once

#include "model/vo/UploadAnswerContent.h"

#include <QString>

class LocalStore;
class UserVO;

// The stored user record: one UserVO, kept by the store "userData" under the key "user" and shared
// by every screen. The screens and periods reach it here, so that the store's name, the key and the
// record's type tags are written in one place.
namespace UserRecord {

inline const QString StoreName = QStringLiteral("userData");
inline const QString Key = QStringLiteral("user");

// The store that keeps the record, with the record's type tags registered (registering them again
// changes nothing), so that a read never meets a tag it does not know.
LocalStore* store();
// The stored record, or nullptr when there is none.
UserVO* read();
// Makes `user` the stored record (the store takes it; setting the record already there changes
// nothing, nullptr removes the record).
void save(UserVO* user);

// What every upload (answer, mark, note, question) fills alike: `userName` from the record's
// `userID`, `learnPlanId` from the plan at the front of its history (the plan opened last) and
// `resourceID` from `periodId`. What the record lacks stays unset, so the server sees null rather
// than a made-up value; the other fields are the uploading period's.
UploadAnswerContent uploadRecord(const QString& periodId);

} // namespace UserRecord

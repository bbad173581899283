/*
 * Keeps QObject records under string keys in memory and mirrors them to one JSON file through Qt's
 * property system. Reading, setting, removing, writing and clearing first pass ensureLoaded(),
 * which decodes the file once and connects to the change signals of the records found. Those
 * signals end in fieldChanged() or shapeChanged(), which set m_dirty and queue one flush(); that
 * reconnects the watches if the object graph changed and has writeNow() encode every entry and
 * replace the file. Encoder, Decoder and watch() take their fields from fieldsOf(), so what is
 * saved, restored and watched stays the same set.
 */
#include "platform/LocalStore.h"

#include "base/ObservableList.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSaveFile>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// load() accepts this number alone, so raising it sends existing files to keepAside() and starts
// the store empty.
constexpr int kFormat = 1;
const QLatin1String kTypeKey("$type");

// The QPointer turns null when a store is deleted, so open() can tell a live store from one that
// has gone and create a new one.
QHash<QString, QPointer<LocalStore>>& registry()
{
    static QHash<QString, QPointer<LocalStore>> stores;
    return stores;
}

// The fields of a record: what it declares below QObject and can both read back and restore.
const QList<QMetaProperty>& fieldsOf(const QMetaObject* meta)
{
    static QHash<const QMetaObject*, QList<QMetaProperty>> known;
    const auto found = known.constFind(meta);
    if (found != known.constEnd())
        return *found;
    QList<QMetaProperty> fields;
    // Property indexes run from the base class to the derived one, so starting at QObject's own
    // count leaves out objectName.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty field = meta->property(i);
        if (field.isReadable() && field.isWritable() && field.isStored())
            fields.append(field);
    }
    return *known.insert(meta, fields);
}

// Separates fields that hold a record or a list from plain values; encoding, decoding and watching
// all branch on it.
bool holdsObject(const QMetaProperty& field)
{
    return field.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

QObject* objectIn(const QObject& record, const QMetaProperty& field)
{
    return field.read(&record).value<QObject*>();
}

bool setObjectIn(QObject& record, const QMetaProperty& field, QObject* value)
{
    // A variant of the field's own pointer type, so that the write needs no conversion.
    return field.write(&record, QVariant(field.metaType(), &value));
}

// Turns a record and what it holds into JSON. A false from any depth is passed up to writeNow(),
// which then stops before it opens the file, so a half-filled object is not written.
class Encoder
{
public:
    explicit Encoder(const LocalStore& store) : m_store(store) {}

    bool record(const QObject& record, QJsonObject& out) const
    {
        // The lookup is by exact class: a subclass of a registered type has no tag until it is
        // registered itself. A record without a tag could not be rebuilt by the Decoder, so it
        // fails the whole encoding.
        const QString tag = m_store.typeTagOf(record.metaObject());
        if (tag.isEmpty())
            return false;
        out.insert(kTypeKey, tag);
        for (const QMetaProperty& field : fieldsOf(record.metaObject())) {
            QJsonValue value;
            if (!this->field(record, field, value))
                return false;
            out.insert(QLatin1String(field.name()), value);
        }
        return true;
    }

private:
    bool field(const QObject& record, const QMetaProperty& field, QJsonValue& out) const
    {
        if (holdsObject(field)) {
            QObject* held = objectIn(record, field);
            if (!held) {
                out = QJsonValue::Null;
            } else if (const auto* list = qobject_cast<const ObservableList*>(held)) {
                // A list becomes a bare array of its elements. Its element type is not stored; the
                // Decoder takes it from the list that a new record already holds.
                QJsonArray elements;
                for (const QObject* element : list->elements()) {
                    QJsonObject encoded;
                    if (!this->record(*element, encoded))
                        return false;
                    elements.append(encoded);
                }
                out = elements;
            } else {
                QJsonObject encoded;
                if (!this->record(*held, encoded))
                    return false;
                out = encoded;
            }
            return true;
        }
        const QVariant value = field.read(&record);
        if (field.metaType() == QMetaType::fromType<QString>()) {
            const QString text = value.toString();
            out = text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
        } else {
            out = QJsonValue::fromVariant(value);
        }
        return true;
    }

    const LocalStore& m_store;
};

// Builds records from their JSON form; any part that does not fit makes the whole read fail.
class Decoder
{
public:
    explicit Decoder(const QHash<QString, const QMetaObject*>& types) : m_types(types) {}

    // A new record without parent, or nullptr. `expected`: the type it must be (nullptr: any).
    QObject* record(const QJsonValue& json, const QMetaObject* expected) const
    {
        if (!json.isObject())
            return nullptr;
        const QJsonObject object = json.toObject();
        // A missing or non-text tag reads as an empty string, and registerTypeTag() refuses empty
        // tags, so such a record finds no type and is rejected. A subclass of the expected type is
        // accepted.
        const QMetaObject* type = m_types.value(object.value(kTypeKey).toString());
        if (!type || (expected && !type->inherits(expected)))
            return nullptr;
        // The unique_ptr deletes the unfinished record when a later field does not fit.
        // newInstance() gives nullptr if no invokable constructor can be called without arguments.
        std::unique_ptr<QObject> record(type->newInstance());
        if (!record)
            return nullptr;
        // The loop follows the fields of the type, not the keys of the file: a key without a
        // matching field is ignored and is gone after the next write.
        for (const QMetaProperty& field : fieldsOf(type)) {
            const auto value = object.constFind(QLatin1String(field.name()));
            // A field that the file does not know yet keeps the value of a new record.
            if (value != object.constEnd() && !this->field(*record, field, *value))
                return nullptr;
        }
        return record.release();
    }

private:
    bool field(QObject& record, const QMetaProperty& field, const QJsonValue& json) const
    {
        if (holdsObject(field)) {
            if (json.isNull())
                return setObjectIn(record, field, nullptr);
            const QMetaObject* declared = field.metaType().metaObject();
            if (declared && declared->inherits(&ObservableList::staticMetaObject)) {
                if (!json.isArray())
                    return false;
                // The new list gets the element type of the one the record's constructor made; if
                // there is none, it gets nullptr.
                const auto* current = qobject_cast<ObservableList*>(objectIn(record, field));
                auto list = std::make_unique<ObservableList>(current ? current->elementType() : nullptr);
                for (const QJsonValue element : json.toArray()) {
                    QObject* decoded = this->record(element, list->elementType());
                    if (!decoded)
                        return false;
                    list->append(decoded);
                }
                return setObjectIn(record, field, list.release());
            }
            // The pointer is released only after the property write succeeded, so a failed write
            // still deletes the decoded object.
            std::unique_ptr<QObject> held(this->record(json, declared));
            if (!held || !setObjectIn(record, field, held.get()))
                return false;
            // The record owns it now.
            static_cast<void>(held.release());
            return true;
        }
        if (field.metaType() == QMetaType::fromType<QString>()) {
            if (json.isNull())
                return field.write(&record, QString());
            return json.isString() && field.write(&record, json.toString());
        }
        if (json.isArray() || json.isObject() || json.isUndefined())
            return false;
        // JSON null gives the default value of the field's type, 0 for an int. Other values must
        // convert: in an int field the text "12" becomes 12, while "abc" makes the whole read
        // fail.
        QVariant value = json.isNull() ? QVariant(field.metaType()) : json.toVariant();
        return value.convert(field.metaType()) && field.write(&record, value);
    }

    const QHash<QString, const QMetaObject*>& m_types;
};

// notifySignal() yields a QMetaMethod, and connecting it takes a QMetaMethod as the receiver too.
// The signature must match a declared slot exactly, otherwise the index is -1 and the method
// invalid.
QMetaMethod slotOf(const char* signature)
{
    return LocalStore::staticMetaObject.method(LocalStore::staticMetaObject.indexOfSlot(signature));
}

} // namespace

LocalStore* LocalStore::open(const QString& name)
{
    // Keeps the store file directly inside the private folder: "a/b" fails because its file name
    // part is "b", and ".." fails on its leading dot.
    if (name.isEmpty() || name.startsWith(u'.') || QFileInfo(name).fileName() != name)
        return nullptr;
    QHash<QString, QPointer<LocalStore>>& stores = registry();
    if (LocalStore* store = stores.value(name))
        return store;
    auto* store = new LocalStore(name, QCoreApplication::instance());
    stores.insert(name, store);
    return store;
}

// The path is worked out once, here; settings installed later do not move a store that is already
// open.
LocalStore::LocalStore(const QString& name, QObject* parent)
    : QObject(parent), m_name(name),
      m_path(QDir(Platform::privateFolder()).filePath(name + QStringLiteral(".store.json")))
{
    // A flush queued shortly before the event loop ends may not be delivered, so pending changes
    // are also written when the application is about to quit.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LocalStore::flush);
}

// The last write has to happen in this body, while the records still exist: they are children of
// the store and are deleted later, by the QObject destructor. m_dirty is set only after loading,
// so closing a store that was not used leaves its file alone.
LocalStore::~LocalStore()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
    if (m_dirty)
        writeNow();
    // The QPointer still holds this store here, since it is cleared by the QObject destructor. The
    // comparison leaves an entry alone that belongs to another store.
    QHash<QString, QPointer<LocalStore>>& stores = registry();
    if (stores.value(m_name) == this)
        stores.remove(m_name);
}

bool LocalStore::registerTypeTag(const QString& tag, const QMetaObject* type)
{
    // This only checks that some invokable constructor exists; whether it can be called without
    // arguments shows when the Decoder creates a record.
    if (tag.isEmpty() || !type || type->constructorCount() == 0)
        return false;
    // Reading uses m_types and writing uses m_tags. Registering "a" and then "b" for one type lets
    // both tags be read, while new files carry "b".
    m_types.insert(tag, type);
    m_tags.insert(type, tag);
    return true;
}

QString LocalStore::typeTagOf(const QMetaObject* type) const
{
    return m_tags.value(type);
}

QObject* LocalStore::read(const QString& key)
{
    ensureLoaded();
    return m_entries.value(key).data();
}

void LocalStore::set(const QString& key, QObject* record)
{
    if (!record) {
        remove(key);
        return;
    }
    ensureLoaded();
    const auto it = m_entries.constFind(key);
    // Stopping here matters: going on would schedule the deletion of the very record that is being
    // set.
    if (it != m_entries.constEnd() && it->data() == record)
        return;
    if (it != m_entries.constEnd())
        drop(it->data());
    record->setParent(this);
    m_entries.insert(key, record);
    // Done before the event loop deletes the replaced record, so that its destroyed signal no
    // longer reaches the store.
    rewatch();
    m_dirty = true;
    scheduleFlush();
}

void LocalStore::remove(const QString& key)
{
    ensureLoaded();
    if (!m_entries.contains(key))
        return;
    drop(m_entries.take(key).data());
    rewatch();
    m_dirty = true;
    scheduleFlush();
}

// Writes even if nothing is marked as changed. A flush that is already queued stays queued and
// finds nothing to do unless something changes in between.
bool LocalStore::write()
{
    ensureLoaded();
    if (m_shapeChanged)
        rewatch();
    return writeNow();
}

void LocalStore::clear()
{
    ensureLoaded();
    // The entries are emptied first, so the rewatch() below only disconnects and finds nothing to
    // watch.
    const QMap<QString, QPointer<QObject>> records = std::exchange(m_entries, {});
    for (const QPointer<QObject>& record : records)
        drop(record.data());
    rewatch();
    // A file that would not go is removed by the next write.
    m_dirty = QFile::exists(m_path) && !QFile::remove(m_path);
}

void LocalStore::fieldChanged()
{
    m_dirty = true;
    scheduleFlush();
}

// Only notes that the watches are out of date; the next flush() or write() rebuilds them once,
// however many rows changed. An object added meanwhile loses nothing, because the write encodes
// its state at that moment.
void LocalStore::shapeChanged()
{
    m_shapeChanged = true;
    m_dirty = true;
    scheduleFlush();
}

void LocalStore::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before loading, so that an unreadable file is tried once and not on every access. The
    // watches come after load(), so decoding does not mark the store as changed.
    m_loaded = true;
    load();
    rewatch();
}

void LocalStore::removeLeftovers()
{
    // A write goes through a temporary file beside the store file, named by QSaveFile: the file
    // name, a dot and six letters or digits. A kill between its creation and the rename leaves it.
    const QFileInfo store(m_path);
    static const QRegularExpression temporary(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QDir folder = store.dir();
    for (const QString& name : folder.entryList({store.fileName() + QStringLiteral(".*")},
                                                QDir::Files | QDir::Hidden | QDir::System)) {
        // Only the part after the store file's name is matched: ".Ab12Cd" is removed, while a file
        // kept aside as ".unreadable-..." does not match and stays.
        if (temporary.match(QStringView(name).mid(store.fileName().size())).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

// Loads all entries or none. Records are collected without a parent first and move into m_entries
// only when every one was decoded.
void LocalStore::load()
{
    removeLeftovers();
    QFile file(m_path);
    if (!file.exists())
        return;
    bool readable = file.open(QIODevice::ReadOnly);
    QJsonObject entries;
    if (readable) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        const QJsonObject root = document.object();
        entries = root.value(QLatin1String("entries")).toObject();
        // A missing or non-integer format reads as -1, which cannot equal kFormat.
        readable = error.error == QJsonParseError::NoError && document.isObject() &&
                   root.value(QLatin1String("format")).toInt(-1) == kFormat &&
                   root.value(QLatin1String("entries")).isObject();
    }
    QMap<QString, QObject*> decoded;
    const Decoder decoder(m_types);
    for (auto it = entries.constBegin(); readable && it != entries.constEnd(); ++it) {
        QObject* record = decoder.record(it.value(), nullptr);
        readable = record != nullptr;
        if (record)
            decoded.insert(it.key(), record);
    }
    // A file that exists but could not be opened ends here too. The records decoded so far are
    // known to nobody else, so they are deleted at once.
    if (!readable) {
        qDeleteAll(decoded);
        keepAside();
        return;
    }
    for (auto it = decoded.constBegin(); it != decoded.constEnd(); ++it) {
        it.value()->setParent(this);
        m_entries.insert(it.key(), it.value());
    }
}

void LocalStore::keepAside()
{
    const QString stem = m_path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = stem;
    // Two files set aside within the same second get different names: the second one ends in "-2",
    // the next in "-3".
    for (int n = 2; QFile::exists(aside); ++n)
        aside = stem + u'-' + QString::number(n);
    // If the rename fails, the original is removed only after a complete copy was made.
    if (!QFile::rename(m_path, aside) && QFile::copy(m_path, aside))
        QFile::remove(m_path);
}

// A record that was given another parent belongs to that parent and is left alone. Deletion is
// deferred because callers may still be using the pointer in this turn.
void LocalStore::drop(QObject* record)
{
    if (record && record->parent() == this)
        record->deleteLater();
}

// Drops all connections and builds them anew from the current entries. The shared set connects an
// object once even if several records lead to it; otherwise one change would call the slot several
// times.
void LocalStore::rewatch()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
    m_shapeChanged = false;
    QSet<QObject*> seen;
    for (const QPointer<QObject>& record : std::as_const(m_entries))
        watch(record.data(), seen);
}

// Walks from a record through its object fields and list elements. The set also ends the walk when
// objects refer back to each other.
void LocalStore::watch(QObject* record, QSet<QObject*>& seen)
{
    if (!record || seen.contains(record))
        return;
    seen.insert(record);
    static const QMetaMethod onField = slotOf("fieldChanged()");
    static const QMetaMethod onShape = slotOf("shapeChanged()");
    // A record deleted behind the store's back has left it; the next write shows that.
    m_watches << connect(record, &QObject::destroyed, this, &LocalStore::shapeChanged);
    for (const QMetaProperty& field : fieldsOf(record->metaObject())) {
        const bool object = holdsObject(field);
        // Another object in a field changes what is watched.
        if (field.hasNotifySignal())
            m_watches << connect(record, field.notifySignal(), this, object ? onShape : onField);
        if (!object)
            continue;
        QObject* held = objectIn(*record, field);
        auto* list = qobject_cast<ObservableList*>(held);
        if (!list) {
            watch(held, seen);
            continue;
        }
        if (seen.contains(list))
            continue;
        seen.insert(list);
        m_watches << connect(list, &QObject::destroyed, this, &LocalStore::shapeChanged);
        m_watches << connect(list, &QAbstractItemModel::rowsInserted, this, &LocalStore::shapeChanged);
        m_watches << connect(list, &QAbstractItemModel::rowsRemoved, this, &LocalStore::shapeChanged);
        m_watches << connect(list, &QAbstractItemModel::rowsMoved, this, &LocalStore::shapeChanged);
        m_watches << connect(list, &QAbstractItemModel::modelReset, this, &LocalStore::shapeChanged);
        m_watches << connect(list, &QAbstractItemModel::layoutChanged, this, &LocalStore::shapeChanged);
        // Changed data only needs a write, whereas the signals above can change which objects must
        // be watched.
        m_watches << connect(list, &QAbstractItemModel::dataChanged, this, &LocalStore::fieldChanged);
        for (QObject* element : list->elements())
            watch(element, seen);
    }
}

void LocalStore::scheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    // Queued: every change of this turn goes into one write, made before the next turn's work.
    QMetaObject::invokeMethod(this, &LocalStore::flush, Qt::QueuedConnection);
}

void LocalStore::flush()
{
    // Cleared first, so that a change made while flushing can queue the next flush.
    m_flushScheduled = false;
    if (m_shapeChanged)
        rewatch();
    if (m_dirty)
        writeNow();
}

// m_dirty stays set on every failing path, so a later flush tries again.
bool LocalStore::writeNow()
{
    // Records deleted elsewhere leave null pointers behind; they must go before encoding, which
    // dereferences each entry.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->isNull() ? m_entries.erase(it) : std::next(it);
    // An empty store is represented by having no file at all.
    if (m_entries.isEmpty()) {
        if (QFile::exists(m_path) && !QFile::remove(m_path))
            return false;
        m_dirty = false;
        return true;
    }
    QJsonObject entries;
    const Encoder encoder(*this);
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        QJsonObject record;
        if (!encoder.record(*it.value(), record))
            return false;
        entries.insert(it.key(), record);
    }
    const QJsonObject root{{QLatin1String("format"), kFormat}, {QLatin1String("entries"), entries}};
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // The new content replaces the file in one rename; until then the previous file stands. The
    // content reaches the disk before the rename, and the rename before we go on (QSaveFile does
    // neither on Linux), so that a power cut too leaves the previous or the new record.
    QSaveFile file(m_path);
    // flush() hands Qt's buffered bytes to the kernel first; fsync() alone would not cover them.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    syncFolder(QFileInfo(m_path).absolutePath());
    m_dirty = false;
    return true;
}

void LocalStore::syncFolder(const QString& folder)
{
    // A rename changes the folder's own entries, so the folder needs its own fsync() after the
    // file's.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Nothing to do when it fails: the new file is in place, only not yet certain to stay there.
    static_cast<void>(::fsync(fd));
    ::close(fd);
}

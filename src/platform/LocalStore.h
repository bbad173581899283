#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

// The local persistent object store by name: typed records under keys, kept in one JSON file in the
// private folder ("<name>.store.json"). Every opener of a name gets the same store object within a
// run, and through it the same in-memory records.
//
// Records are QObjects whose fields are their stored, writable properties (declared below QObject);
// they are written generically, so a new field needs no code here. A field holds a text (null stays
// null, "" stays ""), another scalar, a record, or an ObservableList of records. Each record carries
// its type tag; the tags must be registered before the first read of a run.
//
// Phones end applications without notice, so the store watches the records it holds (every field's
// notify signal, the records they hold, the lists and their elements, including elements added
// later) and writes once per event-loop turn in which something changed, and again on close. Writes
// replace the file atomically and reach the disk before the call returns: a kill or a power cut
// leaves the previous or the new content, never a mix. A temporary file that a killed write left
// beside the store file is removed when the store is first read in the next run. A write that
// fails keeps the previous file and is tried again on the next change.
//
// A file that cannot be read (not JSON, another shape, an unknown type tag) counts as an empty store;
// it is kept aside as "<file>.unreadable-<time>" rather than overwritten unseen.
class LocalStore : public QObject
{
    Q_OBJECT
public:
    // The store of that name, created on first use (nullptr for a name that is not a plain file name).
    // The application object owns it; deleting it ends it as a close would (pending changes are
    // written), and the next open of the name reads the file anew.
    static LocalStore* open(const QString& name);

    ~LocalStore() override;

    const QString& name() const { return m_name; }
    const QString& filePath() const { return m_path; }

    // `type` must have a Q_INVOKABLE constructor that takes no argument (or only defaults).
    bool registerTypeTag(const QString& tag, const QMetaObject* type);
    QString typeTagOf(const QMetaObject* type) const;

    // The record under `key`, or nullptr.
    QObject* read(const QString& key);
    template <typename T> T* readAs(const QString& key) { return qobject_cast<T*>(read(key)); }
    // The store takes the record (it becomes its parent); one it held before under the key is
    // deleted later. Setting the record that is already there changes nothing.
    void set(const QString& key, QObject* record);
    void remove(const QString& key);
    // Writes the content now; false when it could not (the previous file is then untouched).
    bool write();
    // Removes every record, deleting them later, and the file.
    void clear();

private slots:
    void fieldChanged();
    void shapeChanged();

private:
    LocalStore(const QString& name, QObject* parent);

    void ensureLoaded();
    void load();
    void removeLeftovers();
    static void syncFolder(const QString& folder);
    void keepAside();
    void drop(QObject* record);
    void rewatch();
    void watch(QObject* record, QSet<QObject*>& seen);
    void scheduleFlush();
    void flush();
    bool writeNow();

    QString m_name;
    QString m_path;
    QHash<QString, const QMetaObject*> m_types;
    QHash<const QMetaObject*, QString> m_tags;
    QMap<QString, QPointer<QObject>> m_entries;
    QList<QMetaObject::Connection> m_watches;
    bool m_loaded = false;
    bool m_dirty = false;
    bool m_shapeChanged = false;
    bool m_flushScheduled = false;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class ObservableList;

// The inputs of the benchmarks, made like real content: plan documents with every kind of period,
// Chinese names and the attributes the server writes, course list answers as the server escapes
// them, and an offline library of plan folders.
namespace BenchData {

// A learning plan document with `periods` periods in segments of activities.
QString planDocument(const QString& id, int periods);
// The JSON text of a course list answer with `entries` plans, before escaping.
QString courseListJson(int entries);
// The answer as the server sends it: the JSON text escaped and wrapped in one character at each end.
QString courseListAnswer(const QString& json);
// An offline library of `plans` plan folders (each a document of `periodsPerPlan` periods, its cover
// and some resources) in `documentsFolder`; returns the paths of the documents.
QStringList makeLibrary(const QString& documentsFolder, int plans, int periodsPerPlan);

// "COUNT:DIGEST" of a list of ClassItemVO (id, title, releaseDate, size, imgSource), as
// bench/library_scan_reference.py writes it for its entries.
QString entriesDigest(const ObservableList* list);

} // namespace BenchData

#pragma once

#include <QString>
#include <QStringList>

class StagedExtraction;

// The plan extractions running in this process: which plan each one places and where it stages
// it. The download handler enters every job it starts; the offline library asks, so that a plan
// being extracted counts as present and its staging folder is left alone by the scan.
namespace PlanExtractions {

// `job` places plan `planId`; it is forgotten when it ends or is deleted.
void add(const QString& planId, StagedExtraction* job);
void forget(const StagedExtraction* job);

// A package of this plan is being extracted in this process.
bool isExtracting(const QString& planId);
// The staging folders of the extractions running now.
QStringList activeStagingFolders();

} // namespace PlanExtractions

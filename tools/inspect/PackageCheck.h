#pragma once

#include "Commands.h"

namespace Commands {

// A learning plan package for the plan `id`: what the extraction writes and skips (the
// application's own extractor, into a temporary folder), and the problems a teacher should fix:
// no "{ID}.xml", a document that cannot be read or names another plan, resources that the
// document names but the package lacks, missing question pages, periods of a kind the
// application does not know, skipped entries.
Outcome package(const QByteArray& zip, const QString& id);

} // namespace Commands

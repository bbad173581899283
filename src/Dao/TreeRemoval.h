#pragma once

#include <QString>

// Removes a file or a folder with everything below it, at any depth and without following links.
//
// The folders are walked through descriptors (openat, unlinkat), one level at a time, so that a
// tree nested far beyond PATH_MAX (a plan folder from a hostile package, say) can be removed as
// well as any other: no path longer than the one given is ever formed. Only one folder is held
// open at a time, however deep the tree. A link anywhere in it is removed as a link; what it points
// to is never touched. The way back up goes through "..", checked against the folder that was left,
// so a folder moved away meanwhile ends the removal instead of leading it elsewhere.
class TreeRemoval
{
public:
    // True when nothing is left at `path` (nothing there counts as removed). The last part of
    // `path` may be a link: it is removed, not followed. On a failure (no permission, a folder
    // moved during the removal) the rest is left as it is.
    static bool remove(const QString& path);
};

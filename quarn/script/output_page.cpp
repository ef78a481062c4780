#include "quarn/script/output_page.h"

#include <unistd.h>

#include <cerrno>

#include "quarn/script/change_lists.h"
#include "quarn/script/file_replacement.h"
#include "quarn/script/output_change.h"
#include "quarn/script/output_root.h"
#include "quarn/script/output_tracker.h"
#include "shared/output_buffer.h"

void CompactPage(COutputBuffer& page, int flags) {
    if (flags & kPageFormatNone) return;
    if (flags & kPageFormatCr) {
        page.CompactLinesKeepTabs();
    } else {
        page.CompactLines();
    }
}

bool CanEnterDirectory(const std::string& dir) {
    // "<dir>/." resolves only through a directory, and X_OK asks for entering it: the test of
    // changing into it, in one call.
    return ::access((dir + "/.").c_str(), X_OK) == 0;
}

PageStore StorePage(COutputRoot& outputRoot, const std::string& root, const std::string& normalName,
                    std::string_view page, CChangeLists& changes,
                    std::vector<std::string>& changedFiles, std::string& message) {
    // A page that cannot be written is named with the reason, unless the root itself is unusable.
    const auto notWritten = [&](int cause) {
        if (!CanEnterDirectory(root)) return PageStore::kRootUnusable;
        message = COutputTracker::FileFault(root + "/" + normalName, "written", cause, 81);
        return PageStore::kNotWritten;
    };
    OutputPlace place;
    switch (outputRoot.Place(root, normalName, place)) {
        case PlaceResult::kPlaced:
            break;
        case PlaceResult::kOutside:
            return PageStore::kOutside;
        case PlaceResult::kNoDirectory:
            return notWritten(ENOENT);
    }
    if (OutputUnchanged(place.dir, place.name, page)) return PageStore::kStored;
    CChangeRecord change(changes, COutputTracker::kFilesChanged, normalName);
    if (!change.Record()) {
        message = changes.Message();
        return PageStore::kNotRecorded;
    }
    if (!CFileReplacement::ReplaceWith(place.dir, place.name, page)) return notWritten(errno);
    change.Confirm(changedFiles);
    return PageStore::kStored;
}

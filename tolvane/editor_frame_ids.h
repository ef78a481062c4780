#pragma once
// What the files of the editor frame share: the ids of the commands and bars more than one of them
// uses, and the message of a preview page that is not in the script.

#include <QString>

namespace editor_frame {
inline constexpr int kMainToolBar = 59392;
inline constexpr int kStatusBar = 59393;
inline constexpr int kPreviewSelector = 32855;

inline const QString kPageNotFound =
    QStringLiteral("Error- &html page or subroutine could not be found in script.");
}  // namespace editor_frame

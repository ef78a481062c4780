#pragma once
// The pictures of the generated pages' navigation links, back.gif and forward.gif: arrows drawn
// here, so that a generated site is usable without artwork of its own.

#include <string>
#include <vector>

#include "kestrel/generators.h"

inline constexpr const char* kBackPicture = "back.gif";
inline constexpr const char* kForwardPicture = "forward.gif";

// The GIF of the arrow that points forward (right) or back (left).
std::string NavigationPicture(bool forward);

// Writes both pictures into `directory`, each only when nothing of its name is there, so a user's
// own pictures stay. 1, or 0 with `message` "Unable to write file NAME.".
int SupplyNavigationPictures(const std::string& directory, std::string* message);

// The copies that bring the pictures of `directory` into the HTML root `htmlRoot`: one for each
// picture of which the root has nothing of its name, or the copy an earlier run made (a user's own
// picture there stays), its source relative to the root where a relative path exists.
std::vector<FileLink> NavigationPictureLinks(const std::string& directory,
                                             const std::string& htmlRoot);

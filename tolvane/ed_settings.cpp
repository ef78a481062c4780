/*
 * Reads and writes the editor's integer keys in the section named by kTolvaneSection of a profile
 * file, falling back to fixed defaults for any key the file lacks. Some defaults are computed from
 * the screen area or from the frame's placement, so the frame's place must be read before its tool
 * windows' places. Every writer goes through WriteKeys, which writes its keys in the order they
 * are listed.
 */
#include "tolvane/ed_settings.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

using KeyValue = std::pair<std::string, int>;

// Stops at the first key that fails, leaving the earlier keys written and `error` as WriteInt set
// it; an empty list gives true.
bool WriteKeys(platform::ProfileFile& file, std::initializer_list<KeyValue> keys,
               std::string* error) {
    for (const auto& [key, value] : keys) {
        if (!file.WriteInt(kTolvaneSection, key, value, error)) return false;
    }
    return true;
}

}  // namespace

int EdSetting(const platform::ProfileFile& file, std::string_view key, int defaultValue) {
    return file.GetInt(kTolvaneSection, key, defaultValue);
}

int AutoRefreshMode(const platform::ProfileFile& file) {
    return EdSetting(file, "autrefresh", kNoAutoRefresh);
}

CEdOptions ReadEdOptions(const platform::ProfileFile& file) {
    CEdOptions options;
    options.autotab = EdSetting(file, "autotab", 1);
    options.todo = EdSetting(file, "todo", 1);
    options.maximizeclient = EdSetting(file, "maximizeclient", 1);
    options.openclosehtml = EdSetting(file, "openclosehtml", 1);
    options.autrefresh = AutoRefreshMode(file);
    return options;
}

bool WriteEdOptions(platform::ProfileFile& file, const CEdOptions& options, std::string* error) {
    return WriteKeys(file,
                     {{"autotab", options.autotab},
                      {"todo", options.todo},
                      {"maximizeclient", options.maximizeclient},
                      {"openclosehtml", options.openclosehtml},
                      {"autrefresh", options.autrefresh}},
                     error);
}

CWindowPlace ReadFramePlace(const platform::ProfileFile& file, const CWindowPlace& area,
                            int leftRoom) {
    CWindowPlace place;
    place.width = EdSetting(file, "windowx1", 540);
    place.height = EdSetting(file, "windowy1", 450);
    // Example with a 540-wide frame on an 800 x 600 area at 0 and leftRoom 204: centred is (800 -
    // 540) / 2 = 130 and roomy is min(204, 260) = 204, so left defaults to 204. On a 500-wide
    // area, centred is -20 and roomy is -40, so the frame stays centred at -20.
    const int centred = area.left + (area.width - place.width) / 2;
    const int roomy = std::min(area.left + leftRoom, area.left + area.width - place.width);
    place.left = EdSetting(file, "windowx2", std::max(centred, roomy));
    place.top = EdSetting(file, "windowy2", area.top + (area.height - place.height) / 2);
    return place;
}

CToolPlace ReadToolPlace(const platform::ProfileFile& file, std::string_view prefix,
                         const CWindowPlace& frame, int minWidth) {
    const std::string p(prefix);
    CToolPlace tool;
    // minWidth wins even over a stored width.
    tool.place.width = std::max(minWidth, EdSetting(file, p + "windowx1", 120));
    tool.place.height = EdSetting(file, p + "windowy1", 222);
    // The right edge defaults to 4 pixels left of the frame. With the frame at 242, that is 242 -
    // 4 - 120 = 118; the width used here already includes minWidth.
    tool.place.left = EdSetting(file, p + "windowx2", frame.left - 4 - tool.place.width);
    // The "ht" window defaults to 226 pixels below the "sf" one, which clears the 222-pixel
    // default height.
    tool.place.top = EdSetting(file, p + "windowy2", frame.top + (p == "ht" ? 226 : 0));
    tool.showCode = EdSetting(file, p + "windowvis", kShowNoActivate);
    // Any other stored value is kept as it is, so 0 still hides the window.
    if (tool.showCode == 1) tool.showCode = kShowNoActivate;
    return tool;
}

bool WriteFramePlace(platform::ProfileFile& file, const CWindowPlace& frame, std::string* error) {
    return WriteKeys(file,
                     {{"windowx1", frame.width},
                      {"windowy1", frame.height},
                      {"windowx2", frame.left},
                      {"windowy2", frame.top}},
                     error);
}

bool WriteToolPlace(platform::ProfileFile& file, std::string_view prefix, const CToolPlace& tool,
                    std::string* error) {
    const std::string p(prefix);
    return WriteKeys(file,
                     {{p + "windowx1", tool.place.width},
                      {p + "windowy1", tool.place.height},
                      {p + "windowx2", tool.place.left},
                      {p + "windowy2", tool.place.top},
                      {p + "windowvis", tool.showCode}},
                     error);
}

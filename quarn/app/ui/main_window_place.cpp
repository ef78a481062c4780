/*
 * Keeps the main window's place in the global settings: windowx and windowy hold the width and
 * height, windowx2 and windowy2 the top left corner, and a corner never saved falls back to
 * centring the saved size on the primary screen's free area.
 */
#include "quarn/app/ui/main_window_place.h"

#include <QWidget>

#include "quarn/services/settings.h"
#include "shared/widgets/screen_place.h"

QRect SavedMainWindowPlace() {
    const int width = g_settings.GetGlobal(global_key::windowx);
    const int height = g_settings.GetGlobal(global_key::windowy);
    const QRect screen = PrimaryAvailableArea();
    // On a free area of 1920 by 1080 at the origin with a saved width of 400, the default left is
    // (1920 - 400) / 2 = 760.
    const int left = g_settings.GetGlobal(
        WithDefault(global_key::windowx2, screen.x() + (screen.width() - width) / 2));
    const int top = g_settings.GetGlobal(
        WithDefault(global_key::windowy2, screen.y() + (screen.height() - height) / 2));
    return {left, top, width, height};
}

void SaveMainWindowPlace(const QWidget& window) {
    g_settings.Set(kGlobalSection, global_key::windowx, window.width());
    g_settings.Set(kGlobalSection, global_key::windowx2, window.x());
    g_settings.Set(kGlobalSection, global_key::windowy, window.height());
    g_settings.Set(kGlobalSection, global_key::windowy2, window.y());
}

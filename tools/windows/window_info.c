/* Prints what Windows knows of the top-level window with the given title, as
 * its own window manager sees it, for the window tests under Wine: its outer
 * rectangle (frame and title bar included), its content area, the smallest
 * outer size it accepts (its answer to WM_GETMINMAXINFO), and the work area
 * and rectangle of its monitor. One "name left top right bottom" line each;
 * exit 1 when no such window exists.
 * usage: window-info TITLE */
#include <stdio.h>
#include <windows.h>

static void print_rect(const char* name, RECT rect) {
    printf("%s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: window-info TITLE\n");
        return 2;
    }
    /* Coordinates in pixels, as the program itself (DPI aware) has them. */
    SetProcessDPIAware();
    HWND window = FindWindowW(NULL, argv[1]);
    if (!window) {
        fprintf(stderr, "no window titled so\n");
        return 1;
    }
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    /* The window answers with its own limits; the system marshals the
       structure across processes for this message. */
    MINMAXINFO limits;
    ZeroMemory(&limits, sizeof limits);
    SendMessageW(window, WM_GETMINMAXINFO, 0, (LPARAM)&limits);
    MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    print_rect("window", outer);
    print_rect("client", client);
    printf("minimum %ld %ld\n", limits.ptMinTrackSize.x, limits.ptMinTrackSize.y);
    print_rect("work-area", monitor.rcWork);
    print_rect("monitor", monitor.rcMonitor);
    return 0;
}

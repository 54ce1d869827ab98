/* Gives the X display the work area a desktop's panels would leave, as an
 * EWMH window manager announces it: _NET_WORKAREA and _NET_CURRENT_DESKTOP on
 * the root window, named in _NET_SUPPORTED, behind a _NET_SUPPORTING_WM_CHECK
 * that programs (GLFW among them) take as the sign of such a manager. The root
 * window stands in for the manager's check window, so the properties outlive
 * this program. Set it before the program under test starts: GLFW reads
 * which properties are supported once, when it starts.
 * usage: x11-work-area X Y WIDTH HEIGHT */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s X Y WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    long area[4];
    for (int i = 0; i < 4; ++i) area[i] = strtol(argv[i + 1], NULL, 10);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom supported[] = {XInternAtom(display, "_NET_WORKAREA", False),
                        XInternAtom(display, "_NET_CURRENT_DESKTOP", False),
                        XInternAtom(display, "_NET_NUMBER_OF_DESKTOPS", False)};
    long desktops = 1, current = 0;
    XChangeProperty(display, root, check, XA_WINDOW, 32, PropModeReplace, (unsigned char*)&root, 1);
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    (unsigned char*)supported, 3);
    XChangeProperty(display, root, supported[2], XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&desktops, 1);
    XChangeProperty(display, root, supported[1], XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&current, 1);
    XChangeProperty(display, root, supported[0], XA_CARDINAL, 32, PropModeReplace, (unsigned char*)area, 4);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

/* Asks the X11 windows with the given title to close, as a window manager's
 * close button would (WM_DELETE_WINDOW), so a program can be shut down
 * normally under Xvfb. Exit 0 when at least one window was asked. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static int ask_to_close(Display* display, Window window, const char* title, Atom protocols, Atom delete_window) {
    int asked = 0;
    char* name = NULL;
    if (XFetchName(display, window, &name) && name) {
        if (strcmp(name, title) == 0) {
            XEvent event;
            memset(&event, 0, sizeof event);
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long)delete_window;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            asked = 1;
        }
        XFree(name);
    }
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) asked |= ask_to_close(display, children[i], title, protocols, delete_window);
        if (children) XFree(children);
    }
    return asked;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s WINDOW-TITLE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int asked = ask_to_close(display, DefaultRootWindow(display), argv[1], protocols, delete_window);
    XFlush(display);
    XCloseDisplay(display);
    return asked ? 0 : 1;
}

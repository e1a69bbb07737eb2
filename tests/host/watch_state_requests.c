/* Prints one line for every window-state request that an X client sends to the root window
 * (what a window manager would act on), e.g. "_NET_WM_STATE add _NET_WM_STATE_MAXIMIZED_VERT
 * _NET_WM_STATE_MAXIMIZED_HORZ". It only listens; it is no window manager. Prints "ready"
 * once it listens. Usage: watch-state-requests */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  Atom wm_state = XInternAtom(display, "_NET_WM_STATE", False);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.message_type != wm_state) continue;
    static const char* const actions[] = {"remove", "add", "toggle"};
    long action = event.xclient.data.l[0];
    char* first = event.xclient.data.l[1] ? XGetAtomName(display, event.xclient.data.l[1]) : NULL;
    char* second = event.xclient.data.l[2] ? XGetAtomName(display, event.xclient.data.l[2]) : NULL;
    printf("_NET_WM_STATE %s %s %s\n", action >= 0 && action <= 2 ? actions[action] : "?",
           first ? first : "-", second ? second : "-");
    fflush(stdout);
    if (first) XFree(first);
    if (second) XFree(second);
  }
}

/* Starts a program and prints the milliseconds until the window manager lists
 * a window of the given title, the milliseconds until the screen settled (the
 * last drawing before QUIET_MS without any, seen through the DAMAGE extension
 * on the root window, so the window manager's frame and every child window
 * count), then the program's process id.
 * Usage: map-watch TITLE PROGRAM [ARGS...]
 * The root window's client list and its drawing are watched from before the
 * program starts, so no polling delay is counted. */
#include <stdio.h>
#include <sys/types.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

/* A first frame is settled once nothing has been drawn for this long
   (MAP_WATCH_QUIET_MS says otherwise: a program run under a simulator draws
   one frame with long pauses in it). */
#define QUIET_MS 500

static xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Whether a window in the client list has the title; the windows' own title
 * changes are watched from now on. */
static int listed(xcb_connection_t *c, xcb_window_t root, xcb_atom_t list, xcb_atom_t name, xcb_atom_t utf8, const char *title)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 1024), NULL);
    if (!r)
        return 0;
    int found = 0;
    const xcb_window_t *windows = xcb_get_property_value(r);
    int n = xcb_get_property_value_length(r) / 4;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (int i = 0; i < n && !found; ++i) {
        /* A title set after the window is listed comes as a change on the window itself. */
        xcb_change_window_attributes(c, windows[i], XCB_CW_EVENT_MASK, &mask);
        xcb_get_property_reply_t *t = xcb_get_property_reply(
            c, xcb_get_property(c, 0, windows[i], name, utf8, 0, 256), NULL);
        if (t) {
            int len = xcb_get_property_value_length(t);
            found = len == (int)strlen(title) && memcmp(xcb_get_property_value(t), title, len) == 0;
            free(t);
        }
    }
    free(r);
    xcb_flush(c);
    return found;
}

int main(int argc, char **argv)
{
    const char *quietSet = getenv("MAP_WATCH_QUIET_MS");
    const double quietMs = quietSet && atof(quietSet) > 0 ? atof(quietSet) : QUIET_MS;
    if (argc < 3) {
        fprintf(stderr, "usage: map-watch TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_atom_t list = atom(c, "_NET_CLIENT_LIST"), name = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present)
        return 1;
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
    xcb_damage_damage_t watch = xcb_generate_id(c);
    xcb_damage_create(c, watch, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(c);
    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        /* The program's output goes nowhere, so that a caller reading ours is not held open. */
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    const int damaged = damage->first_event + XCB_DAMAGE_NOTIFY;
    double shown = -1, lastDrawn = -1;
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        xcb_generic_event_t *e;
        while ((e = xcb_poll_for_event(c))) {
            const int type = e->response_type & 0x7f;
            int property = type == XCB_PROPERTY_NOTIFY;
            xcb_atom_t changed = property ? ((xcb_property_notify_event_t *)e)->atom : XCB_ATOM_NONE;
            free(e);
            if (type == damaged)
                lastDrawn = now_ms() - start;
            /* The title may come after the window is listed: look on either change. */
            if (shown < 0 && property && (changed == list || changed == name)
                && listed(c, root, list, name, utf8, argv[1]))
                shown = now_ms() - start;
        }
        if (xcb_connection_has_error(c))
            return 1;
        /* Settled: listed, and nothing drawn for QUIET_MS since. */
        const double quietFor = now_ms() - start - (lastDrawn > shown ? lastDrawn : shown);
        if (shown >= 0 && quietFor >= quietMs) {
            printf("%.1f %.1f %d\n", shown, lastDrawn > shown ? lastDrawn : shown, (int)pid);
            return 0;
        }
        poll(&fd, 1, shown >= 0 ? (int)(quietMs - quietFor) + 1 : 1000);
    }
}
